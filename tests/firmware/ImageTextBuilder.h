#pragma once
// Builds firmware image texts (".spg") for tests: a type byte, the skipped
// header, the body in hexadecimal, a space and the 16-character trailer.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace komba::test {

inline void AppendHex(std::string& text, uint8_t value) {
    static const char kDigits[] = "0123456789ABCDEF";
    text += kDigits[value >> 4];
    text += kDigits[value & 0x0F];
}

inline std::string MakeImageText(const std::vector<uint8_t>& body, uint8_t type,
                                 const std::string& trailer16) {
    std::string text;
    text.reserve(4098 + body.size() * 2 + 1 + trailer16.size());
    AppendHex(text, type);
    text.append(4096, '0');
    for (uint8_t value : body) AppendHex(text, value);
    text += ' ';
    text += trailer16;
    return text;
}

// A body of `blocks` blocks of 178 bytes: 23 in short-record byte 1 of every
// block but the last, `lastLength` in the last, which ends after its short
// record (lastLength + 2 bytes) unless `padLastBlock` fills it to 178 bytes.
// The other bytes follow a pattern seeded by `seed`, so records can be told apart.
inline std::vector<uint8_t> MakeBlocksBody(int blocks, uint8_t lastLength, uint8_t seed = 1,
                                           bool padLastBlock = false) {
    constexpr size_t kBlock = 178, kLong = 153;
    std::vector<uint8_t> body;
    for (int b = 1; b <= blocks; ++b) {
        bool last = b == blocks;
        size_t size = last && !padLastBlock ? kLong + 2 + lastLength : kBlock;
        for (size_t k = 0; k < size; ++k) {
            body.push_back(static_cast<uint8_t>(seed + 31 * b + 7 * k));
        }
        body[(b - 1) * kBlock + kLong + 1] = last ? lastLength : 23;
    }
    return body;
}

inline const std::string kTestTrailer = "A55Aabcdef012345";

}  // namespace komba::test
