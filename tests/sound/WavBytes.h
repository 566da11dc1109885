/*
 * Builds little-endian RIFF/WAVE byte images from a WavLayout, so tests can make well-formed and
 * deliberately broken files. MakeWav writes the form id, a 16-byte PCM format block padded with
 * zeros up to fmtSize, then each Chunk with its declared or real length. It then puts "RIFF" and
 * the size in front of it all.
 */
#pragma once

// Hand-made RIFF/WAVE images for the tests.
#include <cstdint>
#include <string>
#include <vector>

namespace komba::test {

// Writes the low `bytes` bytes of value, least significant first; 0x1F40 with 2 gives 0x40, 0x1F.
inline void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

inline void PutId(std::vector<uint8_t>& out, const std::string& id)
{
    out.insert(out.end(), id.begin(), id.end());
}

struct Chunk {
    std::string id;
    std::vector<uint8_t> payload;
    int64_t declaredLength = -1;  // -1: the payload's size
};

struct WavLayout {
    std::string form = "WAVE";
    std::string fmtId = "fmt ";
    uint32_t fmtSize = 16;
    uint16_t tag = 1;
    uint16_t channels = 1;
    uint32_t rate = 8000;
    uint16_t bits = 16;
    std::vector<Chunk> chunks;
    int64_t riffSize = -1;  // -1: the true size
};

inline std::vector<uint8_t> MakeWav(const WavLayout& layout)
{
    std::vector<uint8_t> body;
    PutId(body, layout.form);
    PutId(body, layout.fmtId);
    PutLe(body, layout.fmtSize, 4);
    PutLe(body, layout.tag, 2);
    PutLe(body, layout.channels, 2);
    PutLe(body, layout.rate, 4);
    // The byte rate is derived from the fields: 8000 Hz mono 16-bit gives 8000 * 1 * 16 / 8 =
    // 16000.
    PutLe(body, layout.rate * layout.channels * layout.bits / 8, 4);
    PutLe(body, layout.channels * layout.bits / 8, 2);
    PutLe(body, layout.bits, 2);
    for (uint32_t i = 16; i < layout.fmtSize; ++i)
        body.push_back(0);
    for (const Chunk& c : layout.chunks) {
        PutId(body, c.id);
        PutLe(body, uint32_t(c.declaredLength < 0 ? c.payload.size() : c.declaredLength), 4);
        // No pad byte is added after an odd-length payload, so the next chunk header follows it
        // directly.
        body.insert(body.end(), c.payload.begin(), c.payload.end());
    }
    std::vector<uint8_t> out;
    PutId(out, "RIFF");
    // By default the size is the body, which starts with the form id; one 20-byte data chunk gives
    // 4 + 24 + 8 + 20 = 56.
    PutLe(out, uint32_t(layout.riffSize < 0 ? body.size() : layout.riffSize), 4);
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

// Values wrap at 256, so Bytes(3, 254) gives 254, 255, 0.
inline std::vector<uint8_t> Bytes(size_t count, uint8_t first)
{
    std::vector<uint8_t> out(count);
    for (size_t i = 0; i < count; ++i)
        out[i] = uint8_t(first + i);
    return out;
}

}  // namespace komba::test
