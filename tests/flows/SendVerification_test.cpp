// A frame damaged on its way to the ESC can land on another setting: one flipped
// bit turns one write command into another, the ESC stores the value there and
// acknowledges the damaged frame. The send must end with the whole ESC holding
// what was asked (the values sent, and for untouched items what it held), or
// fail naming the item; never "Send OK" over a changed setting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "settings/flows/SettingsFlows.h"
#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

struct Held {
    std::array<uint8_t, 17> settings;
    std::array<uint8_t, 14> custom;
};
Held HeldBy(const SimLink& t) { return {t.esc.Profile().settings, t.esc.Profile().custom}; }

sim::Faults Flips(std::vector<sim::FrameFlip> flips) {
    sim::Faults f;
    f.frameFlips = std::move(flips);
    return f;
}

constexpr uint8_t kTurboTiming = 224;
constexpr uint8_t kThrottlePunch = 230;
constexpr uint8_t kTurboSlope = 239;
constexpr uint8_t kBrakeStrength = 227;
constexpr uint8_t kBoostStartRpm = 238;

TEST(SendVerification, AWriteThatLandsOnAnotherItemIsPutRight) {
    struct Case {
        const char* name;
        std::vector<sim::FrameFlip> flips;
        bool customEdit;  // brake strength's custom value 35% is sent
    };
    const Case cases[] = {
        {"turbo timing's write lands on the cut-off", {{kTurboTiming, 1, 0x0C}}, false},
        // Also the neutral range's own custom value, while it is not at its custom option.
        {"boost start RPM's custom write lands on the neutral range",
         {{kBoostStartRpm, 1, 0x04}},
         false},
        {"throttle punch's write lands on the running mode", {{kThrottlePunch, 1, 0x04}}, false},
        {"turbo slope's write lands on the rotation", {{kTurboSlope, 1, 0x04}}, false},
        {"brake strength's custom write lands on the drag brake",
         {{kBrakeStrength, 1, 0x07}},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // What a clean line leaves: the reference for the damaged one.
        Held want;
        {
            SimLink clean;
            clean.Ticks(1);
            if (c.customEdit) clean.link.settings.SetCustomFromText(5, "35%");
            ASSERT_EQ(SendSettings(clean.link).outcome, FlowOutcome::Done);
            want = HeldBy(clean);
        }
        SimLink t(sim::DefaultProfile(), Flips(c.flips));
        t.Ticks(1);
        ASSERT_EQ(t.link.monitor().identified, 1);
        if (c.customEdit) t.link.settings.SetCustomFromText(5, "35%");
        t.host.messages.clear();
        const FlowResult r = SendSettings(t.link);
        EXPECT_EQ(r.outcome, FlowOutcome::Done) << r.failedItem;
        EXPECT_EQ(t.host.messages, std::vector<std::string>{"Send OK"});
        EXPECT_EQ(HeldBy(t).settings, want.settings);
        EXPECT_EQ(HeldBy(t).custom, want.custom);
        EXPECT_TRUE(std::any_of(t.host.traces.begin(), t.host.traces.end(),
                                [](const std::string& line) {
                                    return line.rfind("\nthe ESC after the send differs in:",
                                                      0) == 0;
                                }))
            << "the damage was not there to find";
    }
}

TEST(SendVerification, AnItemThatCannotBePutRightFailsTheSendNamingIt) {
    // The turbo timing's write lands on the cut-off, and from then on every
    // cut-off frame is damaged into a code the ESC does not know.
    std::vector<sim::FrameFlip> flips = {{kTurboTiming, 1, 0x0C}};
    for (int n = 2; n <= 100; ++n) flips.push_back({236, n, 0x10});
    SimLink t(sim::DefaultProfile(), Flips(flips));
    t.Ticks(1);
    ASSERT_EQ(t.link.monitor().identified, 1);
    t.host.messages.clear();
    const FlowResult r = SendSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::WriteFailed);
    EXPECT_EQ(r.failedItem, "Voltage Cutoff");
    ASSERT_FALSE(t.host.messages.empty());
    EXPECT_EQ(t.host.messages.back().rfind("Fail: Voltage Cutoff changed on the ESC", 0), 0u)
        << t.host.messages.back();
    EXPECT_EQ(std::count(t.host.messages.begin(), t.host.messages.end(), "Send OK"), 0);
}

}  // namespace
}  // namespace komba::test
