#pragma once

#include "app/sound/PcmFormat.h"

#include <cstdint>
#include <string>
#include <vector>

namespace komba {

struct DecodedAudio {
    PcmFormat format;              // always 16-bit
    std::vector<uint8_t> samples;  // interleaved signed 16-bit little-endian
};

// Decodes a whole MP3 file. False when the file cannot be read, holds no audio, or
// changes its format part way (a drift track never does).
bool DecodeMp3(const std::string& path, DecodedAudio& out);

}  // namespace komba
