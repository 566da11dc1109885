#pragma once

#include "app/sound/PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace komba {

enum class WavStatus {
    Ok,
    NotWave,  // too short for the RIFF header, or no "WAVE" form type
    NotFmt,   // format block missing or not a "fmt" chunk
    NotPcm,   // format tag other than 1
};

struct WavContent {
    PcmFormat format;
    std::vector<uint8_t> samples;  // every "data" chunk, in file order
};

// Parses a RIFF/WAVE image. On anything but Ok, `out` is left empty.
WavStatus ReadWav(const uint8_t* bytes, size_t size, WavContent& out);

}  // namespace komba
