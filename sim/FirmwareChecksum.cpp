/*
 * Computes the header's CRC-16 one bit at a time, most significant bit first, without a lookup
 * table.
 */
#include "sim/FirmwareChecksum.h"

namespace komba::sim {

std::array<uint8_t, 2> FirmwareChecksum(const std::vector<uint8_t>& image) {
    uint16_t crc = 0xFFFF;
    for (uint8_t byte : image) {
        // Each byte enters the top eight bits; an empty image returns 0xFF, 0xFF.
        crc = static_cast<uint16_t>(crc ^ (byte << 8));
        for (int bit = 0; bit < 8; ++bit) {
            const bool carry = (crc & 0x8000) != 0;
            crc = static_cast<uint16_t>(crc << 1);
            if (carry) crc = static_cast<uint16_t>(crc ^ 0x1021);
        }
    }
    return {static_cast<uint8_t>(crc >> 8), static_cast<uint8_t>(crc & 0xFF)};
}

}  // namespace komba::sim
