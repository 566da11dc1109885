/*
 * Runs FirmwareChooser::Open over one folder listing under many settings: model, second model,
 * internal mode, product id and family. For each setting it checks the resulting entries, display
 * names, message and initial choice. Every case lists through FakeFolder, so the test also
 * confirms that Open passes the pattern and folder given to SetSource. When the dialog opens, the
 * first entry is chosen. When it does not, the chooser reports a message, holds no choice and
 * clears the card kind.
 */
#include <gtest/gtest.h>

#include "firmware/FirmwareChooser.h"
#include "tests/firmware/FakeFolder.h"

namespace komba {
namespace {

using Entries = std::vector<std::pair<std::string, std::string>>;  // file, display name

// The listing mixes S, R, Pro and '0'-lettered names, two race images, marked names and an "x-"
// name, so each case selects a different subset.
const std::vector<std::string> kFolder = {
    "sV30.spg",      "rV31.spg",       "pdrift V30.spg", "0V32.spg", "scrV20.spg",
    "s-scr V21.spg", "r-mod1 V22.spg", "p-V30.spg",      "x-V1.spg",
};

struct ListingCase {
    const char* name;
    std::string model;
    std::string secondModel;
    bool internalMode;
    uint8_t productId;
    int family;
    std::vector<std::string> files;
    Entries expected;
    std::string message;  // empty when the dialog opens
};

void PrintTo(const ListingCase& c, std::ostream* os) { *os << c.name; }

class Listing : public ::testing::TestWithParam<ListingCase> {};

TEST_P(Listing, EntriesAndMessage) {
    const ListingCase& c = GetParam();
    test::FakeFolder folder;
    folder.files = c.files;
    FirmwareChooser chooser = folder.Chooser();
    chooser.SetSource("*.spg", "/assets/");
    chooser.SetModel(c.model);
    chooser.SetSecondModel(c.secondModel);
    chooser.SetCardKind("LED");
    chooser.SetFamily(c.family);
    chooser.SetInternalMode(c.internalMode, c.productId);
    // The "stale" seed proves that Open overwrites the message in every case, including clearing
    // it when the dialog opens.
    std::string message = "stale";
    bool opened = chooser.Open(message);

    EXPECT_EQ(folder.listedFolder, "/assets/");
    EXPECT_EQ(folder.listedPattern, "*.spg");
    EXPECT_EQ(message, c.message);
    // Open's return value and an empty message must agree in every case.
    EXPECT_EQ(opened, c.message.empty());
    Entries got;
    // Each file is paired with its display name by index. at() throws if DisplayNames is shorter,
    // and the size check below catches a longer one.
    for (size_t k = 0; k < chooser.FileNames().size(); ++k) {
        got.emplace_back(chooser.FileNames()[k], chooser.DisplayNames().at(k));
    }
    EXPECT_EQ(got, c.expected);
    EXPECT_EQ(chooser.DisplayNames().size(), chooser.FileNames().size());
    if (opened) {
        EXPECT_EQ(chooser.ChosenIndex(), 0);
        EXPECT_EQ(chooser.ChosenFile(), c.expected.front().first);
    } else {
        EXPECT_EQ(chooser.ChosenIndex(), -1);
        EXPECT_EQ(chooser.ChosenFile(), "");
        EXPECT_EQ(chooser.CardKind(), "");
    }
}

const Entries kSolvantaS = {{"sV30.spg", "V30 - for Solvanta S"}};
// With internal mode on an S model, both race images are added after the plain S image, in folder
// order.
const Entries kSolvantaSWithRace = {
    {"sV30.spg", "V30 - for Solvanta S"},
    {"scrV20.spg", "Vizov Uvor Race V20 - for Solvanta S"},
    {"s-scr V21.spg", "Vizov Uvor Race V21 - for Solvanta S"},
};
const Entries kSolvantaR = {{"rV31.spg", "V31 - for Solvanta R"},
                            {"r-mod1 V22.spg", "Modify1 V22 - for Solvanta R"}};
const Entries kSolvantaPro = {{"pdrift V30.spg", "Drift V30 - for Solvanta Pro"},
                              {"p-V30.spg", "V30 - for Solvanta Pro"}};
const Entries kKomba4 = {{"pdrift V30.spg", "Drift V30 - for KOMBA-4"},
                         {"p-V30.spg", "V30 - for KOMBA-4"}};
// With an empty model outside internal mode, both race images are left out, and only the "r-" and
// "p-" marked names keep a model suffix.
const Entries kAnyButRace = {
    {"sV30.spg", "V30"},
    {"rV31.spg", "V31"},
    {"pdrift V30.spg", "Drift V30"},
    {"0V32.spg", "V32"},
    {"r-mod1 V22.spg", "Modify1 V22 - for Solvanta R"},
    {"p-V30.spg", "V30 - for Solvanta Pro"},
    {"x-V1.spg", "V1"},
};
// Internal mode with an empty model lists all nine files. "s-scr V21" keeps its S suffix from its
// marker, while "scrV20" has none.
const Entries kEverything = {
    {"sV30.spg", "V30"},
    {"rV31.spg", "V31"},
    {"pdrift V30.spg", "Drift V30"},
    {"0V32.spg", "V32"},
    {"scrV20.spg", "Vizov Uvor Race V20"},
    {"s-scr V21.spg", "Vizov Uvor Race V21 - for Solvanta S"},
    {"r-mod1 V22.spg", "Modify1 V22 - for Solvanta R"},
    {"p-V30.spg", "V30 - for Solvanta Pro"},
    {"x-V1.spg", "V1"},
};
// This message is used when files exist but none fits; an empty folder gives "No File Read"
// instead, as the last case shows.
const std::string kNoRelated = "No Related File";

// The product id picks the list for an unknown model only in internal mode. "Solvanta-035A" takes
// its list from the second model and gets none without one. An empty model in family 13 ignores
// the second model, while in family 1 it narrows the list to "p-V30.spg".
INSTANTIATE_TEST_SUITE_P(
    Rules, Listing,
    ::testing::Values(
        ListingCase{"SModel", "Solvanta-S", "", false, 0xD7, 13, kFolder, kSolvantaS, ""},
        ListingCase{"SModelInternal", "Solvanta-S", "", true, 0, 13, kFolder,
                    kSolvantaSWithRace, ""},
        ListingCase{"RModel", "Solvanta-R", "", false, 0xD8, 13, kFolder, kSolvantaR, ""},
        ListingCase{"RByVariantInternal", "Other-X", "", true, 0xD8, 13, kFolder, kSolvantaR,
                    ""},
        ListingCase{"VariantIgnoredOutsideInternal", "Other-X", "", false, 0xD8, 13, kFolder, {},
                    kNoRelated},
        ListingCase{"ProModel", "Solvanta-P", "", false, 0xDA, 13, kFolder, kSolvantaPro, ""},
        ListingCase{"ZelvaronPro", "Zelvaron-P", "", false, 0x1A, 1, kFolder, kKomba4, ""},
        ListingCase{"ProByVariantInternal", "Other-X", "", true, 0x1A, 1, kFolder, kKomba4, ""},
        ListingCase{"BlankEscAsS", "Solvanta-035A", "Solvanta-S", false, 0, 13, kFolder,
                    kSolvantaSWithRace, ""},
        ListingCase{"BlankEscAsR", "Solvanta-035A", "Solvanta-R", false, 0, 13, kFolder,
                    kSolvantaR, ""},
        ListingCase{"BlankEscAsZelvaron", "Solvanta-035A", "Zelvaron-P", false, 0, 1, kFolder,
                    kKomba4, ""},
        ListingCase{"BlankEscWithoutSecondModel", "Solvanta-035A", "", false, 0, 13, kFolder, {},
                    kNoRelated},
        ListingCase{"EmptyModel", "", "Solvanta-R", false, 0xD8, 13, kFolder, kAnyButRace, ""},
        ListingCase{"EmptyModelInternal", "", "", true, 0xD7, 13, kFolder, kEverything, ""},
        ListingCase{"EmptyModelZelvaron", "", "Zelvaron-P", false, 0, 1, kFolder,
                    {{"p-V30.spg", "V30 - for KOMBA-4"}}, ""},
        ListingCase{"RaceInternal", "", "", true, 0, 0, {"scr-V10.spg"},
                    {{"scr-V10.spg", "Vizov Uvor Race V10"}}, ""},
        ListingCase{"RaceOutsideInternal", "", "", false, 0, 0, {"scr-V10.spg"}, {},
                    kNoRelated},
        ListingCase{"CardsWithoutCardFiles", "pgd", "", false, 0, 13, kFolder, {}, kNoRelated},
        ListingCase{"OtherModel", "Vizov Uvor", "", false, 0xD9, 13, kFolder, {}, kNoRelated},
        ListingCase{"OnlySFilesForR", "Solvanta-R", "", false, 0xD8, 13,
                    {"sV30.spg", "s-mod0 V2.spg"}, {}, kNoRelated},
        ListingCase{"EmptyFolder", "Solvanta-S", "", false, 0xD7, 13, {}, {}, "No File Read"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace komba
