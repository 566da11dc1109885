#pragma once
// Unsigned numbers on command lines: decimal, or hexadecimal after "0x".
#include <cstdint>
#include <string>

namespace komba::sim {

// False for an empty text, a sign, a stray character or a value above `max`.
bool ParseUnsignedText(const std::string& text, long max, long& out);
// The same for a byte (0 to 255: command codes, product ids) and for a count
// that fits an int.
bool ParseByteText(const std::string& text, uint8_t& out);
bool ParseCountText(const std::string& text, int& out);

}  // namespace komba::sim
