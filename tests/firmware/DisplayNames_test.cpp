/*
 * Checks the naming functions declared with FirmwareChooser. ListedImageName decides whether a
 * file is listed for a letter, family and internal mode, and which name it shows.
 * ImageDisplayName, ImageBaseName and CardDisplayName build names without that filter. The cases
 * are grouped by family: 13 adds a Solvanta model suffix, 1 lists a narrower set named for
 * KOMBA-4, and the other families show the base name with no suffix.
 */
#include <gtest/gtest.h>

#include "firmware/FirmwareChooser.h"

namespace komba {
namespace {

struct NameCase {
    const char* file;
    char letter;
    int family;
    bool internalMode;
    const char* expected;  // nullptr: not listed
};

// Failure output names each case by its file name.
void PrintTo(const NameCase& c, std::ostream* os) { *os << c.file; }

class ListedImageNames : public ::testing::TestWithParam<NameCase> {};

TEST_P(ListedImageNames, NameOrLeftOut) {
    const NameCase& c = GetParam();
    // The name is seeded so that the failure message for an unlisted file shows whether
    // ListedImageName still wrote a name.
    std::string name = "unchanged";
    bool listed = ListedImageName(c.file, c.letter, c.family, c.internalMode, name);
    if (c.expected == nullptr) {
        EXPECT_FALSE(listed) << name;
    } else {
        EXPECT_TRUE(listed);
        EXPECT_EQ(name, c.expected);
    }
}

// In family 13 a letter other than '\0' supplies the suffix. With '\0' the suffix comes from a
// marker such as "p-" or "r-" in the name, and "sto0 V9.spg", which has neither, gets no suffix.
// In the last case, "pmod0.spg" has no version, which leaves two spaces before the suffix.
INSTANTIATE_TEST_SUITE_P(
    Solvanta, ListedImageNames,
    ::testing::Values(
        NameCase{"p-drift V30.spg", '\0', 13, false, "Drift V30 - for Solvanta Pro"},
        NameCase{"sV30.spg", 's', 13, false, "V30 - for Solvanta S"},
        NameCase{"rrock V2.spg", 'r', 13, false, "Rock Crawler V2 - for Solvanta R"},
        NameCase{"pmod2 V31.spg", 'p', 13, false, "Modify2 V31 - for Solvanta Pro"},
        NameCase{"0sto1 V5.spg", '0', 13, false, "Stock1 V5 - for Solvanta 035A"},
        NameCase{"s-r-V1.spg", '\0', 13, false, "V1 - for Solvanta S"},
        NameCase{"x r-EV8.spg", '\0', 13, false, "EV8 V8 - for Solvanta R"},
        NameCase{"sto0 V9.spg", '\0', 13, false, "Stock0 V9"},
        // "scr-" holds the "r-" marker.
        NameCase{"scr-V10.spg", '\0', 13, true, "Vizov Uvor Race V10 - for Solvanta R"},
        // The first word of the profile list wins, not the first in the name.
        NameCase{"rock-mod1 V1.spg", '\0', 13, false, "Modify1 V1"},
        NameCase{"pmod0.spg", 'p', 13, false, "Modify0  - for Solvanta Pro"}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Family 1 lists only some versions and letters, for example "p-V30" but not "p-V28". "0V30.spg"
// is listed in internal mode and left out otherwise, so the mode changes the result for the same
// file.
INSTANTIATE_TEST_SUITE_P(
    Zelvaron, ListedImageNames,
    ::testing::Values(NameCase{"p-V30.spg", 'p', 1, false, "V30 - for KOMBA-4"},
                      NameCase{"p-V30.spg", '\0', 1, false, "V30 - for KOMBA-4"},
                      NameCase{"pPro V31.spg", 'p', 1, false, "Pro V31 - for KOMBA-4"},
                      NameCase{"p-V28.spg", 'p', 1, false, nullptr},
                      NameCase{"pdrift V54.spg", 'p', 1, true, nullptr},
                      NameCase{"p-V10.spg", '\0', 1, false, nullptr},
                      NameCase{"0V30.spg", '0', 1, true, "V30 - for KOMBA-4 035A"},
                      NameCase{"0V30.spg", '0', 1, false, nullptr},
                      NameCase{"sV30.spg", 's', 1, true, nullptr},
                      NameCase{"V30.spg", '\0', 1, false, nullptr}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// Families 7 and 0 drop the model suffix but keep the expanded base name, including the race
// image's long name in internal mode.
INSTANTIATE_TEST_SUITE_P(OtherFamily, ListedImageNames,
                         ::testing::Values(NameCase{"p-drift V30.spg", 'p', 7, false,
                                                    "Drift V30"},
                                           NameCase{"sV28.spg", 's', 0, false, "V28"},
                                           NameCase{"scr-V10.spg", '\0', 0, true,
                                                    "Vizov Uvor Race V10"}),
                         [](const auto& info) { return "Case" + std::to_string(info.index); });

// ImageDisplayName follows the family 13 naming, and ImageBaseName gives the same name without the
// suffix.
TEST(ImageDisplayName, NamesAsTheSolvantaLine) {
    EXPECT_EQ(ImageDisplayName("p-drift V30.spg", '\0'), "Drift V30 - for Solvanta Pro");
    EXPECT_EQ(ImageDisplayName("rV28.spg", 'r'), "V28 - for Solvanta R");
    EXPECT_EQ(ImageBaseName("p-drift V30.spg"), "Drift V30");
}

TEST(CardDisplayName, ByKindAndVersion) {
    EXPECT_EQ(CardDisplayName("LED-KOMBA V12.pgd", "LED"), "Vizuz EZE Dareziv Ivav V12");
    EXPECT_EQ(CardDisplayName("KOMBA_LCD_V3.1.pgd", "LCD"), "Varez UVU Duzevoz Evaz V3.1");
    // With no version in the file name, the card name ends in a trailing space after the kind's
    // long name.
    EXPECT_EQ(CardDisplayName("LED-KOMBA.pgd", "LED"), "Vizuz EZE Dareziv Ivav ");
}

}  // namespace
}  // namespace komba
