/*
 * Tests the parameter catalogue and the helpers built on it: lookup by number or key, conversion
 * between options and dial positions, and the lists behind the custom-value editor. Expected rows,
 * dial tables and entry lists are written out in full and compared one by one, with out-of-range
 * inputs mixed in to check each helper's fallback. The editor tests tie three functions together:
 * CustomEditorEntries builds the texts, ParseCustomEntry reads a text back to a number, and
 * CustomEditorPreselection maps that number to an index into the list.
 */
#include "settings/ParameterCatalogue.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace komba {
namespace {

// Maps null to an empty string, so an altLabel that is either null or empty matches the "" rows.
std::string OrEmpty(const char* text) { return text != nullptr ? text : ""; }

TEST(ParameterCatalogue, RowsMatchTheProtocol) {
    struct Row {
        int n;
        const char* label;
        const char* altLabel;
        const char* key;
        int dumpByte;
        int writeCommand;
    };
    // Neither dumpByte nor writeCommand follows the parameter number: parameter 11 has dump byte
    // 14 and command 224, while parameter 13 has dump byte 2 and command 225.
    const Row rows[] = {
        {1, "Running Mode", "", "Runningmode", 3, 226},
        {2, "Voltage Cutoff", "Threshold V/Cell Lipo Cut Off", "ThresholdVCellLiPoCutoff", 1, 236},
        {3, "Boost Timing", "Phase Advance Control - PAC 3.0", "PAC3", 6, 229},
        {4, "Throttle Punch", "Vector Throttle Curve - VTC 3.0", "VTC3", 7, 230},
        {5, "Brake Strength", "Percentage Braking - ABS", "ABS", 4, 227},
        {6, "Drag Brake", "Percent Drag Brake", "PercentDragBrake", 5, 228},
        {7, "Throttle Percent Reverse", "", "ThrottlePercentReverse", 9, 232},
        {8, "Neutral Range", "", "NeturalRange", 11, 234},
        {9, "OverHeat Protection", "Over Heat Protection", "OverHeatProtection", 10, 233},
        {10, "Turbo Slope", "Supercharger Slope Rate", "SuperchargerSlopeRate", 16, 239},
        {11, "Turbo Timing", "Supercharger Timing", "SuperchargerTiming", 14, 224},
        {12, "Boost Start RPM", "", "BoostStartRPM", 15, 238},
        {13, "Turbo Delay", "Supercharger Delay", "SuperchargerDelay", 2, 225},
        {14, "Initial Brake", "Boost Timing Acceleration", "BoostTimingAcceleration", 13, 237},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.n);
        const ParameterInfo* info = FindParameter(row.n);
        ASSERT_NE(info, nullptr);
        EXPECT_EQ(info->number, row.n);
        EXPECT_STREQ(info->label, row.label);
        EXPECT_EQ(OrEmpty(info->altLabel), row.altLabel);
        EXPECT_STREQ(info->key, row.key);
        EXPECT_EQ(info->dumpByte, row.dumpByte);
        EXPECT_EQ(info->writeCommand, row.writeCommand);
    }
    // Numbers outside 1 to 14 find nothing.
    for (int n : {0, -1, 15}) EXPECT_EQ(FindParameter(n), nullptr) << n;
}

TEST(ParameterCatalogue, FindByKey) {
    struct Case {
        const char* key;
        int n;  // 0: not found
    };
    // Keys match ignoring case but otherwise exactly, so "NeutralRange" and "ABS " miss the stored
    // "NeturalRange" and "ABS". A decimal number from 1 to 14 also works as a key, while "0",
    // "15", "-1", "1x" and "123" are refused.
    const Case cases[] = {
        {"NeturalRange", 8},
        {"neturalrange", 8},
        {"ABS", 5},
        {"abs", 5},
        {"RUNNINGMODE", 1},
        {"BoostTimingAcceleration", 14},
        {"1", 1},
        {"14", 14},
        {"0", 0},
        {"15", 0},
        {"NeutralRange", 0},
        {"MotorRotation", 0},
        {"ABS ", 0},
        {"", 0},
        {"-1", 0},
        {"1x", 0},
        {"123", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        const ParameterInfo* info = FindParameterByKey(c.key);
        EXPECT_EQ(info != nullptr ? info->number : 0, c.n);
    }
}

// Dial positions of options 1..c, and options of dial positions 1..10, for c = 1..10.
const std::vector<int> kDialOfOption[10] = {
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
};
// Row c - 1 gives the option at each dial position for count c. With count 3, positions 1-3 give
// option 1, 4-7 give option 2 and 8-10 give option 3, and each option's dial position from
// kDialOfOption (3, 7, 10) falls in its own range.
const int kOptionOfDial[10][10] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, {1, 1, 1, 2, 2, 2, 2, 3, 3, 3},
    {1, 1, 1, 2, 2, 3, 3, 4, 4, 4},  {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, {1, 2, 2, 3, 3, 4, 4, 5, 5, 6},
    {1, 2, 3, 3, 4, 4, 5, 5, 6, 7},  {1, 2, 3, 4, 4, 5, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
};

TEST(DialMapping, CountsOneToTenFollowTheTable) {
    for (int c = 1; c <= 10; ++c) {
        SCOPED_TRACE("count " + std::to_string(c));
        for (int option = 1; option <= c; ++option) {
            const int position = OptionToDial(option, c);
            EXPECT_EQ(position, kDialOfOption[c - 1][option - 1]) << "option " << option;
            // DialToOption must undo OptionToDial for every option, so the two functions have to
            // change together.
            EXPECT_EQ(DialToOption(position, c), option) << "option " << option;
        }
        for (int position = 1; position <= 10; ++position) {
            EXPECT_EQ(DialToOption(position, c), kOptionOfDial[c - 1][position - 1])
                << "position " << position;
        }
        // Positions outside 1 to 10, and options outside 1 to count, give 0.
        for (int position : {-1, 0, 11}) EXPECT_EQ(DialToOption(position, c), 0) << position;
        for (int option : {-1, 0, c + 1, 12}) EXPECT_EQ(OptionToDial(option, c), 0) << option;
    }
}

TEST(DialMapping, OtherCountsShiftByOneWithCustomAtMinusOne) {
    struct Case {
        int option;
        int position;
    };
    // Counts outside 1 to 10 use a shifted mapping. Option k goes to position k - 1, option 12 is
    // the custom option at -1, and anything else gives 0. Going back, position p gives option p +
    // 1 and -1 gives 12, while 11 and -2 give 0.
    const Case toDial[] = {{1, 0}, {2, 1}, {7, 6}, {11, 10}, {12, -1}, {0, 0}, {13, 0}, {-1, 0}};
    const Case toOption[] = {{1, 0}, {2, 1}, {11, 10}, {12, -1}, {0, 11}, {0, -2}};
    for (int count : {0, 11, 12, 13, -1}) {
        SCOPED_TRACE("count " + std::to_string(count));
        for (const Case& c : toDial) EXPECT_EQ(OptionToDial(c.option, count), c.position);
        for (const Case& c : toOption) EXPECT_EQ(DialToOption(c.position, count), c.option);
    }
}

TEST(CustomEditor, EntryLists) {
    struct Case {
        int n;
        size_t size;
        const char* first;
        const char* last;
        size_t probe;
        const char* probeText;
    };
    // Entries step by 5 for parameter 3 (40% to 100%), by 1000 for parameter 12 (1000 to 15000RPM)
    // and by 1 elsewhere. Parameter 5 pads single digits with a leading space, as " 7%" at index 7
    // shows.
    const Case cases[] = {
        {3, 13, "40%", "100%", 3, "55%"},       {5, 101, " 0%", "100%", 7, " 7%"},
        {6, 81, "0%", "80%", 15, "15%"},        {8, 11, "2%", "12%", 3, "5%"},
        {11, 41, "0Deg", "40Deg", 20, "20Deg"}, {12, 15, "1000RPM", "15000RPM", 3, "4000RPM"},
        {14, 61, "0%", "60%", 30, "30%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        const std::vector<std::string> entries = CustomEditorEntries(c.n);
        ASSERT_EQ(entries.size(), c.size);
        EXPECT_EQ(entries.front(), c.first);
        EXPECT_EQ(entries.back(), c.last);
        EXPECT_EQ(entries[c.probe], c.probeText);
    }
    // Parameters without a custom value, and 0 and 15, get no entries and a preselection of -1.
    for (int n : {0, 1, 2, 4, 7, 9, 10, 13, 15}) {
        EXPECT_TRUE(CustomEditorEntries(n).empty()) << n;
        EXPECT_EQ(CustomEditorPreselection(n, 5), -1) << n;
    }
}

TEST(CustomEditor, PreselectionOfStoredValues) {
    struct Case {
        int n;
        int v;
        int index;
    };
    // Values are clamped into the list: anything below the first entry gives index 0, and anything
    // above the last gives the last index (65535 for parameter 12 gives 14, and 500 for parameter
    // 5 gives 100). A value between entries takes the entry below it, so 4500 selects index 3,
    // which the check after the loop confirms is "4000RPM".
    const Case cases[] = {
        {12, 4500, 3},  {12, 7000, 6}, {12, 1000, 0}, {12, 0, 0},    {12, 999, 0}, {12, 65535, 14},
        {3, 55, 3},     {3, 40, 0},    {3, 0, 0},     {3, -5, 0},    {3, 20, 0},   {3, 100, 12},
        {3, 65535, 12}, {5, 35, 35},   {5, 0, 0},     {5, 500, 100}, {6, 15, 15},  {6, 200, 80},
        {8, 2, 0},      {8, 12, 10},   {8, 0, 0},     {8, 255, 10},  {11, 20, 20}, {11, 41, 40},
        {14, 30, 30},   {14, 255, 60},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " v=" + std::to_string(c.v));
        EXPECT_EQ(CustomEditorPreselection(c.n, c.v), c.index);
    }
    EXPECT_EQ(CustomEditorEntries(12)[CustomEditorPreselection(12, 4500)], "4000RPM");
}

TEST(CustomEditor, EveryEntryReadsBackToItsOwnIndex) {
    for (int n : {3, 5, 6, 8, 11, 12, 14}) {
        const std::vector<std::string> entries = CustomEditorEntries(n);
        for (size_t i = 0; i < entries.size(); ++i) {
            int v = -1;
            // Every entry must parse and preselect back to its own index, so any change to the
            // entry format or step must keep the parser and the preselection in line.
            ASSERT_TRUE(ParseCustomEntry(entries[i], v)) << entries[i];
            EXPECT_EQ(CustomEditorPreselection(n, v), static_cast<int>(i)) << entries[i];
        }
    }
}

TEST(CustomEditor, ParseEntry) {
    struct Case {
        const char* text;
        bool ok;
        int value;
    };
    // Accepted text is optional leading spaces, decimal digits and at most one unit (%, Deg or
    // RPM, which may follow a space); plain "42" has no unit. Signs, decimals, hex, text after the
    // unit, and 9999999999, which does not fit in 32 bits, are all rejected.
    const Case cases[] = {
        {"55%", true, 55},
        {" 7%", true, 7},
        {"20Deg", true, 20},
        {"7000RPM", true, 7000},
        {"42", true, 42},
        {"7000 RPM", true, 7000},
        {"", false, 0},
        {"%", false, 0},
        {"RPM", false, 0},
        {"-5%", false, 0},
        {"+5%", false, 0},
        {"7%0", false, 0},
        {"5%%", false, 0},
        {"1.5Deg", false, 0},
        {"abc", false, 0},
        {"0x10", false, 0},
        {"9999999999RPM", false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("'") + c.text + "'");
        int v = -1;
        EXPECT_EQ(ParseCustomEntry(c.text, v), c.ok);
        // On failure the output is left as it was, so the -1 set before the call must survive.
        EXPECT_EQ(v, c.ok ? c.value : -1);
    }
}

}  // namespace
}  // namespace komba
