#pragma once

#include <cstdint>
#include <vector>

namespace komba {

// Encodes mono 16-bit samples as an MP3 stream; empty on failure.
std::vector<uint8_t> EncodeMonoMp3(const std::vector<int16_t>& samples, uint32_t rate);

}  // namespace komba
