/*
 * Tests three free functions from TeamData, each against a table of cases, and tags every failure
 * with the quoted input. DriverIndex turns a driver name into an index. DecimalValue reads the
 * leading decimal number of a text and clamps it to the int range. DecimalCode reads the same
 * number but gives nothing where DecimalValue would clamp.
 */
#include "teamsettings/TeamData.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <utility>

namespace komba {
namespace {

// Only the exact whole names Vesk, Dura, Olen and tavrik map to 0 to 3. A change of case, a
// trailing blank, a prefix or an inserted quote falls back to 0, the same index as Vesk.
TEST(DriverIndex, WholeNameExactCase) {
    const struct {
        const char* name;
        int index;
    } cases[] = {{"Vesk", 0}, {"Dura", 1},  {"Olen", 2}, {"tavrik", 3}, {"Tavrik", 0},
                 {"", 0},     {"Dura ", 0}, {"olen", 0}, {"tav", 0},    {"O'len", 0}};
    for (const auto& c : cases) EXPECT_EQ(DriverIndex(c.name), c.index) << '"' << c.name << '"';
}

// Leading whitespace is skipped and one sign is read, then digits until the first non-digit. Text
// with no digits gives 0. Past the int range the result clamps: "2147483648" gives INT_MAX.
TEST(DecimalValue, LeadingNumberOfAText) {
    const struct {
        const char* text;
        int value;
    } cases[] = {{"12", 12},
                 {"0012", 12},
                 {"  7x", 7},
                 {"\t\n5", 5},
                 {"+4", 4},
                 {"-3", -3},
                 {"12abc", 12},
                 {"1e3", 1},
                 {"abc", 0},
                 {"", 0},
                 {"- 5", 0},
                 {"+-5", 0},
                 {"2147483647", INT_MAX},
                 {"-2147483648", INT_MIN},
                 {"2147483648", INT_MAX},
                 {"99999999999999999999999", INT_MAX},
                 {"-99999999999", INT_MIN}};
    for (const auto& c : cases) EXPECT_EQ(DecimalValue(c.text), c.value) << '"' << c.text << '"';
}

// A code is its decimal value, or nothing where that value would saturate.
TEST(TeamDataTest, CodeOutsideTheIntRangeHasNoValue) {
    // The cut is exact: "2147483647" still has a value, one more has none. Leading zeros do not
    // count toward overflow, so the long zero-padded "42" still gives 42, and empty text gives 0
    // rather than nothing.
    const std::pair<const char*, std::optional<int>> cases[] = {
        {"12", 12},
        {"12abc", 12},
        {"", 0},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"21474836470", std::nullopt},
        {"-21474836480", std::nullopt},
        {"12345678901234567890123", std::nullopt},
        {"000000000000000000000042", 42},
    };
    for (const auto& [text, code] : cases) EXPECT_EQ(DecimalCode(text), code) << '"' << text << '"';
}

}  // namespace
}  // namespace komba
