#pragma once

#include <cstdint>

namespace komba {

// Uncompressed interleaved PCM, little-endian; 8-bit samples are unsigned.
struct PcmFormat {
    uint16_t channels = 0;
    uint32_t samplesPerSec = 0;
    uint16_t bitsPerSample = 0;

    uint32_t blockAlign() const { return uint32_t(channels) * bitsPerSample / 8; }
    uint32_t bytesPerSec() const { return samplesPerSec * blockAlign(); }
};

}  // namespace komba
