#include "setups/ProgramFolders.h"

#include <filesystem>
#include <system_error>

namespace komba {

namespace fs = std::filesystem;

namespace {

#ifdef _WIN32
constexpr char kSeparator = '\\';
#else
constexpr char kSeparator = '/';
#endif

bool IsFolder(const fs::path& path) {
    std::error_code ec;
    return fs::is_directory(path, ec);
}

std::string WithSeparator(std::string folder) {
    if (folder.empty() || (folder.back() != '/' && folder.back() != kSeparator)) folder += kSeparator;
    return folder;
}

}  // namespace

ProgramFolders FindProgramFolders(const std::string& programFolder, const std::string& userData) {
    ProgramFolders folders;
    std::string trimmed = programFolder;
    while (trimmed.size() > 1 && (trimmed.back() == '/' || trimmed.back() == kSeparator)) {
        trimmed.pop_back();
    }
    const fs::path program(trimmed.empty() ? std::string(".") : trimmed);
    const fs::path share = program.parent_path() / "share" / "komba";
    if (!IsFolder(program / "assets") && !trimmed.empty() && IsFolder(share)) {
        folders.installed = true;
        folders.shared = WithSeparator(share.lexically_normal().string());
        folders.shippedAssets = WithSeparator((share / "assets").lexically_normal().string());
        // Without a user folder (no HOME, no APPDATA) the shipped folder is read
        // as it is; writes there fail and say so.
        folders.assets = userData.empty() ? folders.shippedAssets : WithSeparator(userData);
        return folders;
    }
    folders.shared = WithSeparator(program.string());
    folders.assets = WithSeparator((program / "assets").string());
    return folders;
}

bool SeedUserAssets(const ProgramFolders& folders, std::string& error) {
    if (!folders.installed || folders.assets == folders.shippedAssets) return true;
    const fs::path target = fs::path(folders.assets) / "db.sqlite";
    const fs::path shipped = fs::path(folders.shippedAssets) / "db.sqlite";
    std::error_code ec;
    if (fs::exists(target, ec)) return true;
    if (!fs::exists(shipped, ec)) return true;  // nothing shipped: nothing to seed
    fs::create_directories(folders.assets, ec);
    if (ec) {
        error = "cannot create " + folders.assets + ": " + ec.message();
        return false;
    }
    // Copied under a temporary name and then renamed, so a copy cut short never
    // looks like the user's database; a database that appeared meanwhile is kept.
    const fs::path part = fs::path(folders.assets) / "db.sqlite.part";
    fs::copy_file(shipped, part, fs::copy_options::overwrite_existing, ec);
    if (!ec && !fs::exists(target)) fs::rename(part, target, ec);
    if (ec) {
        error = "cannot copy " + shipped.string() + " to " + target.string() + ": " + ec.message();
        fs::remove(part, ec);
        return false;
    }
    fs::remove(part, ec);
    return true;
}

}  // namespace komba
