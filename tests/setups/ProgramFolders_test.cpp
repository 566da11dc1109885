/*
 * Checks how the program's folders are found from the executable's folder and a user data folder,
 * and how the shipped database is copied into that user folder. Each test builds real folders
 * under a fresh StoreFolder root and calls FindProgramFolders. It then checks the installed flag
 * and the shared, assets and shippedAssets paths. SeedUserAssets only ever receives a
 * ProgramFolders that FindProgramFolders returned, so seeding is tested against found layouts
 * rather than hand-made ones.
 */
#include "setups/ProgramFolders.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/setups/StoreFolder.h"

namespace komba {
namespace {

namespace fs = std::filesystem;

// Creates any missing parent folders first, so a test can place a file deep in a layout that does
// not exist yet; the contents are written in binary mode, byte for byte.
void MakeFile(const std::string& path, const std::string& content) {
    fs::create_directories(fs::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << content;
}

// Reads the whole file in binary mode; a missing file gives an empty string rather than a failure.
std::string Content(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The layouts a program can find itself in, relative to a fresh root folder:
// the folders that exist, where the executable is, and what must be found.
TEST(ProgramFolders, FindsThePortableOrTheInstalledLayout) {
    // One layout: the folders to create, the program folder handed to FindProgramFolders, and the
    // results expected from it.
    struct Case {
        const char* name;
        std::vector<const char*> folders;
        const char* program;
        bool installed;
        const char* shared;  // relative to the root; "" means the root itself
        const char* assets;  // "USER" means the user's data folder
    };
    const std::vector<Case> cases = {
        {"build tree", {"build/assets"}, "build", false, "build/", "build/assets/"},
        {"installed prefix", {"usr/bin", "usr/share/komba/assets"}, "usr/bin", true,
         "usr/share/komba/", "USER"},
        {"trailing separator on the program folder", {"usr/bin", "usr/share/komba"}, "usr/bin/",
         true, "usr/share/komba/", "USER"},
        {"assets beside the program win over share/", {"p/bin/assets", "p/share/komba"},
         "p/bin", false, "p/bin/", "p/bin/assets/"},
        {"neither: the portable rule, as before", {"lone"}, "lone", false, "lone/",
         "lone/assets/"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own root, so folders made for one layout can never make another
        // layout look installed.
        test::StoreFolder root;
        ASSERT_FALSE(root.path().empty());
        for (const char* f : c.folders) fs::create_directories(root.File(f));
        // The user folder is only a path here and is not created; the installed cases expect
        // assets to resolve to it with a trailing slash.
        const std::string user = root.File("home/data/komba");
        const ProgramFolders found = FindProgramFolders(root.File(c.program), user);
        EXPECT_EQ(found.installed, c.installed);
        EXPECT_EQ(fs::path(found.shared), fs::path(root.File(c.shared)));
        // The "USER" marker stands for the user folder plus "/", because the found assets path
        // carries a trailing separator.
        const std::string assets =
            std::string(c.assets) == "USER" ? user + "/" : root.File(c.assets);
        EXPECT_EQ(fs::path(found.assets), fs::path(assets));
        // Only an installed layout has a shipped assets folder, namely the shared folder plus
        // "assets/"; a portable layout leaves it empty.
        if (c.installed) {
            EXPECT_EQ(fs::path(found.shippedAssets), fs::path(root.File(c.shared) + "assets/"));
        } else {
            EXPECT_TRUE(found.shippedAssets.empty());
        }
    }
}

// An empty user folder makes assets fall back to the shipped folder, so seeding has nothing to
// copy and still reports success.
TEST(ProgramFolders, InstalledWithoutAUserFolderReadsTheShippedOne) {
    test::StoreFolder root;
    fs::create_directories(root.File("usr/bin"));
    fs::create_directories(root.File("usr/share/komba/assets"));
    const ProgramFolders found = FindProgramFolders(root.File("usr/bin"), "");
    EXPECT_TRUE(found.installed);
    EXPECT_EQ(found.assets, found.shippedAssets);
    std::string error;
    EXPECT_TRUE(SeedUserAssets(found, error));  // nothing to copy onto itself
}

// The first seeding copies the database; a second seeding must leave the user's copy alone once it
// exists.
TEST(ProgramFolders, SeedingCopiesTheShippedDatabaseOnceAndKeepsTheUsersOwn) {
    test::StoreFolder root;
    fs::create_directories(root.File("usr/bin"));
    MakeFile(root.File("usr/share/komba/assets/db.sqlite"), "shipped");
    const std::string user = root.File("home/.local/share/komba");
    const ProgramFolders found = FindProgramFolders(root.File("usr/bin"), user);
    ASSERT_TRUE(found.installed);

    std::string error;
    ASSERT_TRUE(SeedUserAssets(found, error)) << error;
    EXPECT_EQ(Content(user + "/db.sqlite"), "shipped");
    // The copy leaves no partial ".part" file behind once it is done.
    EXPECT_FALSE(fs::exists(user + "/db.sqlite.part"));

    // The user's database has grown (the update check added to it): a later
    // start must not put the shipped one back.
    MakeFile(user + "/db.sqlite", "the user's records");
    ASSERT_TRUE(SeedUserAssets(found, error)) << error;
    EXPECT_EQ(Content(user + "/db.sqlite"), "the user's records");
}

TEST(ProgramFolders, SeedingThatCannotMakeTheFolderSaysSo) {
    test::StoreFolder root;
    fs::create_directories(root.File("usr/bin"));
    MakeFile(root.File("usr/share/komba/assets/db.sqlite"), "shipped");
    // A plain file sits where the user folder's parent would go, so the folder cannot be made and
    // the error text must name that path.
    MakeFile(root.File("blocked"), "a file where the folder would go");
    const ProgramFolders found = FindProgramFolders(root.File("usr/bin"), root.File("blocked/komba"));
    std::string error;
    EXPECT_FALSE(SeedUserAssets(found, error));
    EXPECT_NE(error.find("blocked"), std::string::npos) << error;
}

// build/assets beside the program makes this layout portable even though a share/komba/assets
// folder exists too; seeding must then not even create the user folder.
TEST(ProgramFolders, PortableLayoutIsNeverSeeded) {
    test::StoreFolder root;
    fs::create_directories(root.File("build/assets"));
    MakeFile(root.File("share/komba/assets/db.sqlite"), "shipped");
    const ProgramFolders found = FindProgramFolders(root.File("build"), root.File("user"));
    std::string error;
    EXPECT_TRUE(SeedUserAssets(found, error));
    EXPECT_FALSE(fs::exists(root.File("user")));
}

}  // namespace
}  // namespace komba
