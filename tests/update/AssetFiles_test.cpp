// Firmware files from the server as files of the asset folder.
#include "update/AssetFiles.h"

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <string>
#include <vector>

#include "tests/support/EscsimProcess.h"
#include "tests/update/UpdateFixture.h"

namespace komba::test {
namespace {

// Names come in readdir order, which is unspecified, so callers sort them or expect a single
// entry. A folder that cannot be opened gives an empty list.
std::vector<std::string> Entries(const std::string& folder) {
    std::vector<std::string> names;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (const dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != "..") names.push_back(name);
        }
        ::closedir(d);
    }
    return names;
}

// Plain names, names with blanks and names with inner dots are accepted. Rejected are empty and
// dot-only names, a leading dot, any "..", a slash, a backslash, a colon, and control characters
// including tab, newline, DEL and NUL.
TEST(AssetFilesTest, SafeNames) {
    const std::pair<std::string, bool> cases[] = {
        {"ZR-120A_v2.3.spg", true},
        {"name with blanks.spg", true},
        {"a.b.spg", true},
        {"", false},
        {".", false},
        {"..", false},
        {".hidden.spg", false},
        {"../up.spg", false},
        {"a/../b.spg", false},
        {"a..spg", false},
        {"sub/file.spg", false},
        {"/etc/passwd", false},
        {"sub\\file.spg", false},
        {"C:file.spg", false},
        {std::string("nul\0.spg", 8), false},
        {"tab\t.spg", false},
        {"del\x7f.spg", false},
        {"line\n.spg", false},
    };
    // The NUL case is built with an explicit length, so the NUL stays inside the name.
    for (const auto& [name, safe] : cases) {
        EXPECT_EQ(IsSafeAssetFileName(name), safe) << "'" << name << "'";
    }
}

// * and ? match case-sensitively, and ? takes exactly one character. A link without its target
// still counts as found, so matching is on the folder entry. A missing folder finds nothing.
TEST(AssetFilesTest, FileSearchWithWildcards) {
    TempDir dir;
    const std::string folder = dir.path() + "/";
    PutFile(folder + "ZR-120A.spg", "x");
    ASSERT_EQ(::symlink("/nonexistent/target", (folder + "dangling.spg").c_str()), 0);
    const std::pair<const char*, bool> cases[] = {
        {"ZR-120A.spg", true}, {"zr-120a.spg", false}, {"ZR-120A.sp", false},  {"*.spg", true},
        {"ZR-???A.spg", true}, {"ZR-??A.spg", false},  {"*120*", true},        {"*.pgd", false},
        {"Z*A.s*g", true},     {"dangling.spg", true}, {"missing.spg", false}, {"*", true},
    };
    for (const auto& [name, found] : cases) {
        EXPECT_EQ(AssetFileFound(folder, name), found) << name;
    }
    EXPECT_FALSE(AssetFileFound(dir.File("missing") + "/", "*"));
}

TEST(AssetFilesTest, WriteRenamesACompleteFileIntoPlace) {
    TempDir dir;
    const std::string folder = dir.path() + "/";
    // 70000 bytes of a repeating byte pattern, including NULs, check that the content goes through
    // unchanged.
    std::string content(70000, '\0');
    for (size_t i = 0; i < content.size(); ++i) content[i] = static_cast<char>(i * 31);
    ASSERT_TRUE(WriteAssetFile(folder, "fw.spg", content));
    EXPECT_EQ(FileText(folder + "fw.spg"), content);
    // Only the final name remains, so no temporary file is left after the rename. An empty content
    // still creates the file.
    EXPECT_EQ(Entries(folder), (std::vector<std::string>{"fw.spg"}));
    ASSERT_TRUE(WriteAssetFile(folder, "empty.spg", ""));
    EXPECT_TRUE(Exists(folder + "empty.spg"));
    EXPECT_EQ(FileText(folder + "empty.spg"), "");
}

TEST(AssetFilesTest, AWriteThatBreaksOffLeavesNoFile) {
    TempDir dir;
    const std::string folder = dir.path() + "/";
    // A file size limit makes the write stop part way, as a full disk would.
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    // SIGXFSZ is ignored so that hitting the limit fails the write instead of ending the process.
    // The limit and the handler are restored before any expectation is checked.
    auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit small = saved;
    small.rlim_cur = 4096;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = WriteAssetFile(folder, "fw.spg", std::string(20000, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_TRUE(Entries(folder).empty());
}

TEST(AssetFilesTest, AWriteDoesNotFollowALinkAtTheTemporaryName) {
    TempDir dir;
    const std::string folder = dir.path() + "/";
    PutFile(dir.File("victim"), "keep");
    // The temporary name is a dot, then the file name, then ".part". A link planted there must
    // make the write fail without touching the link's target.
    ASSERT_EQ(::symlink(dir.File("victim").c_str(), (folder + ".fw.spg.part").c_str()), 0);
    EXPECT_FALSE(WriteAssetFile(folder, "fw.spg", "payload"));
    EXPECT_EQ(FileText(dir.File("victim")), "keep");
    EXPECT_FALSE(Exists(folder + "fw.spg"));
}

// A write killed between creating its temporary file and renaming it leaves
// the file behind; only such files are cleared, links without their targets.
TEST(AssetFilesTest, StaleTemporariesAreRemovedAndNothingElse) {
    // Only dot-prefixed names ending in ".part" with text between are removed, and only files or
    // links; a link is removed and its target is kept. A directory of that form stays, as do
    // ".part", "..part", "keep.part" and ".hidden". The removed names come back unordered, hence
    // the sort, and a missing folder gives none.
    TempDir dir;
    const std::string folder = dir.File("assets") + "/";
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    PutFile(dir.File("victim"), "keep");
    for (const char* name : {".fw.spg.part", ".db.sqlite-journal.part", "fw.spg", "keep.part",
                             ".hidden", ".part", "..part"}) {
        PutFile(folder + name, "x");
    }
    ASSERT_EQ(::symlink(dir.File("victim").c_str(), (folder + ".link.spg.part").c_str()), 0);
    ASSERT_EQ(::mkdir((folder + ".folder.spg.part").c_str(), 0700), 0);

    std::vector<std::string> removed = RemoveStaleAssetTemporaries(folder);
    std::sort(removed.begin(), removed.end());
    EXPECT_EQ(removed, (std::vector<std::string>{".db.sqlite-journal.part", ".fw.spg.part",
                                                 ".link.spg.part"}));
    std::vector<std::string> left = Entries(folder);
    std::sort(left.begin(), left.end());
    EXPECT_EQ(left, (std::vector<std::string>{"..part", ".folder.spg.part", ".hidden", ".part",
                                              "fw.spg", "keep.part"}));
    EXPECT_EQ(FileText(dir.File("victim")), "keep");
    EXPECT_TRUE(RemoveStaleAssetTemporaries(dir.File("missing") + "/").empty());
}

}  // namespace
}  // namespace komba::test
