#pragma once
// Replacing a file so that a reader sees the old content or the new, never half.
#include <string>

namespace komba::sim {

bool WriteFileAtomically(const std::string& path, const std::string& text, std::string& error);

}  // namespace komba::sim
