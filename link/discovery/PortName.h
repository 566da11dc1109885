#pragma once
// COM port names as the registry stores them.
#include <string>

namespace komba {

// "COM12" -> 12. The first three characters are a prefix whatever their letters
// ("XYZ3" -> 3); the rest is read as a decimal number up to the first non-digit.
// -1 when no number follows the prefix or it is out of range.
int PortNumberFromName(const std::string& name);

}  // namespace komba
