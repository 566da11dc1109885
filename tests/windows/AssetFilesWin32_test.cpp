// The asset folder's files on Windows: the system's wildcard search and a
// write that replaces a file of the same name.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/windows/TempFolder.h"
#include "update/AssetFiles.h"

namespace komba {
namespace {

std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void PutFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

TEST(AssetFilesWin32, FileSearchWithWildcards) {
    test::TempFolder dir;
    PutFile(dir.path() + "ZR-120A.spg", "x");
    const std::pair<const char*, bool> cases[] = {
        {"ZR-120A.spg", true}, {"zr-120a.spg", true},  // names compare without case here
        {"ZR-120A.sp", false}, {"*.spg", true},        {"ZR-???A.spg", true},
        {"*120*", true},       {"*.pgd", false},       {"missing.spg", false},
        {"*", true},
    };
    for (const auto& [name, found] : cases) {
        EXPECT_EQ(AssetFileFound(dir.path(), name), found) << name;
    }
    EXPECT_FALSE(AssetFileFound(dir.path() + "missing\\", "*"));
}

TEST(AssetFilesWin32, WriteReplacesAnOlderFileAndLeavesNoTemporary) {
    test::TempFolder dir;
    const std::string content(70000, 'k');
    ASSERT_TRUE(WriteAssetFile(dir.path(), "fw.spg", "old"));
    ASSERT_TRUE(WriteAssetFile(dir.path(), "fw.spg", content));
    EXPECT_EQ(FileText(dir.path() + "fw.spg"), content);
    EXPECT_FALSE(AssetFileFound(dir.path(), ".fw.spg.part"));
    EXPECT_TRUE(WriteAssetFile(dir.path(), "empty.spg", ""));
    EXPECT_EQ(FileText(dir.path() + "empty.spg"), "");
    EXPECT_FALSE(WriteAssetFile(dir.path() + "missing\\", "fw.spg", "x"));
}

// A write killed before its rename leaves its temporary file; the next check
// removes such files and nothing else.
TEST(AssetFilesWin32, StaleTemporariesAreRemovedAndNothingElse) {
    test::TempFolder dir;
    for (const char* name : {".fw.spg.part", "fw.spg", "keep.part", ".hidden", ".part"}) {
        PutFile(dir.path() + name, "x");
    }
    EXPECT_EQ(RemoveStaleAssetTemporaries(dir.path()), std::vector<std::string>{".fw.spg.part"});
    EXPECT_FALSE(AssetFileFound(dir.path(), ".fw.spg.part"));
    for (const char* name : {"fw.spg", "keep.part", ".hidden", ".part"}) {
        EXPECT_TRUE(AssetFileFound(dir.path(), name)) << name;
    }
}

}  // namespace
}  // namespace komba
