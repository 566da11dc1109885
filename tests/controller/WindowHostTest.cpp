// What each thing the flows tell the window shows or hides, in order: the window
// is the only place that knows its control numbers.
#include <functional>

#include <gtest/gtest.h>

#include "app/controller/WindowHost.h"
#include "link/EscChannel.h"
#include "settings/EscSettings.h"
#include "tests/controller/ControllerFixture.h"
#include "tests/controller/RecordingSurface.h"

namespace komba::test {
namespace {

using Events = std::vector<std::string>;

struct IntentCase {
    const char* name;
    bool viewUp;  // an ESC's view is shown before the intent
    std::function<void(Host&)> say;
    Events expected;
    bool presentAfter;
};

TEST(WindowHost, EachIntentShowsAndHidesItsControlsInOrder) {
    EscSettings settings;
    settings.profile = kProfileDrift;
    const PortError gone{};
    const IntentCase cases[] = {
        {"ready", false, [&](Host& h) { h.EscReady(settings); },
         {"show settings", "show 1000", "show 1003", "show 1004", "show 1005", "show 1006",
          "show 1007", "show 1008", "show 1009", "profile controls 2"},
         true},
        {"ready again", true, [&](Host& h) { h.EscReady(settings); }, {}, true},
        {"lost", true, [&](Host& h) { h.EscLost(gone); }, {"hide settings", "hide 1023"}, false},
        {"not programmable", true, [](Host& h) { h.EscNotProgrammable(); },
         {"hide 1023", "hide settings", "hide 1030"}, false},
        {"not programmable, never shown", false, [](Host& h) { h.EscNotProgrammable(); }, {},
         false},
        {"not ready", true, [](Host& h) { h.EscNotReady(); }, {"hide 1030"}, true},
        {"card", false, [](Host& h) { h.CardAttached(ProgramCard::Lcd); },
         {"hide settings", "show 1009"}, false},
        {"busy", false, [](Host& h) { h.EscBusy(); }, {"hide settings", "show 1009"}, false},
        {"declined", false, [](Host& h) { h.ConnectDeclined(); },
         {"hide settings", "show 1006", "show 1009"}, false},
        {"decline withdrawn", false, [](Host& h) { h.DeclineWithdrawn(); }, {"hide 1006"},
         false},
        {"transfer ended", true, [](Host& h) { h.TransferEnded(); }, {"hide 1030"}, true},
        {"card released", false, [](Host& h) { h.CardReleased(); },
         {"hide settings", "hide 1009"}, false},
    };
    for (const IntentCase& c : cases) {
        RecordingSurface surface;
        WindowHost host(surface);
        if (c.viewUp) host.EscReady(settings);
        surface.events.clear();
        c.say(host);
        EXPECT_EQ(surface.events, c.expected) << c.name;
        EXPECT_EQ(surface.escPresent, c.presentAfter) << c.name;
        EXPECT_EQ(host.escShown(), c.presentAfter) << c.name;
    }
}

// The window shows the command line's advice for each reason the port stays shut,
// and nothing once it opens; the ESC's controls are left alone either way.
TEST(WindowHost, ConnectionTroubleShowsTheCommandLinesAdvice) {
    const PortErrorKind kinds[] = {PortErrorKind::NoPort, PortErrorKind::NotFound,
                                   PortErrorKind::PermissionDenied, PortErrorKind::Busy};
    for (PortErrorKind kind : kinds) {
        RecordingSurface surface;
        WindowHost host(surface);
        PortError e;
        e.kind = kind;
        e.path = kind == PortErrorKind::NoPort ? "" : "/dev/ttyUSB0";
        host.ConnectionTrouble(e);
        host.ConnectionTroubleCleared();
        ASSERT_EQ(surface.troubles.size(), 2u);
        EXPECT_EQ(surface.troubles[0], DescribePortError(e));
        EXPECT_FALSE(surface.troubles[0].empty()) << static_cast<int>(kind);
        EXPECT_EQ(surface.troubles[1], "");
        EXPECT_TRUE(surface.events.empty());
    }
}

// The connection, a read and a firmware download word the temperature each their
// own way; the panel shows it one way.
TEST(WindowHost, TheTemperatureReachesThePanelInOneFormat) {
    const struct {
        const char* given;
        const char* shown;
    } cases[] = {
        {"25.0 C / 77 F", "25.0 C / 77 F"},  // the connection's
        {"25.0", "25.0 C / 77 F"},           // a read's
        {"47.0C /\n 117F", "47.0 C / 117 F"},  // a download's, on two lines
        {"0.0", "0.0 C / 32 F"},
        {"", ""},                            // nothing measured: nothing made up
    };
    for (const auto& c : cases) {
        RecordingSurface surface;
        WindowHost host(surface);
        host.LiveValues(c.given, "7.4");
        EXPECT_EQ(surface.temperature, c.shown) << c.given;
    }
}

TEST(WindowHost, ValuesProgressAndLayoutReachTheWindow) {
    RecordingSurface surface;
    WindowHost host(surface);
    EscSettings settings;
    host.OptionCountsChanged(settings);
    host.LiveValues("25.0 C / 77 F", "7.4");
    host.TransferProgress(40);
    host.ProfileChanged(6);
    host.Redraw();
    EXPECT_EQ(surface.optionCountUpdates, 1);
    EXPECT_EQ(surface.temperature, "25.0 C / 77 F");
    EXPECT_EQ(surface.voltage, "7.4");
    EXPECT_EQ(surface.progress, std::vector<int>{40});
    EXPECT_EQ(surface.layouts, std::vector<int>{6});
    EXPECT_EQ(surface.host.redraws, 1);
}

// The monitor's first tick against the simulated ESC ends with the settings view
// and every menu button up, laid out for the ESC's profile.
TEST(WindowHost, ConnectingEscShowsItsViewThroughTheMonitor) {
    ControllerFixture t;
    t.surface.events.clear();
    t.link.StartMonitor();
    OnMonitorTick(t.link);
    EXPECT_TRUE(t.surface.settingsShown);
    EXPECT_TRUE(t.surface.escPresent);
    for (int id = 1003; id <= 1009; ++id) EXPECT_TRUE(t.surface.ControlShown(id)) << id;
    EXPECT_EQ(t.surface.layouts, std::vector<int>{t.link.settings.profile});
    EXPECT_EQ(t.surface.temperature, "25.0 C / 77 F");
}

}  // namespace
}  // namespace komba::test
