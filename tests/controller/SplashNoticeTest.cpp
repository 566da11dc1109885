// What the splash says while no ESC is shown, from the connection monitor's ticks
// against the in-process simulated ESC on a line that drops or damages its replies.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>

#include "tests/controller/ControllerFixture.h"

namespace komba {

void PrintTo(const SplashNotice& n, std::ostream* out) {
    *out << "{" << static_cast<int>(n.reason) << ", \"" << n.title << "\", \"" << n.text << "\"}";
}

namespace test {
namespace {

enum class Line {
    Silent,           // nothing comes back: no ESC on the adapter
    DamagesSettings,  // every settings reply (216) arrives cut short
    Healthy,
    PortShut,  // the port cannot be opened
};

// The controller under the monitor as the Qt window drives it: the port's trouble
// is handed over at every tick, and the window draws again (a new plan) only when
// it is asked to or that trouble changed. `drawn` is what the user sees.
struct SplashWindow {
    SplashWindow() {
        t.link.StartMonitor();
        drawn = t.controller.BuildPaintPlan();
    }

    void SetLine(Line line) {
        t.channel.refuseOpen = line == Line::PortShut;
        t.channel.damage = nullptr;
        if (line == Line::Silent) {
            t.channel.damage = [](const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
                reply.clear();
            };
        } else if (line == Line::DamagesSettings) {
            t.channel.damage = [](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
                if (frame[0] == 216 && reply.size() > 5) reply.resize(5);
            };
        }
    }

    void Tick() {
        t.surface.calls.clear();
        t.surface.troubles.clear();
        OnMonitorTick(t.link);
        const auto& calls = t.surface.calls;
        bool redraw = std::find(calls.begin(), calls.end(), "redraw") != calls.end();
        for (const std::string& trouble : t.surface.troubles) {
            if (t.controller.SetConnectionTrouble(trouble)) redraw = true;
        }
        if (redraw) drawn = t.controller.BuildPaintPlan();
    }

    ControllerFixture t;
    PaintPlan drawn;
};

constexpr const char* kConnect = "Connect the ESC through its USB adapter and power it on";
constexpr const char* kDamaged =
    "The ESC answers, but its identification arrives damaged: settings (no answer); check the "
    "adapter and cable.";

// One reason on the splash at a time, and never a stale one: the damaged
// identification replaces the invitation to connect while the ESC answers, goes
// with the ESC, gives way to a shut port, and to the panel once the ESC is identified.
TEST(SplashNotice, SaysWhatKeepsTheEscFromBeingShownWhileItLasts) {
    PortError shut;
    shut.kind = PortErrorKind::NotFound;
    shut.path = "/dev/sim";
    const std::string portShut = DescribePortError(shut);
    struct Step {
        const char* what;
        Line line;
        int ticks;
        bool panel;  // the settings panel instead of the splash
        SplashReason reason;
        std::string text;
    };
    const Step steps[] = {
        {"no ESC", Line::Silent, 1, false, SplashReason::ConnectEsc, kConnect},
        {"the ESC answers, its identification arrives damaged", Line::DamagesSettings, 2, false,
         SplashReason::IdentificationDamaged, kDamaged},
        {"the ESC goes before it was identified", Line::Silent, 1, false, SplashReason::ConnectEsc,
         kConnect},
        {"it answers again, still damaged", Line::DamagesSettings, 1, false,
         SplashReason::IdentificationDamaged, kDamaged},
        {"the port shuts", Line::PortShut, 1, false, SplashReason::PortShut, portShut},
        {"the port opens again, the line still damages", Line::DamagesSettings, 1, false,
         SplashReason::IdentificationDamaged, kDamaged},
        {"the line is mended: identified", Line::Healthy, 1, true, SplashReason::ConnectEsc, ""},
        {"the ESC goes again", Line::Silent, kMaxMissedPolls + 1, false, SplashReason::ConnectEsc,
         kConnect},
    };
    SplashWindow w;
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        w.SetLine(step.line);
        for (int tick = 0; tick < step.ticks; ++tick) w.Tick();
        const PaintPlan& plan = w.drawn;
        EXPECT_EQ(plan.splashPicture == 0, step.panel);
        EXPECT_EQ(plan.connected, step.panel);
        EXPECT_EQ(w.t.surface.settingsShown, step.panel);
        EXPECT_EQ(plan.splash.reason, step.reason);
        EXPECT_EQ(plan.splash.text, step.text);
        // Only the shut port's box has a heading; it names the port's trouble.
        EXPECT_EQ(plan.splash.title.empty(), step.reason != SplashReason::PortShut);
        // What the window would draw now is what it drew: nothing waits for a redraw.
        const PaintPlan now = w.t.controller.BuildPaintPlan();
        EXPECT_EQ(now.splash, plan.splash);
        EXPECT_EQ(now.splashPicture, plan.splashPicture);
    }
}

}  // namespace
}  // namespace test
}  // namespace komba
