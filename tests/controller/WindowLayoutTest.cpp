// The layout table in both window sizes.
#include "app/controller/WindowLayout.h"

#include <gtest/gtest.h>

#include <set>

namespace komba {
namespace {

// Short names for the two display styles, so each case fits on one line.
constexpr DisplayStyle kDial = DisplayStyle::Dial;
constexpr DisplayStyle kBar = DisplayStyle::Bar;

// One control in one style, placed in both window sizes. The rects read as x, y, width, height.
struct Case {
    int id;
    DisplayStyle style;
    Rect large;  // 1024 x 768
    Rect small;  // 800 x 600
};

// Menu rows step evenly: 1003 is at y 56 and 1011, eight slots on, at 536, which is 60 px a row in
// the large window and (428 - 44) / 8 = 48 px in the small one. Under Bar, 1039 moves up 38 px and
// 1041 86 px in both sizes. 1042 is the same in both sizes.
const Case kCases[] = {
    {1003, kDial, {0, 56, 230, 48}, {0, 44, 180, 40}},
    {1011, kDial, {0, 536, 230, 48}, {0, 428, 180, 40}},
    {1030, kDial, {4, 420, 222, 40}, {4, 336, 172, 32}},
    {1001, kDial, {970, 10, 16, 16}, {758, 8, 12, 12}},
    {1000, kDial, {988, 10, 16, 16}, {772, 8, 12, 12}},
    {1089, kDial, {778, 100, 216, 582}, {610, 32, 190, 472}},
    {1054, kDial, {520, 40, 248, 654}, {408, 36, 192, 496}},
    {1036, kDial, {324, 452, 192, 120}, {236, 368, 168, 120}},
    {1022, kDial, {338, 572, 180, 44}, {226, 488, 180, 44}},
    {1039, kDial, {286, 514, 448, 60}, {174, 430, 448, 60}},
    {1039, kBar, {286, 476, 448, 60}, {174, 392, 448, 60}},
    {1041, kDial, {402, 328, 216, 78}, {290, 244, 216, 78}},
    {1041, kBar, {402, 242, 216, 78}, {290, 158, 216, 78}},
    {1038, kDial, {330, 168, 354, 382}, {218, 84, 354, 382}},
    {1038, kBar, {330, 122, 354, 382}, {218, 38, 354, 382}},
    {1037, kBar, {282, 92, 456, 588}, {170, 8, 456, 588}},
    {1040, kDial, {330, 174, 352, 382}, {218, 90, 352, 382}},
    {1104, kBar, {416, 174, 180, 44}, {304, 90, 180, 44}},
    {1087, kDial, {310, 720, 396, 46}, {198, 552, 396, 46}},
    {1047, kDial, {338, 722, 80, 40}, {226, 554, 80, 40}},
    {1088, kDial, {598, 722, 80, 44}, {486, 554, 80, 44}},
    {1042, kDial, {180, 348, 456, 207}, {180, 348, 456, 207}},
    {1023, kDial, {388, 60, 246, 52}, {276, 50, 246, 52}},
    {1024, kDial, {388, 200, 246, 52}, {276, 200, 246, 52}},
    {1025, kDial, {388, 302, 246, 52}, {276, 302, 246, 52}},
    {1028, kDial, {302, 88, 204, 188}, {190, 88, 204, 188}},
    {1029, kDial, {512, 88, 204, 188}, {400, 88, 204, 188}},
    {1032, kDial, {302, 288, 204, 188}, {190, 288, 204, 188}},
    {1031, kDial, {512, 288, 204, 188}, {400, 288, 204, 188}},
    {1090, kDial, {452, 374, 108, 240}, {340, 290, 108, 240}},
    {1090, kBar, {452, 398, 108, 240}, {340, 314, 108, 240}},
    // Item buttons: rows in cycle order; the small layout swaps the fourth row.
    {1012, kDial, {242, 38, 266, 84}, {190, 28, 208, 66}},     // item 1
    {1013, kDial, {510, 38, 266, 84}, {398, 28, 208, 66}},     // item 2
    {1058, kDial, {242, 218, 266, 84}, {190, 168, 208, 66}},   // item 14
    {1020, kDial, {242, 308, 266, 84}, {398, 238, 208, 66}},   // item 9
    {1019, kDial, {510, 308, 266, 84}, {190, 238, 208, 66}},   // item 8
    {1014, kDial, {242, 398, 266, 84}, {190, 308, 208, 66}},   // item 3
    {1057, kDial, {242, 578, 266, 84}, {190, 448, 208, 66}},   // item 13
    {1018, kDial, {510, 578, 266, 84}, {398, 448, 208, 66}},   // item 7
};

// Each case is checked large at 1024 x 768 and small at 800 x 600. ControlRect returns false for
// an id it does not place, and ASSERT ends the test there.
TEST(ControlRect, FollowsTheLayoutTableInBothLayouts) {
    for (const Case& c : kCases) {
        Rect r;
        ASSERT_TRUE(ControlRect(c.id, true, 1024, 768, c.style, r)) << c.id;
        EXPECT_EQ(r, c.large) << c.id << " large, style " << static_cast<int>(c.style);
        ASSERT_TRUE(ControlRect(c.id, false, 800, 600, c.style, r)) << c.id;
        EXPECT_EQ(r, c.small) << c.id << " small, style " << static_cast<int>(c.style);
    }
}

// The listed ids repeat none, and each one is placed with a positive width in the small dial
// layout. The unknown 1002 and the settings panel are not placed by ControlRect at all; panels
// have functions of their own.
TEST(ControlRect, PlacesEveryListedIdOnceAndNothingElse) {
    const std::vector<int>& ids = LayoutControlIds();
    EXPECT_EQ(std::set<int>(ids.begin(), ids.end()).size(), ids.size());
    for (int id : ids) {
        Rect r;
        EXPECT_TRUE(ControlRect(id, false, 800, 600, DisplayStyle::Dial, r)) << id;
        EXPECT_GT(r.width, 0) << id;
    }
    Rect r;
    EXPECT_FALSE(ControlRect(1002, true, 1024, 768, DisplayStyle::Dial, r));
    EXPECT_FALSE(ControlRect(kSettingsPanelId, true, 1024, 768, DisplayStyle::Dial, r));
}

// Over items 1 to 14 the two maps undo each other. The ids are not one run: item 10 is 1021 but
// item 11 is 1055. Out-of-range items give id 0, and ids of other controls, such as 1022 and 1054,
// give item 0.
TEST(ItemButtons, MapBothWays) {
    for (int item = 1; item <= 14; ++item) EXPECT_EQ(ItemOfButton(ItemButtonId(item)), item);
    EXPECT_EQ(ItemButtonId(10), 1021);
    EXPECT_EQ(ItemButtonId(11), 1055);
    EXPECT_EQ(ItemButtonId(0), 0);
    EXPECT_EQ(ItemButtonId(15), 0);
    EXPECT_EQ(ItemOfButton(1022), 0);
    EXPECT_EQ(ItemOfButton(1054), 0);
}

// The large settings panel, 796 + 228, ends at 1024, and the small one, 620 + 180, at 800, so both
// touch the window's right edge.
TEST(Panels, PlacedForEachLayout) {
    EXPECT_EQ(SettingsPanelRect(true, 1024, 768), (Rect{796, 58, 228, 622}));
    EXPECT_EQ(SettingsPanelRect(false, 800, 600), (Rect{620, 46, 180, 484}));
    EXPECT_EQ(TeamPanelRect(true, 1024, 768), (Rect{520, 48, 248, 658}));
    EXPECT_EQ(TeamPanelRect(false, 800, 600), (Rect{408, 42, 192, 500}));
    EXPECT_EQ(ConnectionStatusRect(true, 1024, 768), (Rect{0, 618, 232, 136}));
    EXPECT_EQ(ConnectionStatusRect(false, 800, 600), (Rect{0, 482, 182, 106}));
    EXPECT_EQ(PaintedSettingsFrameRect(true, 1024, 768), (Rect{788, 100, 246, 560}));
    EXPECT_EQ(PaintedSettingsFrameRect(false, 800, 600), (Rect{610, 32, 190, 530}));
}

// A window goes onto its screen's free area with its close button (top right) in
// reach, also where the area is smaller than the window.
TEST(WindowPlacement, KeepsTheTopRightCornerOnTheScreen) {
    // room is the screen's free area; width and height are the window's size.
    const struct {
        const char* name;
        Rect room;
        int width;
        int height;
    } cases[] = {
        {"roomy", {0, 0, 1920, 1080}, 1024, 768},
        {"exact", {0, 0, 1024, 768}, 1024, 768},
        {"panel on the left and top", {64, 32, 1216, 992}, 800, 600},
        {"too narrow", {0, 0, 800, 900}, 1024, 768},
        {"too small", {0, 0, 800, 600}, 1024, 768},
        {"second screen", {1920, 0, 1280, 1024}, 1024, 768},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The size is never shrunk to fit, even in "too small".
        const Rect at = PlaceWindow(c.room, c.width, c.height);
        EXPECT_EQ(at.width, c.width);
        EXPECT_EQ(at.height, c.height);
        // Top edge and top right corner on the screen.
        EXPECT_GE(at.y, c.room.y);
        EXPECT_LE(at.x + at.width, c.room.x + c.room.width);
        EXPECT_GE(at.x + at.width, c.room.x);
        // LayoutFits learns the layout from the width alone, large when it equals kLargeWidth.
        // "too narrow" does not fit, because 1024 is wider than 800.
        const bool fits = c.width <= c.room.width && c.height <= c.room.height;
        EXPECT_EQ(LayoutFits(c.width == kLargeWidth, c.room.width, c.room.height), fits);
        // Only a fitting window must also keep its left edge and bottom inside the room.
        if (fits) {
            EXPECT_GE(at.x, c.room.x);
            EXPECT_LE(at.y + at.height, c.room.y + c.room.height);
        }
    }
    // A 0 x 0 room counts as a screen of unknown size, so it accepts the large layout.
    EXPECT_TRUE(LayoutFits(true, 0, 0)) << "a screen of unknown size takes either";
}

// The full bar is 222 px large and 172 px small. 50% gives 111 and 86, and 7% small gives 172 * 7
// / 100 = 12.04, so 12. Values are clamped: 150% fills 222 and -5% fills 0.
TEST(ProgressFill, ScalesWithTheLayoutAndStaysInTheBar) {
    const struct {
        int percent;
        bool large;
        int fill;
    } cases[] = {{0, true, 0},   {50, true, 111},  {100, true, 222}, {50, false, 86},
                 {100, false, 172}, {7, false, 12}, {150, true, 222}, {-5, false, 0}};
    for (const auto& c : cases) {
        EXPECT_EQ(ProgressFill(c.percent, c.large), c.fill) << c.percent << " " << c.large;
    }
}

}  // namespace
}  // namespace komba
