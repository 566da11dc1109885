#pragma once
// Firmware files the update server offers, as files in the asset folder.
#include <string>

namespace komba {

// False for a name that could leave the asset folder or hide in it: empty, a
// path separator or drive colon, "..", a leading dot, a control character.
bool IsSafeAssetFileName(const std::string& name);

// True when a search of `folder` for `name` finds an entry. "*" and "?" in the
// name are wildcards, so a pattern counts as found when any entry matches it.
// `folder` ends in a separator.
bool AssetFileFound(const std::string& folder, const std::string& name);

// Writes `content` to folder + name through a temporary file renamed into
// place, so a failed write never leaves a partial file under the final name.
bool WriteAssetFile(const std::string& folder, const std::string& name, const std::string& content);

}  // namespace komba
