// The dial, bar and arrow geometry: positions, angle and band tables, hot areas and
// the item cycle.
#include "app/controller/DialGeometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "settings/ParameterCatalogue.h"

namespace komba {
namespace {

// Every hot-area, bar and chevron expectation below is an offset from W/2 and H/2, so the geometry
// is checked in an 800 by 600 window, centred on it.
constexpr int W = 800;
constexpr int H = 600;

// ExistingPositions(n) lists which of the ten dial positions an item with n values can take.
// Position 10 is present for every n from 1. Zero values give no positions, and 10 or more values
// give all ten.
TEST(ExistingPositions, FollowTheCountTable) {
    const std::vector<std::vector<int>> expected = {
        {},
        {10},
        {5, 10},
        {3, 7, 10},
        {3, 5, 7, 10},
        {2, 4, 6, 8, 10},
        {1, 3, 5, 7, 9, 10},
        {1, 2, 4, 6, 8, 9, 10},
        {1, 2, 3, 5, 7, 8, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
        {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
    };
    // Counts 11 and 12 are included to show that the table saturates at ten positions.
    for (int n = 0; n <= 12; ++n) {
        EXPECT_EQ(ExistingPositions(n), expected[static_cast<size_t>(n)]) << "n=" << n;
    }
}

// DialAngle(x, y, cx, cy) measures from straight below the centre and passes left (pi/2), above
// (pi) and right (3pi/2). That is clockwise on a screen whose y grows downwards.
TEST(DialAngle, StartsBelowTheCentreAndGrowsClockwise) {
    struct Case {
        int x, y;
        double angle;
    };
    // Half of kTwoPi is used so the expected angles share the constant the geometry code uses.
    const double pi = kTwoPi / 2;
    const Case cases[] = {
        {100, 150, 0.0},         // straight below
        {50, 100, pi / 2},       // left
        {100, 50, pi},           // above
        {150, 100, 3 * pi / 2},  // right
        {50, 150, pi / 4},       // below left
    };
    for (const Case& c : cases) {
        const double a = DialAngle(c.x, c.y, 100, 100);
        EXPECT_NEAR(a, c.angle, 1e-9) << c.x << "," << c.y;
        EXPECT_GE(a, 0.0);
        // The result stays in [0, 2pi). A point one pixel right of straight below therefore gives
        // a value just under 2pi rather than a small negative angle.
        EXPECT_LT(a, kTwoPi);
    }
    // Just right of straight below wraps to the top of the range.
    EXPECT_GT(DialAngle(101, 200, 100, 100), 6.2);
}

// Each case is an angle, a value count, an item, the current position and the expected position.
// The 3.1 and 3.0999 pair shows that a band's lower bound is inclusive. For item 5 with 11 or more
// values, a band near 5.75 returns the current position unchanged, whether that is 4 or 9. Angles
// near 0 or near 2pi reach position 0.
TEST(DialPositionForAngle, FollowsTheBands) {
    struct Case {
        double angle;
        int n, item, current, position;
    };
    const Case cases[] = {
        {3.1, 2, 1, 0, 10},    // a lower bound belongs to its band
        {3.0999, 2, 1, 0, 5},
        {0.0, 1, 1, 0, 10},
        {1.59, 3, 1, 0, 3},
        {1.6, 3, 1, 0, 7},
        {4.5, 3, 1, 0, 10},
        {3.1, 4, 1, 0, 7},
        {0.99, 5, 1, 0, 2},
        {3.82, 5, 1, 0, 8},
        {5.13, 5, 1, 0, 8},
        {5.14, 5, 1, 0, 10},
        {0.49, 6, 1, 0, 1},
        {5.72, 6, 1, 0, 10},
        {5.5, 7, 1, 0, 9},
        {1.0, 8, 1, 0, 3},
        {5.2, 9, 1, 0, 10},   // nine values: no position 9
        {5.72, 10, 1, 0, 10},
        {5.71, 12, 4, 0, 9},
        // Brake strength with 11 or more values.
        {0.1, 12, 5, 4, 0},
        {0.25, 12, 5, 4, 1},
        {0.6, 11, 5, 4, 2},
        {5.75, 12, 5, 4, 4},  // unchanged
        {5.75, 12, 5, 9, 9},
        {5.8, 12, 5, 4, 10},
        {6.05, 12, 5, 4, 0},
        {6.2, 11, 5, 4, 0},
        // ... but not with ten values, nor for another item.
        {0.1, 10, 5, 4, 1},
        {6.2, 10, 5, 4, 10},
        {0.1, 12, 6, 4, 1},
    };
    // The failure message names angle, count and item, since several cases share an angle.
    for (const Case& c : cases) {
        EXPECT_EQ(DialPositionForAngle(c.angle, c.n, c.item, c.current), c.position)
            << "angle " << c.angle << " n " << c.n << " item " << c.item;
    }
}

// This sweeps the whole circle in 0.01 steps. For item 1 with nine values, no angle may land on
// the missing position 9 or below position 1.
TEST(DialPositionForAngle, NineValuesNeverGivePositionNine) {
    for (double a = 0; a < kTwoPi; a += 0.01) {
        const int p = DialPositionForAngle(a, 9, 1, 0);
        EXPECT_NE(p, 9) << a;
        EXPECT_GE(p, 1);
    }
}

// Band k maps to the smallest existing position at or above k. For example, n=3 has positions {3,
// 7, 10}, so bands 1 to 3 give 3, bands 4 to 7 give 7 and bands 8 to 10 give 10.
TEST(BarPositionForBand, ReachesTheSmallestExistingPosition) {
    struct Case {
        int n;
        std::vector<int> positions;  // bands 1..10
    };
    const Case cases[] = {
        {3, {3, 3, 3, 7, 7, 7, 7, 10, 10, 10}},
        {2, {5, 5, 5, 5, 5, 10, 10, 10, 10, 10}},
        {5, {2, 2, 4, 4, 6, 6, 8, 8, 10, 10}},
        {9, {1, 2, 3, 4, 5, 6, 7, 8, 10, 10}},
        {12, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        std::vector<int> got;
        // Bands 1 to 10 are collected in order so that a whole row compares in one EXPECT_EQ.
        for (int k = 1; k <= 10; ++k) got.push_back(BarPositionForBand(k, c.n));
        EXPECT_EQ(got, c.positions) << "n=" << c.n;
    }
    // Band 0 passes through as position 0 with twelve values.
    EXPECT_EQ(BarPositionForBand(0, 12), 0);
}

// The bar starts at W/2 - 128 and has ten 26-pixel bands up to left + 260; a pointer outside it
// gives -1. For example, left + 100 with three values lies in the fourth band (78 to 104), and
// BarPositionForBand(4, 3) gives 7. With five values, W/2 - 78 is left + 50, which is band 2 and
// so position 2, unless a press is in progress.
TEST(BarPositionAt, MapsPointerToBands) {
    const int left = W / 2 - 128;
    struct Case {
        int x, n, item;
        bool press;
        int position;
    };
    const Case cases[] = {
        {left, 10, 1, false, 1},
        {left + 25, 10, 1, false, 1},
        {left + 26, 10, 1, false, 2},  // a shared bound goes to the higher band
        {left + 260, 10, 1, false, 10},
        {left + 261, 10, 1, false, -1},
        {left - 1, 10, 1, false, -1},
        {left + 100, 3, 1, false, 7},
        // Five values: a press lets position 4 start at W/2 - 78.6.
        {W / 2 - 78, 5, 1, true, 4},
        {W / 2 - 78, 5, 1, false, 2},
        {W / 2 - 79, 5, 1, true, 2},
        {W / 2 - 76, 5, 1, false, 4},
        // Brake strength's band 0 with 11 or more values.
        {W / 2 - 154, 12, 5, false, 0},
        {W / 2 - 129, 11, 5, true, 0},
        {W / 2 - 128, 12, 5, false, 1},
        {W / 2 - 140, 10, 5, false, -1},
        {W / 2 - 140, 12, 4, false, -1},
    };
    for (const Case& c : cases) {
        // The message prints x relative to the centre, which is how the cases are written.
        EXPECT_EQ(BarPositionAt(c.x, W, c.n, c.item, c.press), c.position)
            << "x " << c.x - W / 2 << " n " << c.n << " item " << c.item;
    }
}

// The Up arrow spans x from W/2 - 22 to W/2 + 22 and y from H/2 - 242 to H/2 - 210. The Down arrow
// spans y from H/2 + 202 to H/2 + 234. The cases sit on each bound and one pixel past it.
TEST(HotAreas, HaveTheirBounds) {
    struct Case {
        int x, y;
        Arrow arrow;
    };
    const Case arrows[] = {
        {W / 2 - 22, H / 2 - 242, Arrow::Up},  {W / 2 + 22, H / 2 - 210, Arrow::Up},
        {W / 2 + 23, H / 2 - 220, Arrow::None}, {W / 2, H / 2 - 243, Arrow::None},
        {W / 2, H / 2 + 202, Arrow::Down},     {W / 2, H / 2 + 234, Arrow::Down},
        {W / 2, H / 2 + 235, Arrow::None},     {W / 2, H / 2, Arrow::None},
    };
    for (const Case& c : arrows) {
        EXPECT_EQ(ArrowAt(c.x, c.y, W, H), c.arrow) << c.x << "," << c.y;
    }
    // The dial's press area runs from (-136, -156) to (+136, +116) around the window centre, and
    // both corners count as inside.
    EXPECT_TRUE(InDialPressArea(W / 2 - 136, H / 2 - 156, W, H));
    EXPECT_TRUE(InDialPressArea(W / 2 + 136, H / 2 + 116, W, H));
    EXPECT_FALSE(InDialPressArea(W / 2 + 137, H / 2, W, H));
    EXPECT_FALSE(InDialPressArea(W / 2, H / 2 + 117, W, H));
    // The bar's press area stops short of where a drag reaches.
    EXPECT_FALSE(InBarPressArea(W / 2 + 120, H / 2, W, H));
    // The bar's drag area reaches x + 136 and y + 62. Its press area reaches only x + 116 and y +
    // 38, but starts further left, at x - 152.
    EXPECT_TRUE(InBarDragArea(W / 2 + 120, H / 2, W, H));
    EXPECT_TRUE(InBarDragArea(W / 2 + 136, H / 2 + 62, W, H));
    EXPECT_FALSE(InBarDragArea(W / 2 + 137, H / 2, W, H));
    EXPECT_TRUE(InBarPressArea(W / 2 - 152, H / 2 - 62, W, H));
    EXPECT_TRUE(InBarPressArea(W / 2 + 116, H / 2 + 38, W, H));
    EXPECT_FALSE(InBarPressArea(W / 2, H / 2 + 39, W, H));
    EXPECT_FALSE(InBarDragArea(W / 2, H / 2 - 39, W, H));
}

// The press centre lies 18 pixels above the window centre in the 800 by 600 layout and 24 above it
// in the 1024 by 768 one. The drag centre also lies 5 pixels to the left.
TEST(Centres, PressAndDrag) {
    EXPECT_EQ(PressCentre(800, 600), (Point{400, 282}));
    EXPECT_EQ(PressCentre(1024, 768), (Point{512, 360}));
    EXPECT_EQ(DragCentre(800, 600), (Point{395, 275}));   // 7 above in the small layout
    EXPECT_EQ(DragCentre(1024, 768), (Point{507, 359}));  // 1 above in the large one
}

// Every item gets a count of 3, so StepItem treats every item as available. Tests mark an item
// unavailable by setting its count to 0.
ParamArray AllAvailable() {
    ParamArray counts{};
    counts.fill(3);
    return counts;
}

// The cycle's order is not numeric, and item 7 is absent from it. Each forward step must be undone
// by the backward step from its result, including the wrap from 13 back to 1.
TEST(StepItem, WalksTheCycleBothWays) {
    const ParamArray counts = AllAvailable();
    const std::vector<int> forward = {1, 2, 4, 5, 14, 6, 9, 8, 3, 11, 10, 12, 13, 1};
    // The loop visits consecutive pairs; the "i + 1 <" form keeps the size_t index from
    // underflowing.
    for (size_t i = 0; i + 1 < forward.size(); ++i) {
        EXPECT_EQ(StepItem(forward[i], true, counts), forward[i + 1]);
        EXPECT_EQ(StepItem(forward[i + 1], false, counts), forward[i]);
    }
}

// Unavailable items are skipped across the 13-to-1 wrap, as in 13 forward with 1 and 2 unavailable
// giving 4. The cases from 12 forward and 2 backward show where the single pass ends on an
// unavailable item.
TEST(StepItem, SkipsUnavailableItemsInOnePass) {
    struct Case {
        int item;
        bool forward;
        std::vector<int> unavailable;
        int result;
    };
    const Case cases[] = {
        {13, true, {1}, 2},
        {13, true, {1, 2}, 4},
        {5, true, {14, 6, 9}, 8},
        {2, false, {1}, 13},
        {4, false, {2, 1}, 13},
        {12, false, {10, 11}, 3},
        // The pass does not go round a second time.
        {12, true, {13, 1}, 1},
        {2, false, {1, 13}, 13},
        // Item 7 is not in the cycle; nor are numbers outside 1..14.
        {7, true, {}, 7},
        {7, false, {}, 7},
        {0, true, {}, 0},
        {15, true, {}, 15},
    };
    for (const Case& c : cases) {
        ParamArray counts = AllAvailable();
        // Item numbers index counts directly, so ParamArray must hold an entry for index 14.
        for (int u : c.unavailable) counts[static_cast<size_t>(u)] = 0;
        EXPECT_EQ(StepItem(c.item, c.forward, counts), c.result)
            << "from " << c.item << (c.forward ? " forward" : " backward");
    }
}

// Each printed number is the option that a press on it selects, for every count,
// and the numbers are those the command line uses: 1 up to the count (brake
// strength's twelfth is its custom one, out of the dial's reach).
TEST(DialMarks, SayWhatAPressOnThemSelects) {
    // lastOption is the highest option a mark may show. It is one less than n only for item 5 with
    // twelve values.
    struct Case {
        int item;
        int n;
        int lastOption;
    };
    const Case cases[] = {
        {1, 4, 4},  {2, 6, 6},   {4, 9, 9},   {6, 10, 10}, {13, 9, 9}, {9, 2, 2},
        {8, 7, 7},  {10, 7, 7},  {3, 9, 9},   {4, 1, 1},   {4, 3, 3},  {4, 5, 5},
        {4, 8, 8},  {5, 11, 11}, {5, 12, 11}, {5, 10, 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.item) + " with " + std::to_string(c.n));
        // Small and large layout: the press centre of each.
        for (const Point centre : {PressCentre(W, H), PressCentre(1024, 768)}) {
            const std::vector<DialMark> marks = DialMarks(c.item, c.n, centre);
            std::set<int> options;
            for (const DialMark& m : marks) {
                // Each mark is sent back through the dial's own hit test. The current position is
                // -7, which is not a position, so a mark inside brake strength's keep-current band
                // would come back as -7 and fail.
                const double angle = DialAngle(m.at.x, m.at.y, centre.x, centre.y);
                const int position = DialPositionForAngle(angle, c.n, c.item, -7);
                EXPECT_EQ(position, m.position) << m.option;
                // DialToOption turns the position into the option number that is printed on the
                // mark.
                EXPECT_EQ(DialToOption(position, c.n), m.option);
                // Inside the ticks and clear of the middle, where the value is written.
                const double r = std::hypot(m.at.x - centre.x, m.at.y - centre.y);
                // Each mark must lie 90 to 112 pixels from the centre.
                EXPECT_GT(r, 90.0);
                EXPECT_LT(r, 112.0);
                options.insert(m.option);
            }
            // The set size must equal the mark count, so no option is printed twice. Together with
            // a minimum of 1, a maximum of lastOption and lastOption entries, the options must be
            // exactly 1 to lastOption.
            EXPECT_EQ(options.size(), marks.size()) << "no number twice";
            ASSERT_FALSE(options.empty());
            EXPECT_EQ(*options.begin(), 1);
            EXPECT_EQ(*options.rbegin(), c.lastOption);
            EXPECT_EQ(static_cast<int>(options.size()), c.lastOption);
        }
    }
    // An item with zero values gets no marks.
    EXPECT_TRUE(DialMarks(4, 0, PressCentre(W, H)).empty());
}

// Positions 1 to 10 each have a picture of their own. Position -1 has its own as well, and
// positions 0, 11 and -3 share one.
TEST(KnobPicture, ForEachPosition) {
    const std::pair<int, int> cases[] = {{1, 398}, {2, 422}, {5, 425}, {10, 430},
                                         {-1, 871}, {0, 544}, {11, 544}, {-3, 544}};
    for (const auto& c : cases) EXPECT_EQ(KnobPicture(c.first), c.second) << c.first;
}

TEST(ChevronBar, PaintsTheFirstPositions) {
    const auto eight = ChevronBar(8, W, H);
    for (int i = 0; i < 10; ++i) {
        const ChevronSlot& s = eight[static_cast<size_t>(i)];
        // There are ten slots, 26 pixels apart from W/2 - 138, on one row at H/2 - 54.
        EXPECT_EQ(s.x, W / 2 + 26 * i - 138);
        EXPECT_EQ(s.y, H / 2 - 54);
        EXPECT_EQ(s.picture, i < 7 ? 433 : (i < 8 ? 434 : 0)) << i;
    }
    // A count of -1 paints every slot with one picture, and a count of 0 leaves every slot at 0.
    for (const ChevronSlot& s : ChevronBar(-1, W, H)) EXPECT_EQ(s.picture, 434);
    for (const ChevronSlot& s : ChevronBar(0, W, H)) EXPECT_EQ(s.picture, 0);
    EXPECT_EQ(ChevronBar(3, W, H)[2].picture, 433);
    EXPECT_EQ(ChevronBar(3, W, H)[3].picture, 0);
}

}  // namespace
}  // namespace komba
