// The main window's pointer end to end against escsim: item buttons and arrows, the
// dial and the bar pressed and dragged, the drift switch and a background press.
#include "tests/window/SimWindow.h"

#include "app/controller/MainWindowController.h"
#include "app/controller/WindowLayout.h"
#include "app/skin/PictureCtrl.h"
#include "app/sound/DriftSound.h"
#include "settings/ValueTexts.h"

#include <cmath>

namespace komba {
namespace {

using test::SimWindow;
using test::SimWindowOptions;

// Item numbers as the controller and the settings arrays use them; item 7 stands outside the arrow
// cycle and 13 is where the cycle wraps.
constexpr int kRunningMode = 1;
constexpr int kVoltageCutoff = 2;
constexpr int kBoostTiming = 3;
constexpr int kThrottlePunch = 4;
constexpr int kBrakeStrength = 5;
constexpr int kDragBrake = 6;
constexpr int kThrottleReverse = 7;
constexpr int kTurboDelay = 13;
// A value the user has changed but not sent is drawn in this colour; untouched rows keep
// kPlainValueColor.
const QColor kPink(255, 85, 180);

// Small layout, 800 by 600.
constexpr int kW = 800;
constexpr int kH = 600;
// The dial's press centre in the 800 by 600 layout: (400, 282).
constexpr int kPressX = kW / 2;
constexpr int kPressY = kH * 282 / 600;
constexpr double kPi = 3.14159265358979;

// A point at `angle` (0 straight below, growing clockwise on the screen) and radius
// 100 around (cx, cy).
QPoint AtAngle(int cx, int cy, double angle) {
    // Adding a quarter turn puts angle 0 straight below: angle 0 gives (cx, cy + 100), and kPi / 2
    // gives (cx - 100, cy), the dial's left, because screen y grows downward.
    const double a = angle + kPi / 2;
    return {cx + static_cast<int>(std::lround(100 * std::cos(a))),
            cy + static_cast<int>(std::lround(100 * std::sin(a)))};
}

// The middle of bar band k.
int BandX(int k) { return kW / 2 - 128 + 26 * k - 13; }

// Selection goes through the setup page, as a user would; choosing an item leaves that page, so
// each call opens it again.
void Select(SimWindow& s, int item) {
    s.Button(kSetupButton);
    ASSERT_TRUE(s.Shown(ItemButtonId(item))) << item;
    s.Button(ItemButtonId(item));
    ASSERT_EQ(s.dlg->Controller().selectedItem(), item);
}

TEST(WindowPointer, ItemButtonsAndArrowsSelectItems) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    MainWindowController& c = s.dlg->Controller();
    s.Button(kSetupButton);
    EXPECT_EQ(c.page(), Page::Setup);
    // Every item of the catalogue has its button on the setup page when the ESC offers all of
    // them.
    for (int item = 1; item <= kParameterCount; ++item) {
        EXPECT_TRUE(s.Shown(ItemButtonId(item))) << item;
    }

    // Choosing an item closes the setup page and shows the dial and the display style button in
    // place of the other item buttons.
    s.Button(ItemButtonId(kRunningMode));
    EXPECT_EQ(c.selectedItem(), kRunningMode);
    EXPECT_EQ(c.page(), Page::None);
    EXPECT_FALSE(s.Shown(ItemButtonId(kDragBrake)));
    EXPECT_TRUE(s.Shown(kDialPicture));
    EXPECT_TRUE(s.Shown(kDisplayStyleButton));
    EXPECT_EQ(s.dlg->LastPaint().item, kRunningMode);

    // Up arrow at (400, 74), down arrow at (422, 534).
    const QPoint up(kW / 2, kH / 2 - 226);
    const QPoint down(kW / 2 + 22, kH / 2 + 234);  // the area's corner counts
    // The down arrow follows the cycle's own order, not the item numbers: from 1 it steps to 2, 4,
    // 5, 14, then 6.
    const int forward[] = {2, 4, 5, 14, 6};
    for (int expected : forward) {
        s.Click(down.x(), down.y());
        EXPECT_EQ(c.selectedItem(), expected);
        EXPECT_EQ(s.dlg->LastPaint().item, expected);
    }
    s.Click(up.x(), up.y());
    EXPECT_EQ(c.selectedItem(), 14);
    // Five presses from 14 walk 5, 4, 2, 1 and wrap to 13.
    for (int i = 0; i < 5; ++i) s.Click(up.x(), up.y());
    EXPECT_EQ(c.selectedItem(), 13) << "backwards from 1 wraps to 13";
    // x = 423 is one pixel past the down arrow's corner at 422, so nothing moves.
    s.Click(kW / 2 + 23, down.y());  // just outside: a background press
    EXPECT_EQ(c.selectedItem(), 13);

    // Item 7 is outside the cycle.
    Select(s, kThrottleReverse);
    // From an item outside the cycle neither arrow moves the selection, and it does not mark the
    // value as changed.
    s.Click(down.x(), down.y());
    s.Click(up.x(), up.y());
    EXPECT_EQ(c.selectedItem(), kThrottleReverse);
    EXPECT_FALSE(s.dlg->Link().settings.changed[kThrottleReverse]);
}

// An ESC without voltage cut-off and throttle punch (option counts 0).
TEST(WindowPointer, UnavailableItemsAreHiddenAndSkipped) {
    SimWindowOptions o;
    o.profile = "sparse.esc";
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    MainWindowController& c = s.dlg->Controller();
    // An option count of 0 is how the profile says the ESC lacks the item; the panel row and the
    // setup button both disappear.
    ASSERT_EQ(s.dlg->Link().settings.optionCount[kVoltageCutoff], 0);
    ASSERT_EQ(s.dlg->Link().settings.optionCount[kThrottlePunch], 0);
    EXPECT_FALSE(s.RowShown(kVoltageCutoff));
    EXPECT_FALSE(s.RowShown(kThrottlePunch));
    EXPECT_TRUE(s.RowShown(kBrakeStrength));

    s.Button(kSetupButton);
    EXPECT_FALSE(s.Shown(ItemButtonId(kVoltageCutoff)));
    EXPECT_FALSE(s.Shown(ItemButtonId(kThrottlePunch)));
    EXPECT_TRUE(s.Shown(ItemButtonId(kRunningMode)));
    EXPECT_TRUE(s.Shown(ItemButtonId(kBrakeStrength)));

    s.Button(ItemButtonId(kRunningMode));
    // Any point in the arrow area will do: (400, 518) is down here. From 1 the cycle's next items
    // are 2 and 4, both missing, so one step lands on 5.
    s.Click(kW / 2, kH / 2 + 218);  // down
    EXPECT_EQ(c.selectedItem(), kBrakeStrength) << "2 and 4 crossed in one step";
    s.Click(kW / 2, kH / 2 - 226);  // up
    EXPECT_EQ(c.selectedItem(), kRunningMode);
}

// position is the controller's dial position, option the value stored in settings.edited, knob the
// picture number the dial shows afterwards.
struct DialCase {
    const char* name;
    int item;
    double angle;
    int position;
    int option;
    int knob;  // the dial's picture
};

TEST(WindowPointer, DialPressSetsTheValue) {
    // The same angle gives different positions and options with the item's value count: a quarter
    // turn (left) is position 3, option 1 with four values but position 3, option 3 on the
    // ten-value dial during a drag.
    const DialCase cases[] = {
        {"four values, left", kRunningMode, kPi / 2, 3, 1, 423},
        {"four values, top", kRunningMode, kPi, 7, 3, 427},
        {"four values, right", kRunningMode, 3 * kPi / 2, 10, 4, 430},
        {"ten values, just below", kDragBrake, 0.2, 1, 1, 398},
        {"ten values, top", kDragBrake, kPi, 6, 6, 426},
        {"ten values, right", kDragBrake, 3 * kPi / 2, 8, 8, 428},
        {"nine values never give 9", kTurboDelay, 5.4, 10, 9, 430},
        {"nine values of boost timing end in the custom one", kBoostTiming, 5.4, 10, 9, 871},
        {"brake strength, twelve values, near zero", kBrakeStrength, 0.1, 0, 1, 544},
        {"brake strength, twelve values, far end", kBrakeStrength, 5.9, 10, 11, 430},
    };
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    EscSettings& settings = s.dlg->Link().settings;
    for (const DialCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(s, c.item);
        ASSERT_EQ(s.dlg->Controller().displayStyle(), DisplayStyle::Dial);
        // Every press lies at radius 100 around (400, 282); only the angle picks the position.
        const QPoint p = AtAngle(kPressX, kPressY, c.angle);
        s.Press(p.x(), p.y());
        // A press alone starts a drag and sets the value already; the release only ends the drag.
        EXPECT_TRUE(s.dlg->Controller().dragging());
        s.Release(p.x(), p.y());
        EXPECT_FALSE(s.dlg->Controller().dragging());

        EXPECT_EQ(s.dlg->Controller().dialPosition(), c.position);
        EXPECT_EQ(settings.edited[static_cast<size_t>(c.item)], c.option);
        EXPECT_TRUE(settings.changed[static_cast<size_t>(c.item)]);
        EXPECT_EQ(s.ColourOf(c.item), kPink);
        EXPECT_EQ(s.ValueOf(c.item), QString::fromStdString(ValueText(c.item, c.option, settings)));
        EXPECT_EQ(s.dlg->LastPaint().valueText, ValueText(c.item, c.option, settings));
        EXPECT_EQ(s.dlg->PictureNumber(kDialPicture), c.knob);
        // With the custom-value knob (871) the paint carries position -1 instead of the dial
        // position.
        EXPECT_EQ(s.dlg->LastPaint().dialPosition, c.knob == 871 ? -1 : c.position);
    }
    // Only the items touched carry the mark.
    EXPECT_FALSE(settings.changed[kThrottleReverse]);
    EXPECT_EQ(s.ColourOf(kThrottleReverse), kPlainValueColor);
    EXPECT_TRUE(s.dlg->TimerActive());
}

// In both layouts: the drag's centre lies a few pixels off the press centre and
// follows the window's size.
TEST(WindowPointer, DialDragFollowsThePointer) {
    // Screen heights 700 and 900 give the 800 and 1024 wide layouts, checked on the next lines.
    for (int screenHeight : {700, 900}) {
        SCOPED_TRACE(screenHeight);
        SimWindowOptions o;
        o.screenHeight = screenHeight;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        const int w = s.dlg->width();
        const int h = s.dlg->height();
        ASSERT_EQ(w, screenHeight > 768 ? 1024 : 800);
        Select(s, kDragBrake);
        // The press uses the press centre, at angle 0.2, which gives position 1 on the ten-value
        // dial.
        const QPoint start = AtAngle(w / 2, h * 282 / 600, 0.2);
        s.Press(start.x(), start.y());
        EXPECT_EQ(s.dlg->Controller().dialPosition(), 1);

        const double path[] = {kPi / 2, kPi, 3 * kPi / 2};
        const int positions[] = {3, 6, 8};
        for (size_t i = 0; i < 3; ++i) {
            // Moves circle (w / 2 - 5, h / 2 - 25): in 800 by 600 that is (395, 275), a few pixels
            // from the press centre (400, 282).
            const QPoint p = AtAngle(w / 2 - 5, h / 2 - 25, path[i]);
            // Each new position plays a tick, so the sound device must have been written to after
            // the move.
            const int sounds = s.SoundWrites();
            s.Move(p.x(), p.y());
            EXPECT_GT(s.SoundWrites(), sounds) << "a tick for the new position " << i;
            EXPECT_EQ(s.dlg->Controller().dialPosition(), positions[i]) << i;
            EXPECT_EQ(s.dlg->LastPaint().dialPosition, positions[i]) << i;
            EXPECT_TRUE(s.dlg->TimerActive()) << "started again after the update";
        }
        const QPoint end = AtAngle(w / 2 - 5, h / 2 - 25, 3 * kPi / 2);
        s.Release(end.x(), end.y());
        EscSettings& settings = s.dlg->Link().settings;
        // The release stores the last position both as the edited option and as the item's
        // remembered dial position.
        EXPECT_EQ(settings.edited[kDragBrake], 8);
        EXPECT_EQ(settings.dialPosition[kDragBrake], 8);
        EXPECT_EQ(s.ColourOf(kDragBrake), kPink);

        // A move after the release changes nothing.
        const QPoint later = AtAngle(w / 2 - 5, h / 2 - 25, kPi);
        // Once released, moves are ignored: the value stays at 8 although the pointer reaches the
        // angle of position 6.
        s.Move(later.x(), later.y());
        EXPECT_EQ(settings.edited[kDragBrake], 8);
    }
}

// dragX 0 means press and release at pressX without a move.
struct BarCase {
    const char* name;
    int item;
    int pressX;
    int dragX;  // 0: no drag
    int position;
    int option;
};

TEST(WindowPointer, BarPressAndDragSetTheValue) {
    // BandX(k) is 259 + 26 k, so band 2 is at x = 311 and band 9 at 493. The drag to x = 530 lies
    // right of x = 520, where a press is the background's, yet still counts as band 10. x = 260
    // lies left of band 1's middle and gives brake strength's position 0 with option 1.
    const BarCase cases[] = {
        {"ten values, band 2", kDragBrake, BandX(2), 0, 2, 2},
        {"ten values, dragged to band 9", kDragBrake, BandX(2), BandX(9), 9, 9},
        {"drag reaches past the press area", kDragBrake, BandX(1), kW / 2 + 130, 10, 10},
        {"four values, band 4 reaches 5", kRunningMode, BandX(4), 0, 5, 2},
        {"brake strength's extra band", kBrakeStrength, kW / 2 - 140, 0, 0, 1},
    };
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    EscSettings& settings = s.dlg->Link().settings;
    for (const BarCase& c : cases) {
        SCOPED_TRACE(c.name);
        Select(s, c.item);
        // The style button is pressed only when the style is not already Bar.
        if (s.dlg->Controller().displayStyle() != DisplayStyle::Bar) s.Button(kDisplayStyleButton);
        ASSERT_EQ(s.dlg->Controller().displayStyle(), DisplayStyle::Bar);
        EXPECT_FALSE(s.Shown(kDialPicture));
        s.Press(c.pressX, kH / 2);
        if (c.dragX != 0) s.Move(c.dragX, kH / 2);
        s.Release(c.dragX != 0 ? c.dragX : c.pressX, kH / 2);

        EXPECT_EQ(s.dlg->Controller().dialPosition(), c.position);
        EXPECT_EQ(settings.edited[static_cast<size_t>(c.item)], c.option);
        EXPECT_EQ(s.ColourOf(c.item), kPink);
        EXPECT_EQ(s.ValueOf(c.item), QString::fromStdString(ValueText(c.item, c.option, settings)));
        // One chevron picture per position filled: band 2 paints two slots, the drag to band 9
        // nine.
        int painted = 0;
        for (const ChevronSlot& slot : s.dlg->LastPaint().chevrons) painted += slot.picture != 0;
        EXPECT_EQ(painted, c.position);
    }

    // Right of the press area a press is the background's.
    Select(s, kDragBrake);
    const int before = settings.edited[kDragBrake];
    s.Click(kW / 2 + 120, kH / 2);
    EXPECT_EQ(settings.edited[kDragBrake], before);
    EXPECT_FALSE(s.dlg->Controller().dragging());
}

// A press outside the dial, bar, arrows and drift switch starts the system's window
// move, which the offscreen platform cannot show; what can be seen is that the
// settings stay as they are and no drag begins.
TEST(WindowPointer, BackgroundPressLeavesTheSettingsAlone) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    Select(s, kDragBrake);
    // A full copy, so edits and change marks can be compared after the presses.
    const EscSettings before = s.dlg->Link().settings;
    // Left of the bar, near the top edge, and the bottom right corner: none is on the dial, the
    // arrows or the drift switch.
    const QPoint outside[] = {{kW / 2 - 200, kH / 2}, {kW / 2, 20}, {kW - 60, kH - 30}};
    for (const QPoint& p : outside) {
        s.Press(p.x(), p.y());
        EXPECT_FALSE(s.dlg->Controller().dragging()) << p.x() << "," << p.y();
        s.Release(p.x(), p.y());
    }
    EXPECT_EQ(s.dlg->Link().settings.edited, before.edited);
    EXPECT_EQ(s.dlg->Link().settings.changed, before.changed);
    EXPECT_EQ(s.dlg->Controller().selectedItem(), kDragBrake);
}

TEST(WindowPointer, DriftSwitchForTheDriftProfile) {
    SimWindowOptions o;
    o.profile = "drift.esc";
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    MainWindowController& c = s.dlg->Controller();
    const DriftSound& drift = s.dlg->Drift();
    // Profile 2 is the one that shows the drift switch; its pictures must be loaded before the
    // first click.
    ASSERT_EQ(s.dlg->Link().settings.profile, 2);
    EXPECT_TRUE(s.Shown(kDriftBarPicture));
    EXPECT_TRUE(s.Shown(kDriftOffPicture));
    EXPECT_FALSE(s.Shown(kDriftOnPicture));
    EXPECT_EQ(s.dlg->PictureNumber(kDriftBarPicture), 401);
    EXPECT_EQ(s.dlg->PictureNumber(kDriftOnPicture), 432);
    EXPECT_EQ(s.dlg->PictureNumber(kDriftOffPicture), 431);
    EXPECT_TRUE(s.dlg->Picture(kDriftBarPicture)->IsLoaded());
    EXPECT_EQ(c.driftSoundState(), DriftSoundState::Off);
    EXPECT_FALSE(drift.IsStarted());

    // Both ends of the switch lie on the bottom row, 130 pixels either side of the middle: (270,
    // 570) and (530, 570).
    const QPoint onEnd(kW / 2 - 130, kH - 30);
    const QPoint offEnd(kW / 2 + 130, kH - 30);
    s.Click(onEnd.x(), onEnd.y());
    EXPECT_EQ(c.driftSoundState(), DriftSoundState::On);
    EXPECT_TRUE(c.driftMediaCreated());
    EXPECT_TRUE(drift.IsStarted());
    EXPECT_FALSE(drift.IsPaused());
    EXPECT_TRUE(s.Shown(kDriftOnPicture));
    EXPECT_FALSE(s.Shown(kDriftOffPicture));
    // The newest fake audio device; a non-empty written buffer means the drift track was played to
    // it.
    const test::FakeDeviceLog& device = s.devices.back();
    ASSERT_FALSE(device.written.empty()) << "the track reached its device";
    // Kept so a repeated on press can be shown to make no further device calls.
    const size_t calls = device.calls.size();

    s.Click(onEnd.x(), onEnd.y());  // already on: nothing
    EXPECT_EQ(c.driftSoundState(), DriftSoundState::On);
    EXPECT_EQ(device.calls.size(), calls);

    s.Click(offEnd.x(), offEnd.y());
    EXPECT_EQ(c.driftSoundState(), DriftSoundState::Off);
    EXPECT_TRUE(s.Shown(kDriftOffPicture));
    EXPECT_FALSE(s.Shown(kDriftOnPicture));

    // Switching on again resumes the started track instead of leaving it paused.
    s.Click(onEnd.x(), onEnd.y());
    EXPECT_EQ(c.driftSoundState(), DriftSoundState::On);
    EXPECT_TRUE(drift.IsStarted());
    EXPECT_FALSE(drift.IsPaused()) << "switched on again, the track resumes";

    // The right edge of the on end is outside it.
    s.Click(offEnd.x(), offEnd.y());
    // x = 308 is just right of the on end, so the switch stays Off from the click before.
    s.Click(kW / 2 - 92, kH - 30);
    EXPECT_EQ(c.driftSoundState(), DriftSoundState::Off);
}

}  // namespace
}  // namespace komba
