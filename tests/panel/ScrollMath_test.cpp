#include "app/panel/ScrollMath.h"

#include <gtest/gtest.h>

namespace komba {
namespace {

TEST(ScrollMath, RangeNeverNegative) {
    EXPECT_EQ(ScrollRange(1552, 622), 930);
    EXPECT_EQ(ScrollRange(1952, 484), 1468);
    EXPECT_EQ(ScrollRange(300, 300), 0);
    EXPECT_EQ(ScrollRange(300, 500), 0);
}

TEST(ScrollMath, StepsHaveAFloorOfFive) {
    struct Case {
        int range, line, page;
    };
    const Case cases[] = {
        {0, 5, 5},      {59, 5, 5},     {60, 5, 6},    {119, 5, 11},
        {120, 6, 12},   {930, 46, 93},  {1468, 73, 146},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(LineStep(c.range), c.line) << c.range;
        EXPECT_EQ(PageStep(c.range), c.page) << c.range;
    }
}

TEST(ScrollMath, ScrollBarCommands) {
    using C = ScrollCode;
    struct Case {
        C code;
        int pos, range, thumb, expected;
    };
    // range 930: line 46, page 93.
    const Case cases[] = {
        {C::LineUp, 0, 930, 0, 0},        // nothing at the top
        {C::LineUp, 30, 930, 0, 0},       // a step past the top lands on it
        {C::LineUp, 100, 930, 0, 54},
        {C::LineDown, 930, 930, 0, 930},  // nothing at the end
        {C::LineDown, 900, 930, 0, 930},  // fewer than a step left: exactly the end
        {C::LineDown, 884, 930, 0, 930},  // exactly one step left
        {C::LineDown, 100, 930, 0, 146},
        {C::PageUp, 50, 930, 0, 0},
        {C::PageUp, 200, 930, 0, 107},
        {C::PageDown, 850, 930, 0, 930},
        {C::PageDown, 100, 930, 0, 193},
        {C::ThumbTrack, 100, 930, 400, 400},
        {C::ThumbPosition, 100, 930, 17, 17},
        {C::ThumbTrack, 100, 930, 2000, 930},
        {C::Other, 123, 930, 500, 123},
        {C::LineDown, 0, 40, 0, 5},       // small range: the floor step
        {C::LineDown, 38, 40, 0, 40},
        {C::LineDown, 0, 0, 0, 0},        // nothing to scroll
        {C::PageDown, 0, -200, 0, 0},     // content shorter than the panel
        {C::LineUp, 0, -200, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ScrollTo(c.code, c.pos, c.range, c.thumb), c.expected)
            << static_cast<int>(c.code) << " pos " << c.pos << " range " << c.range;
    }
}

TEST(ScrollMath, WheelMovesOneLineWithTheLineLimits) {
    struct Case {
        int pos, range, delta, expected;
    };
    const Case cases[] = {
        {0, 930, -120, 46},  {0, 930, -1, 46},     {46, 930, 120, 0},  {10, 930, 120, 0},
        {0, 930, 120, 0},    {920, 930, -120, 930}, {500, 930, 0, 500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(WheelTo(c.pos, c.range, c.delta), c.expected)
            << c.pos << " " << c.delta;
    }
}

TEST(ScrollMath, DragFollowsThePointerWithinLimits) {
    struct Case {
        int pos, range, previousY, newY, expected;
    };
    const Case cases[] = {
        {100, 930, 300, 250, 150},   // pointer up: content follows, position grows
        {100, 930, 300, 350, 50},    // pointer down
        {900, 930, 300, -500, 930},  // far above the top: at most the range
        {20, 930, 300, 2000, 0},     // far below the bottom: at least 0
        {0, 0, 300, 100, 0},         // nothing to scroll
        {0, -50, 300, 100, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DragTo(c.pos, c.range, c.previousY, c.newY), c.expected)
            << c.pos << " " << c.previousY << "->" << c.newY;
    }
}

}  // namespace
}  // namespace komba
