#pragma once
// Unsigned numbers on command lines: decimal, or hexadecimal after "0x".
#include <string>

namespace komba::sim {

// False for an empty text, a sign, a stray character or a value above `max`.
bool ParseUnsignedText(const std::string& text, long max, long& out);

}  // namespace komba::sim
