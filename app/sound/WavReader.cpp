#include "app/sound/WavReader.h"

#include <cstring>

namespace komba {

namespace {

constexpr size_t kRiffHeaderSize = 12;
constexpr size_t kFormatBlockSize = 24;  // chunk header plus the 16 PCM format bytes
constexpr size_t kChunkHeaderSize = 8;

uint16_t Le16(const uint8_t* p) { return uint16_t(p[0] | (p[1] << 8)); }

uint32_t Le32(const uint8_t* p)
{
    return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) |
           (uint32_t(p[3]) << 24);
}

}  // namespace

WavStatus ReadWav(const uint8_t* bytes, size_t size, WavContent& out)
{
    out = WavContent{};
    if (size < kRiffHeaderSize || std::memcmp(bytes + 8, "WAVE", 4) != 0)
        return WavStatus::NotWave;
    // The RIFF size counts from offset 8, so the chunk ends at riffSize + 8.
    const uint64_t riffEnd = uint64_t(Le32(bytes + 4)) + 8;

    if (size < kRiffHeaderSize + kFormatBlockSize)
        return WavStatus::NotFmt;
    const uint8_t* fmt = bytes + kRiffHeaderSize;
    if (std::memcmp(fmt, "fmt", 3) != 0)
        return WavStatus::NotFmt;
    if (Le16(fmt + 8) != 1)
        return WavStatus::NotPcm;

    WavContent content;
    content.format.channels = Le16(fmt + 10);
    content.format.samplesPerSec = Le32(fmt + 12);
    content.format.bitsPerSample = Le16(fmt + 22);

    // A longer format chunk (e.g. with an extension size field) is stepped over whole,
    // otherwise the walk would read chunk headers out of step.
    uint64_t pos = kRiffHeaderSize + kFormatBlockSize;
    const uint32_t fmtSize = Le32(fmt + 4);
    if (fmtSize > 16)
        pos += fmtSize - 16;

    // Walk the chunks while each header lies inside the RIFF chunk and the file.
    while (pos + kChunkHeaderSize <= size && pos + kChunkHeaderSize <= riffEnd) {
        const uint8_t* header = bytes + pos;
        const uint32_t length = Le32(header + 4);
        pos += kChunkHeaderSize;
        if (pos + length > size)
            break;  // truncated file: keep what was complete
        if (std::memcmp(header, "data", 4) == 0)
            content.samples.insert(content.samples.end(), bytes + pos, bytes + pos + length);
        pos += length;  // odd lengths are taken as they stand, without a pad byte
    }

    out = std::move(content);
    return WavStatus::Ok;
}

}  // namespace komba
