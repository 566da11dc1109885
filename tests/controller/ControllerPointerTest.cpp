// Presses, drags and releases on the main window: the drift switch, the arrows, the
// dial and bar, and the window move.
#include <gtest/gtest.h>

#include "settings/ParameterCatalogue.h"
#include "tests/controller/ControllerFixture.h"

namespace komba::test {
namespace {

constexpr int W = 800;
constexpr int H = 600;

// A press and a move of the pointer with the button held: what moves the window.
void PressAndPull(ControllerFixture& t, int x, int y) {
    t.controller.OnPress(x, y);
    t.controller.OnDrag(x + 20, y + 10, W, H);
}

TEST(Press, OnTheBackgroundMovesTheWindow) {
    ControllerFixture t;
    t.Connect();
    PressAndPull(t, 40, 580);
    EXPECT_EQ(t.surface.calls, std::vector<std::string>{"move"});
    t.Counts(10);
    t.Select(1);
    PressAndPull(t, W / 2 + 200, H / 2);  // beside the dial
    EXPECT_EQ(t.surface.calls, std::vector<std::string>{"move"});
    EXPECT_FALSE(t.controller.dragging());
}

// The window moves only once the pointer travels with the button down: a tap (or
// one that wobbles a pixel or two) released at once starts nothing that would
// then wait for another release.
TEST(Press, OnTheBackgroundMovesTheWindowOnlyWhenThePointerTravels) {
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> pulls;  // moves with the button held, from the press
        bool busy;
        int moves;
    };
    const Case cases[] = {
        {"tap", {}, false, 0},
        {"wobble", {{1, 1}, {3, -2}, {4, 0}}, false, 0},
        {"pull", {{3, 0}, {5, 0}, {40, 9}}, false, 1},
        {"tap while busy", {}, true, 0},
        {"pull while busy", {{0, 12}}, true, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture t;
        t.Connect();
        if (c.busy) t.controller.BeginWindowWork();
        t.controller.OnPress(40, 580);
        for (const auto& d : c.pulls) t.controller.OnDrag(40 + d.first, 580 + d.second, W, H);
        t.controller.OnRelease();
        EXPECT_EQ(t.surface.Count("move"), c.moves);
        // A pull after the release belongs to no press.
        t.controller.OnDrag(200, 300, W, H);
        EXPECT_EQ(t.surface.Count("move"), c.moves);
        EXPECT_FALSE(t.controller.windowMovePending());
    }
}

TEST(Press, OnTheDialSetsThePositionWithoutMovingTheWindow) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(4);
    t.link.settings.changed[4] = false;
    // Left of the press centre (400, 282): angle pi/2, position 3.
    t.controller.OnPress(W / 2 - 100, 282);
    EXPECT_EQ(t.surface.Count("move"), 0);
    EXPECT_EQ(t.surface.Count("capture"), 1);
    EXPECT_EQ(t.surface.Count("tick"), 1);
    EXPECT_TRUE(t.controller.dragging());
    EXPECT_TRUE(t.link.settings.changed[4]);
    EXPECT_NEAR(t.controller.knobAngle(), 1.5708, 1e-3);
    EXPECT_EQ(t.controller.dialPosition(), 3);
    EXPECT_EQ(t.controller.previousDialPosition(), 3);
    EXPECT_EQ(t.controller.currentValue(), DialToOption(3, 10));
    EXPECT_EQ(t.surface.calls.back(), "redraw");
}

TEST(Press, OnTheBarUsesTheBandsAndItsOwnArea) {
    ControllerFixture t;
    t.Connect();
    t.Counts(3);
    t.Select(2);
    t.controller.OnButton(kDisplayStyleButton);
    t.surface.calls.clear();
    t.controller.OnPress(W / 2 - 128 + 26 * 4 + 5, H / 2);  // band 5 reaches position 7
    EXPECT_EQ(t.controller.dialPosition(), 7);
    EXPECT_EQ(t.controller.currentValue(), 2);
    EXPECT_EQ(t.surface.Count("move"), 0);
    t.controller.OnRelease();
    t.surface.calls.clear();
    PressAndPull(t, W / 2 + 120, H / 2);  // outside the press area
    EXPECT_FALSE(t.controller.dragging());
    EXPECT_EQ(t.surface.calls, std::vector<std::string>{"move"});
}

TEST(Press, ArrowsStepTheItemAndSkipUnavailableOnes) {
    ControllerFixture t;
    t.Connect();
    t.Counts(5);
    t.link.settings.optionCount[1] = 0;
    t.link.settings.optionCount[2] = 0;
    t.Select(13);
    t.controller.OnPress(W / 2, H / 2 + 220);  // down arrow
    EXPECT_EQ(t.controller.selectedItem(), 4);
    EXPECT_EQ(t.surface.calls, (std::vector<std::string>{"click", "redraw"}));
    t.surface.calls.clear();
    t.controller.OnPress(W / 2 + 22, H / 2 - 242);  // up arrow
    EXPECT_EQ(t.controller.selectedItem(), 13);
    t.Select(7);
    t.controller.OnPress(W / 2, H / 2 - 220);
    EXPECT_EQ(t.controller.selectedItem(), 7);
    // Item 7 stays where it is, but the press clicks like every arrow press; it is
    // no window move.
    EXPECT_EQ(t.surface.calls, (std::vector<std::string>{"click", "redraw"}));
}

TEST(Press, ArrowsNeedASelectedItem) {
    ControllerFixture t;
    t.Connect();
    PressAndPull(t, W / 2, H / 2 + 220);
    EXPECT_EQ(t.controller.selectedItem(), 0);
    EXPECT_EQ(t.surface.calls, std::vector<std::string>{"move"});
}

TEST(Drag, StopsAndRestartsTheTimerAroundEachUpdate) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(6);
    t.controller.OnPress(W / 2, 282 + 100);  // straight below: position 1
    ASSERT_EQ(t.controller.dialPosition(), 1);
    t.surface.calls.clear();
    // Drag centre (395, 275): left of it is angle pi/2, position 3.
    t.controller.OnDrag(295, 275, W, H);
    EXPECT_EQ(t.surface.calls.front(), "stop timer");
    EXPECT_EQ(t.surface.calls.back(), "start timer");
    EXPECT_EQ(t.surface.Count("tick"), 1);
    EXPECT_EQ(t.controller.dialPosition(), 3);
    EXPECT_EQ(t.controller.previousDialPosition(), 3);
    // The same position again: the timer still pauses, but no tick.
    t.surface.calls.clear();
    t.controller.OnDrag(290, 276, W, H);
    EXPECT_EQ(t.surface.calls, (std::vector<std::string>{"stop timer", "start timer"}));
    EXPECT_TRUE(t.surface.host.timerRunning);
}

TEST(Drag, OnlyWhileDragging) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(6);
    t.controller.OnDrag(295, 275, W, H);
    EXPECT_TRUE(t.surface.calls.empty());
    EXPECT_EQ(t.controller.dialPosition(), 0);
}

TEST(Drag, BarReachesFurtherThanThePress) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(3);
    t.controller.OnButton(kDisplayStyleButton);
    t.controller.OnPress(W / 2 - 100, H / 2);
    ASSERT_TRUE(t.controller.dragging());
    t.controller.OnDrag(W / 2 + 120, H / 2 + 50, W, H);
    EXPECT_EQ(t.controller.dialPosition(), 10);
    // Outside the drag area the position stays.
    t.controller.OnDrag(W / 2 - 100, H / 2 - 60, W, H);
    EXPECT_EQ(t.controller.dialPosition(), 10);
}

TEST(Release, StoresValueAndPosition) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(9);
    t.controller.OnPress(W / 2 - 100, 282);
    t.controller.OnDrag(395, 375, W, H);  // straight below the drag centre: position 1
    t.surface.calls.clear();
    t.controller.OnRelease();
    EXPECT_FALSE(t.controller.dragging());
    EXPECT_EQ(t.surface.calls, std::vector<std::string>{"release"});
    EXPECT_EQ(t.link.settings.dialPosition[9], 1);
    EXPECT_EQ(t.link.settings.edited[9], DialToOption(1, 10));
    t.controller.OnRelease();
    EXPECT_EQ(t.surface.Count("release"), 1);
}

TEST(Press, BrakeStrengthBandsCanClearTheDial) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.link.settings.optionCount[5] = 12;
    t.Select(5);
    // Just right of straight below: angle near 2pi, the band that gives position 0.
    t.controller.OnPress(W / 2 + 5, 282 + 120);
    EXPECT_EQ(t.controller.dialPosition(), 0);
    EXPECT_EQ(t.controller.currentValue(), 1);
}

struct Drift : ControllerFixture {
    Drift() {
        Connect();
        link.settings.profile = 2;
        controller.ApplyAvailability();
        surface.calls.clear();
    }
    void PressOn() { controller.OnPress(W / 2 - 130, H - 30); }
    void PressOff() { controller.OnPress(W / 2 + 120, H - 30); }
};

TEST(DriftSwitch, FirstSwitchOnCreatesLaterOnesResume) {
    Drift t;
    t.PressOn();
    EXPECT_EQ(t.controller.driftSoundState(), DriftSoundState::On);
    EXPECT_TRUE(t.controller.driftMediaCreated());
    EXPECT_EQ(t.surface.calls.front(), "click");
    EXPECT_EQ(t.surface.Count("drift start"), 1);
    EXPECT_TRUE(t.surface.ControlShown(kDriftOnPicture));
    EXPECT_FALSE(t.surface.ControlShown(kDriftOffPicture));
    EXPECT_EQ(t.surface.Count("move"), 0);
    t.PressOff();
    EXPECT_EQ(t.controller.driftSoundState(), DriftSoundState::Off);
    EXPECT_TRUE(t.surface.ControlShown(kDriftOffPicture));
    EXPECT_EQ(t.surface.Count("drift pause"), 1) << "switched off is silent";
    t.PressOn();
    EXPECT_EQ(t.surface.Count("drift start"), 1);
    EXPECT_EQ(t.surface.Count("drift resume"), 1);
}

TEST(DriftSwitch, OnEndWhileOnAndOffEndWhileOffDoNothing) {
    Drift t;
    t.PressOff();
    EXPECT_EQ(t.controller.driftSoundState(), DriftSoundState::Off);
    EXPECT_EQ(t.surface.Count("click"), 0);
    EXPECT_EQ(t.surface.Count("drift pause"), 0);
    t.PressOn();
    t.surface.calls.clear();
    t.PressOn();
    EXPECT_EQ(t.controller.driftSoundState(), DriftSoundState::On);
    EXPECT_EQ(t.surface.Count("click"), 0);
    EXPECT_EQ(t.surface.Count("drift resume") + t.surface.Count("drift start"), 0);
}

TEST(DriftSwitch, EdgesAndOtherProfiles) {
    Drift t;
    t.controller.OnPress(W / 2 - 92, H - 30);  // right edge excluded
    t.controller.OnPress(W / 2 - 130, H - 12);  // bottom edge excluded
    EXPECT_EQ(t.controller.driftSoundState(), DriftSoundState::Off);
    t.controller.OnPress(W / 2 - 162, H - 52);
    EXPECT_EQ(t.controller.driftSoundState(), DriftSoundState::On);
    Drift other;
    other.link.settings.profile = 1;
    other.PressOn();
    other.controller.OnDrag(W / 2 - 100, H - 30, W, H);
    EXPECT_EQ(other.controller.driftSoundState(), DriftSoundState::Off);
    EXPECT_EQ(other.surface.calls, std::vector<std::string>{"move"});
}

}  // namespace
}  // namespace komba::test
