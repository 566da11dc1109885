#pragma once
// Firmware file names, model names and bundle names are told apart by the words
// and letters that stand in them ("p-", "data", "Solvanta-S"), wherever they stand.
#include <string>

namespace komba {

inline bool HasPart(const std::string& text, const char* part) {
    return text.find(part) != std::string::npos;
}

}  // namespace komba
