/*
 * Drives FirmwareChooser through FakeFolder and TwoFolders to check bundle expansion,
 * preselection, card lists, choosing, cancelling, and merging an asset folder with a shipped one.
 * A bundle file is read once with kBundleTextLimit and split into seven slots. In the list it is
 * replaced by six slot names at its own position, and BundleIndex is one past the entries before
 * it. Ok and Cancel both empty the file list, and Cancel also drops the choice.
 */
#include <gtest/gtest.h>

#include <map>

#include "firmware/FirmwareChooser.h"
#include "tests/firmware/FakeFolder.h"
#include "tests/firmware/ImageTextBuilder.h"

namespace komba {
namespace {

// Only six slots get a list entry, so the expected names are the first six of kBundleSlotNames.
const std::vector<std::string> kSlotNames(kBundleSlotNames, kBundleSlotNames + 6);

// The first vector is taken by value, so it can be appended to and returned without changing the
// caller's copy.
std::vector<std::string> Concat(std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

// A bundle of seven images, slot k with k + 1 blocks.
std::string SevenImageBundle() {
    std::string bundle;
    for (int k = 0; k < kBundleSlots; ++k) {
        // Each image is closed by 'G', so all seven segments are complete and SplitBundle keeps
        // every one.
        bundle += test::MakeImageText(test::MakeBlocksBody(k + 1, 3), uint8_t(k),
                                      test::kTestTrailer) + "G";
    }
    return bundle;
}

// The helper fixes family 13 and product id 0, so the listing depends only on the model and the
// internal flag.
FirmwareChooser ForModel(test::FakeFolder& folder, const std::string& model, bool internal = false) {
    FirmwareChooser chooser = folder.Chooser();
    chooser.SetSource("*.spg", "/a/");
    chooser.SetModel(model);
    chooser.SetFamily(13);
    chooser.SetInternalMode(internal, 0);
    return chooser;
}

TEST(ChooserBundle, MetThirdGetsIndexThreeAndSlotsFollowEarlierEntries) {
    test::FakeFolder folder;
    folder.files = {"sV30.spg", "s-mod0 V31.spg", "sdata.spg", "sV40.spg"};
    std::string bundle = SevenImageBundle();
    folder.texts["/a/sdata.spg"] = bundle;
    FirmwareChooser chooser = ForModel(folder, "Solvanta-S");
    std::string message;
    ASSERT_TRUE(chooser.Open(message));

    // Two listed entries precede the bundle, so BundleIndex is 3, and "sV40.spg" follows the six
    // slot names.
    EXPECT_EQ(chooser.BundleIndex(), 3);
    EXPECT_EQ(chooser.FileNames(),
              Concat(Concat({"sV30.spg", "s-mod0 V31.spg"}, kSlotNames), {"sV40.spg"}));
    EXPECT_EQ(chooser.DisplayNames(),
              Concat(Concat({"V30 - for Solvanta S", "Modify0 V31 - for Solvanta S"}, kSlotNames),
                     {"V40 - for Solvanta S"}));
    // Only the bundle is read, exactly once, with kBundleTextLimit as the limit; plain images are
    // never read.
    ASSERT_EQ(folder.reads.size(), 1u);
    EXPECT_EQ(folder.reads[0].first, "/a/sdata.spg");
    EXPECT_EQ(folder.reads[0].second, kBundleTextLimit);
    auto parts = SplitBundle(bundle);
    for (int k = 0; k < kBundleSlots; ++k) EXPECT_EQ(chooser.Slot(k), *parts[k]) << k;
    // Slot numbers outside 0..6 give an empty string.
    EXPECT_EQ(chooser.Slot(7), "");
    EXPECT_EQ(chooser.Slot(-1), "");
}

TEST(ChooserBundle, SlotFallbackFindsTheChosenSlotAfterAnUnlistedFile) {
    test::FakeFolder folder;
    // The race image is accepted for an S model but not listed outside internal mode.
    folder.files = {"sV30.spg", "scr V9.spg", "sdata.spg"};
    folder.texts["/a/sdata.spg"] = SevenImageBundle();
    FirmwareChooser chooser = ForModel(folder, "Solvanta-S");
    std::string message;
    ASSERT_TRUE(chooser.Open(message));
    ASSERT_EQ(chooser.FileNames().size(), 7u);
    for (int k = 0; k < 6; ++k) {
        chooser.Select(1 + k);
        EXPECT_EQ(chooser.ChosenFile(), kBundleSlotNames[k]);
        // ChosenIndex minus (BundleIndex - 1) recovers the slot number. The race file takes no
        // entry, so one entry precedes the bundle and Select(1) gives slot 0.
        EXPECT_EQ(chooser.ChosenIndex() - (chooser.BundleIndex() - 1), k);
    }
}

TEST(ChooserBundle, UnreadableBundleEmptiesEarlierSlots) {
    test::FakeFolder folder;
    folder.files = {"rdata.spg"};
    folder.texts["/a/rdata.spg"] = SevenImageBundle();
    FirmwareChooser chooser = ForModel(folder, "Solvanta-R");
    std::string message;
    ASSERT_TRUE(chooser.Open(message));
    ASSERT_FALSE(chooser.Slot(0).empty());

    // A text one byte over kBundleTextLimit makes FakeFolder's read fail. The reopened list must
    // still show the six slot names, but every slot filled by the first Open must be emptied, and
    // one trace must name the file.
    folder.texts["/a/rdata.spg"] = std::string(kBundleTextLimit + 1, 'G');
    ASSERT_TRUE(chooser.Open(message));
    EXPECT_EQ(chooser.FileNames(), kSlotNames);
    for (int k = 0; k < kBundleSlots; ++k) EXPECT_EQ(chooser.Slot(k), "") << k;
    ASSERT_EQ(chooser.Traces().size(), 1u);
    EXPECT_NE(chooser.Traces()[0].find("rdata.spg"), std::string::npos);
}

TEST(ChooserBundle, NotABundleForAnEmptyModel) {
    test::FakeFolder folder;
    folder.files = {"sdata V5.spg"};
    FirmwareChooser chooser = ForModel(folder, "", true);
    std::string message;
    ASSERT_TRUE(chooser.Open(message));
    EXPECT_EQ(chooser.FileNames(), std::vector<std::string>{"sdata V5.spg"});
    // For an empty model in internal mode, "sdata V5.spg" is a plain entry: BundleIndex stays 0
    // and nothing is read.
    EXPECT_EQ(chooser.BundleIndex(), 0);
    EXPECT_TRUE(folder.reads.empty());
    // A bundle name handed back stands for the bundle's first image.
    EXPECT_EQ(chooser.ChosenFile(), "(drift)V28.spg");
}

struct PreselectCase {
    const char* name;
    std::vector<std::string> files;
    std::string preselected;
    int initialIndex;
    std::string chosen;
};

void PrintTo(const PreselectCase& c, std::ostream* os) { *os << c.name; }

class ChooserPreselection : public ::testing::TestWithParam<PreselectCase> {};

TEST_P(ChooserPreselection, OpensOnThePreselectedFileAndOkReturnsIt) {
    const PreselectCase& c = GetParam();
    test::FakeFolder folder;
    folder.files = c.files;
    FirmwareChooser chooser = ForModel(folder, "Solvanta-S");
    chooser.SetPreselectedFile(c.preselected);
    std::string message;
    ASSERT_TRUE(chooser.Open(message));
    // Both indices start on the preselected file's position in the list, and Ok then hands that
    // file back and empties the list.
    EXPECT_EQ(chooser.InitialIndex(), c.initialIndex);
    EXPECT_EQ(chooser.ChosenIndex(), c.initialIndex);
    EXPECT_TRUE(chooser.Ok(message));
    EXPECT_EQ(message, "");
    EXPECT_EQ(chooser.ChosenFile(), c.chosen);
    EXPECT_TRUE(chooser.FileNames().empty());
}

// "rB" is not listed for an S model, so "sD" is at position 3. The race image takes no entry
// either. A bundle first puts six slot names ahead, moving "sB" to position 6. A preselection that
// is absent from the list falls back to entry 0.
INSTANTIATE_TEST_SUITE_P(
    Cases, ChooserPreselection,
    ::testing::Values(
        PreselectCase{"FourthEntry",
                      {"sA V1.spg", "rB V1.spg", "sB V2.spg", "sC V3.spg", "sD V4.spg", "sE V5.spg"},
                      "sD V4.spg", 3, "sD V4.spg"},
        PreselectCase{"AfterUnlistedRaceImage", {"sA V1.spg", "scr V2.spg", "sB V3.spg"},
                      "sB V3.spg", 1, "sB V3.spg"},
        PreselectCase{"AfterBundle", {"sdata.spg", "sB V3.spg"}, "sB V3.spg", 6, "sB V3.spg"},
        PreselectCase{"NotListed", {"sA V1.spg", "sB V3.spg"}, "rA V1.spg", 0, "sA V1.spg"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(ChooserCards, OnlyFilesOfTheCardKindWithKomba) {
    struct {
        std::string kind;
        bool internal;
        uint8_t productId;
        std::vector<std::string> files, names;
    } cases[] = {
        {"LED", false, 0, {"LED-KOMBA V12.pgd", "KOMBA-LED V15.pgd"},
         {"Vizuz EZE Dareziv Ivav V12", "Vizuz EZE Dareziv Ivav V15"}},
        // An ESC seen before the card must not turn the card list into an ESC list.
        {"LCD", true, 0xD7, {"LCD-KOMBA V13.pgd"}, {"Varez UVU Duzevoz Evaz V13"}},
        {"", false, 0, {}, {}},
    };
    // Only files of the set kind that also contain KOMBA are listed, in either order. "LED
    // V14.pgd" and "sV1.pgd" are left out, and an empty kind lists nothing, so Open fails. Each
    // listed card leaves one trace holding its display name and file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        test::FakeFolder folder;
        folder.files = {"LED-KOMBA V12.pgd", "LCD-KOMBA V13.pgd", "LED V14.pgd",
                        "KOMBA-LED V15.pgd", "sV1.pgd"};
        FirmwareChooser chooser = folder.Chooser();
        chooser.SetSource("*.pgd", "/a/");
        chooser.SetModel("pgd");
        chooser.SetCardKind(c.kind);
        chooser.SetInternalMode(c.internal, c.productId);
        std::string message;
        EXPECT_EQ(chooser.Open(message), !c.files.empty());
        EXPECT_EQ(chooser.FileNames(), c.files);
        EXPECT_EQ(chooser.DisplayNames(), c.names);
        ASSERT_EQ(chooser.Traces().size(), c.files.size());
        for (size_t k = 0; k < c.files.size(); ++k) {
            EXPECT_EQ(chooser.Traces()[k],
                      "\ncheck card name " + c.names[k] + " " + c.files[k] + "\n");
        }
    }
}

TEST(ChooserChoice, OkWithoutChoiceKeepsTheDialogOpen) {
    test::FakeFolder folder;
    folder.files = {"sA V1.spg", "sB V2.spg"};
    FirmwareChooser chooser = ForModel(folder, "Solvanta-S");
    std::string message;
    ASSERT_TRUE(chooser.Open(message));
    chooser.Select(-1);
    // Unlike a successful Ok, an Ok with nothing chosen returns false with a prompt and keeps the
    // list.
    EXPECT_FALSE(chooser.Ok(message));
    EXPECT_EQ(message, "Please select a firmware to Update");
    EXPECT_EQ(chooser.FileNames().size(), 2u);

    chooser.Select(5);  // outside the list: nothing chosen
    EXPECT_EQ(chooser.ChosenIndex(), -1);
    EXPECT_FALSE(chooser.Ok(message));

    chooser.Select(1);
    EXPECT_EQ(chooser.ChosenIndex(), 1);
    EXPECT_TRUE(chooser.Ok(message));
    EXPECT_EQ(chooser.ChosenFile(), "sB V2.spg");
}

TEST(ChooserChoice, CancelForgetsTheChoice) {
    test::FakeFolder folder;
    folder.files = {"sA V1.spg", "sB V2.spg"};
    FirmwareChooser chooser = ForModel(folder, "Solvanta-S");
    std::string message;
    ASSERT_TRUE(chooser.Open(message));
    chooser.Select(1);
    // Cancel leaves no choice behind and empties the list, even after a valid Select.
    chooser.Cancel();
    EXPECT_EQ(chooser.ChosenFile(), "");
    EXPECT_EQ(chooser.ChosenIndex(), -1);
    EXPECT_TRUE(chooser.FileNames().empty());
}

TEST(ChooserChoice, FirstAcceptedButUnlistedFileIsNotChosenWhenNothingFits) {
    test::FakeFolder folder;
    folder.files = {"scr V2.spg"};
    FirmwareChooser chooser = ForModel(folder, "Solvanta-S");
    std::string message;
    // The race image is accepted for an S model but not listed, so Open fails and the image does
    // not become the fallback choice.
    EXPECT_FALSE(chooser.Open(message));
    EXPECT_EQ(message, "No Related File");
    EXPECT_EQ(chooser.ChosenFile(), "");
}

}  // namespace
}  // namespace komba

namespace komba {
namespace {

// The chooser over two folders: the asset folder ("/own/") and an installed
// program's shipped one ("/shipped/"), each with its own listing and texts.
struct TwoFolders {
    std::map<std::string, std::vector<std::string>> files;  // by folder
    std::map<std::string, std::string> texts;               // by full path
    std::vector<std::string> reads;

    FirmwareChooser Chooser() {
        // The listing ignores the pattern and the reader ignores the limit, so these tests follow
        // only which folder is used for each file.
        FirmwareChooser chooser(
            [this](const std::string& folder, const std::string&) { return files[folder]; },
            [this](const std::string& path, size_t, std::string& text) {
                reads.push_back(path);
                auto it = texts.find(path);
                if (it == texts.end()) return false;
                text = it->second;
                return true;
            });
        chooser.SetSource("*.spg", "/own/");
        // The shipped folder is merged after the asset folder when Open lists files.
        chooser.SetShippedFolder("/shipped/");
        chooser.SetModel("Solvanta-S");
        chooser.SetFamily(13);
        return chooser;
    }
};

TEST(ChooserShippedFolder, ListsTheAssetFolderFirstThenTheShippedFilesItLacks) {
    struct Case {
        const char* name;
        std::vector<std::string> own, shipped, listed;
        const char* message;  // when Open closes at once
    };
    const std::vector<Case> cases = {
        {"only the asset folder", {"sV30.spg"}, {}, {"sV30.spg"}, ""},
        {"only the shipped folder", {}, {"sV30.spg", "sV40.spg"}, {"sV30.spg", "sV40.spg"}, ""},
        {"both, the asset folder's first",
         {"sV40.spg"},
         {"sV30.spg"},
         {"sV40.spg", "sV30.spg"},
         ""},
        {"a name in both is listed once", {"sV30.spg"}, {"sV30.spg", "sV41.spg"},
         {"sV30.spg", "sV41.spg"}, ""},
        {"neither has a file", {}, {}, {}, "No File Read"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TwoFolders folders;
        folders.files["/own/"] = c.own;
        folders.files["/shipped/"] = c.shipped;
        FirmwareChooser chooser = folders.Chooser();
        std::string message;
        // Open succeeds exactly when the merged list is non-empty. A name present in both folders
        // appears once, at the asset folder's position.
        EXPECT_EQ(chooser.Open(message), c.listed.size() > 0);
        EXPECT_EQ(chooser.FileNames(), c.listed);
        EXPECT_EQ(message, c.message);
    }
}

TEST(ChooserShippedFolder, BundleIsReadFromTheShippedFolderWhenTheAssetFolderLacksIt) {
    TwoFolders folders;
    folders.files["/shipped/"] = {"sdata.spg"};
    const std::string bundle = SevenImageBundle();
    folders.texts["/shipped/sdata.spg"] = bundle;
    FirmwareChooser chooser = folders.Chooser();
    std::string message;
    ASSERT_TRUE(chooser.Open(message)) << message;
    // The asset folder's copy is tried first even though its listing lacks the bundle; only after
    // that read fails is the shipped copy read.
    EXPECT_EQ(folders.reads, (std::vector<std::string>{"/own/sdata.spg", "/shipped/sdata.spg"}));
    EXPECT_EQ(chooser.Slot(0), *SplitBundle(bundle)[0]);
}

TEST(ChooserShippedFolder, WithoutAShippedFolderOnlyTheAssetFolderIsListed) {
    TwoFolders folders;
    folders.files["/own/"] = {"sV30.spg"};
    folders.files["/shipped/"] = {"sV40.spg"};
    FirmwareChooser chooser = folders.Chooser();
    // An empty shipped folder name turns off the second listing, so "sV40.spg" never appears.
    chooser.SetShippedFolder("");
    std::string message;
    ASSERT_TRUE(chooser.Open(message));
    EXPECT_EQ(chooser.FileNames(), std::vector<std::string>{"sV30.spg"});
}

}  // namespace
}  // namespace komba
