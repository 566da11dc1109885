#pragma once
// The checksum the simulated ESC reports for 208 after a flash, and the one the
// test-firmware generator writes into a file's trailer so that the two agree.
//
// Algorithm: CRC-16 with polynomial 0x1021, initial value 0xFFFF, no reflection,
// no final XOR (the CCITT "false" variant; "123456789" gives 0x29B1), over the
// image bytes in order. Returned high byte first, as 208 sends it.
#include <array>
#include <cstdint>
#include <vector>

namespace komba::sim {

std::array<uint8_t, 2> FirmwareChecksum(const std::vector<uint8_t>& image);

}  // namespace komba::sim
