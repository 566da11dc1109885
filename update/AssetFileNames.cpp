#include "update/AssetFiles.h"

// The names rules shared by the POSIX and the Windows asset files.
namespace komba {

namespace {

const char kTemporaryPrefix[] = ".";
const char kTemporarySuffix[] = ".part";

}  // namespace

bool IsSafeAssetFileName(const std::string& name) {
    if (name.empty() || name[0] == '.' || name.find("..") != std::string::npos) return false;
    for (unsigned char c : name) {
        if (c < 0x20 || c == 0x7F || c == '/' || c == '\\' || c == ':') return false;
    }
    return true;
}

std::string AssetTemporaryName(const std::string& name) {
    return kTemporaryPrefix + name + kTemporarySuffix;
}

bool IsAssetTemporaryName(const std::string& entry) {
    const std::string prefix = kTemporaryPrefix;
    const std::string suffix = kTemporarySuffix;
    if (entry.size() <= prefix.size() + suffix.size()) return false;
    if (entry.compare(0, prefix.size(), prefix) != 0 ||
        entry.compare(entry.size() - suffix.size(), suffix.size(), suffix) != 0) {
        return false;
    }
    // Only what WriteAssetFile could have made: a safe name inside.
    return IsSafeAssetFileName(
        entry.substr(prefix.size(), entry.size() - prefix.size() - suffix.size()));
}

}  // namespace komba
