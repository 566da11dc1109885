// The names a parameter may be given on the command line, and the names
// offered when one is not known.
#include "cli/ParameterNames.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace komba {
namespace {

// A parameter is named by its number, its key or its label, in any case, with spaces, hyphens or
// underscores between words or with none. Separators are not dropped inside a number, so '1 4'
// does not name 14. A part of a name, or a name with an extra word, names nothing.
TEST(ParameterNames, NumbersKeysAndLabels) {
    struct Case {
        const char* name;
        int number;  // 0: names none
    };
    const Case cases[] = {
        {"5", 5},
        {"ABS", 5},
        {"abs", 5},
        {"Brake Strength", 5},
        {"brake-strength", 5},
        {"BRAKE_STRENGTH", 5},
        {"brakestrength", 5},
        {"Percentage Braking - ABS", 5},
        {"Throttle Punch", 4},
        {"throttle_punch", 4},
        {"vector-throttle-curve-vtc-3.0", 4},
        {"OverHeat Protection", 9},
        {"over heat protection", 9},
        {"Threshold V/Cell Lipo Cut Off", 2},
        {"boost timing", 3},
        {"Boost Timing Acceleration", 14},
        {"Initial Brake", 14},
        {"neturalrange", 8},
        {"Neutral-Range", 8},
        // Not names: a gap inside a number, separators alone, a part of a name,
        // the parameter numbers' neighbours.
        {"1 4", 0},
        {"1-4", 0},
        {"0", 0},
        {"15", 0},
        {"", 0},
        {" - ", 0},
        {"Brake", 0},
        {"Throttle", 0},
        {"brake strength x", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParameterInfo* p = FindParameterByName(c.name);
        EXPECT_EQ(p == nullptr ? 0 : p->number, c.number);
    }
}

// NearestParameters puts the closest names first and returns nothing when no name is near. A
// number outside 1..14 and the empty name get no suggestions.
TEST(ParameterNames, NearestNames) {
    struct Case {
        const char* name;
        std::vector<int> near;  // nearest first
    };
    const Case cases[] = {
        {"Throtle Punch", {4}},
        {"brake strenght", {5}},
        {"AB", {5}},
        {"Brake", {5, 6, 14}},
        {"turbo", {10, 11, 13}},
        {"overheat", {9}},
        {"PAC", {3}},
        {"xyzzy", {}},
        {"15", {}},
        {"", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<int> got;
        for (const ParameterInfo* p : NearestParameters(c.name)) got.push_back(p->number);
        EXPECT_EQ(got, c.near);
    }
}

// Each suggestion is shown as its label with its key in parentheses, and the suggestions are
// joined by commas and a final 'or'. A name with no near parameter gets only the hint about
// numbers, keys and labels.
TEST(ParameterNames, UnknownNameText) {
    EXPECT_EQ(UnknownParameterText("Brake"),
              "unknown parameter 'Brake' (a number 1 to 14, a key or a label); did you mean "
              "Brake Strength (ABS), Drag Brake (PercentDragBrake) or Initial Brake "
              "(BoostTimingAcceleration)?");
    EXPECT_EQ(UnknownParameterText("Throtle Punch"),
              "unknown parameter 'Throtle Punch' (a number 1 to 14, a key or a label); did you "
              "mean Throttle Punch (VTC3)?");
    EXPECT_EQ(UnknownParameterText("FOO"),
              "unknown parameter 'FOO' (a number 1 to 14, a key or a label)");
}

}  // namespace
}  // namespace komba
