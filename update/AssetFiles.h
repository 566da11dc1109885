#pragma once
// Firmware files the update server offers, as files in the asset folder.
#include <string>
#include <vector>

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

// The temporary name WriteAssetFile writes through: "." + name + ".part".
std::string AssetTemporaryName(const std::string& name);
// True for a name of that form.
bool IsAssetTemporaryName(const std::string& entry);
// Removes the temporary files a write left behind when its process was killed
// between creating and renaming them; returns the names removed. Other files,
// folders and anything else hidden stay.
std::vector<std::string> RemoveStaleAssetTemporaries(const std::string& folder);

}  // namespace komba
