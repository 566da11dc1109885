#pragma once
// SHA-256 of a byte string, as the feed index carries it for each entry: the
// digest says an entry arrived as it was published, not that it is trusted.
#include <array>
#include <cstdint>
#include <string>

namespace komba {

std::array<uint8_t, 32> Sha256(const std::string& bytes);
// The digest as 64 lower-case hexadecimal digits.
std::string Sha256Hex(const std::string& bytes);

}  // namespace komba
