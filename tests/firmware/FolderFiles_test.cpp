/*
 * Runs the firmware file helpers against a real temporary folder: ListFolder's pattern matching,
 * ReadTextFile's size limit, and a FirmwareChooser opened on files written there. TempFolder makes
 * a unique directory with mkdtemp and removes it, with everything in it, when the test ends. Each
 * test therefore starts from an empty folder of its own.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "firmware/FirmwareChooser.h"
#include "tests/firmware/ImageTextBuilder.h"

namespace komba {
namespace {

namespace fs = std::filesystem;

class TempFolder {
public:
    TempFolder() {
        std::string name = (fs::temp_directory_path() / "komba-fw-XXXXXX").string();
        // mkdtemp replaces the XXXXXX in place; on failure path_ stays empty, which each test
        // asserts against before writing.
        if (mkdtemp(name.data()) != nullptr) path_ = name + "/";
    }
    ~TempFolder() {
        // The error_code overload keeps remove_all from throwing inside a destructor.
        std::error_code ignored;
        if (!path_.empty()) fs::remove_all(path_, ignored);
    }
    const std::string& path() const { return path_; }
    void Write(const std::string& name, const std::string& text) const {
        // The temporary stream is flushed and closed at the end of this statement, so the file is
        // complete before any later call reads it.
        std::ofstream(path_ + name, std::ios::binary) << text;
    }

private:
    std::string path_;
};

TEST(ListFolder, MatchingRegularFilesOnly) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    folder.Write("sV1.spg", "x");
    folder.Write("rV2.spg", "x");
    folder.Write("LED-KOMBA V1.pgd", "x");
    folder.Write("spg", "x");
    fs::create_directory(folder.path() + "dir.spg");
    fs::create_symlink(folder.path() + "sV1.spg", folder.path() + "link.spg");
    fs::create_symlink(folder.path() + "missing", folder.path() + "dangling.spg");

    // Only regular files match, a symlink counting when it points at one; the directory, the
    // dangling link and the bare "spg" are left out.
    std::vector<std::string> names = ListFolder(folder.path(), "*.spg");
    // The listing's order is not relied on, so it is sorted before comparing.
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"link.spg", "rV2.spg", "sV1.spg"}));
    EXPECT_EQ(ListFolder(folder.path(), "*.pgd"), std::vector<std::string>{"LED-KOMBA V1.pgd"});
    EXPECT_TRUE(ListFolder(folder.path() + "absent/", "*.spg").empty());
}

TEST(ReadTextFile, WholeFileWithinTheLimit) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    folder.Write("ten.spg", "0123456789");
    std::string text = "stale";
    EXPECT_TRUE(ReadTextFile(folder.path() + "ten.spg", 10, text));
    EXPECT_EQ(text, "0123456789");
    // A file longer than the limit fails and leaves the output empty rather than stale or cut
    // short.
    EXPECT_FALSE(ReadTextFile(folder.path() + "ten.spg", 9, text));
    EXPECT_EQ(text, "");
    EXPECT_FALSE(ReadTextFile(folder.path() + "absent.spg", 10, text));
    // A folder path is refused like a missing file.
    EXPECT_FALSE(ReadTextFile(folder.path(), 10, text));
}

TEST(ChooserRealFolder, ListsAndLoadsBundleSlots) {
    TempFolder folder;
    ASSERT_FALSE(folder.path().empty());
    std::string image =
        test::MakeImageText(test::MakeBlocksBody(2, 5), 1, test::kTestTrailer);
    // pdata.spg holds two images, each followed by "G"; they come back as slots 0 and 1, and slot
    // 2, having no third image, is empty.
    folder.Write("pdata.spg", image + "G" + image + "G");
    folder.Write("p-V30.spg", image);
    folder.Write("sV30.spg", image);

    FirmwareChooser chooser;
    chooser.SetSource("*.spg", folder.path());
    chooser.SetModel("Solvanta-P");
    chooser.SetFamily(13);
    std::string message;
    ASSERT_TRUE(chooser.Open(message)) << message;
    EXPECT_EQ(chooser.FileNames().size(), 7u);
    EXPECT_NE(std::find(chooser.DisplayNames().begin(), chooser.DisplayNames().end(),
                        "V30 - for Solvanta Pro"),
              chooser.DisplayNames().end());
    EXPECT_EQ(chooser.Slot(0), image);
    EXPECT_EQ(chooser.Slot(1), image);
    EXPECT_EQ(chooser.Slot(2), "");
}

}  // namespace
}  // namespace komba
