/*
 * Builds seeded, reproducible test files. BuildSpg checks the request's ranges, then draws each
 * block from one ByteSource: a long record, one extra byte, a length byte and that many data
 * bytes. The body's FirmwareChecksum becomes the trailer, and the text is written in order: type
 * byte, skipped region, body, a space, trailer, random padding. BuildPgd writes 16 random bytes
 * per line as uppercase hex. Each part draws from the same generator in a fixed order, so one seed
 * always yields one file.
 */
#include "sim/TestFirmware.h"

#include <utility>

#include "sim/EscLoader.h"
#include "sim/FirmwareChecksum.h"

namespace komba::sim {
namespace {

// splitmix64: cheap, and the same bytes on every platform for a given seed.
class ByteSource {
public:
    explicit ByteSource(uint32_t seed) : state_(seed) {}
    uint8_t Next() {
        state_ += 0x9E3779B97F4A7C15ULL;
        uint64_t z = state_;
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
        // The final mix is shifted right by 24 and then cast, so the byte is bits 24 to 31 of the
        // 64-bit value.
        return static_cast<uint8_t>((z ^ (z >> 31)) >> 24);
    }

private:
    uint64_t state_;
};

// The high nibble comes first and the table picks the case: 0xA7 gives "a7" with kLower and "A7"
// with kUpper.
void AppendHex(std::string& text, uint8_t byte, const char* digits) {
    text += digits[byte >> 4];
    text += digits[byte & 15];
}

constexpr const char* kLower = "0123456789abcdef";
constexpr const char* kUpper = "0123456789ABCDEF";

}  // namespace

bool BuildSpg(const SpgRequest& request, SpgFile& out, std::string& error) {
    if (request.blocks < 1 || request.blocks > kMaxImageBlocks) {
        error = "blocks must be 1 to " + std::to_string(kMaxImageBlocks);
        return false;
    }
    if (request.last < 0 || request.last > kShortRecordData) {
        error = "last must be 0 to " + std::to_string(kShortRecordData);
        return false;
    }
    // A last length of 23 reads as a full block, so the image would seem to go on.
    if (request.last == kShortRecordData && request.blocks != kMaxImageBlocks) {
        error = "last may be 23 only with 120 blocks";
        return false;
    }

    // Body, skipped region and trailer padding all take bytes from this one generator. Reordering
    // the draws changes every file made from a given seed.
    ByteSource random(request.seed);
    SpgFile file;
    for (int b = 1; b <= request.blocks; ++b) {
        const bool lastBlock = b == request.blocks;
        for (size_t i = 0; i < kLongRecordSize; ++i) file.body.push_back(random.Next());
        file.body.push_back(random.Next());
        // Every block but the last carries kShortRecordData data bytes. Only the last carries
        // request.last.
        const auto length = static_cast<uint8_t>(lastBlock ? request.last : kShortRecordData);
        file.body.push_back(length);
        for (int i = 0; i < length; ++i) file.body.push_back(random.Next());
    }

    file.trailer = FirmwareChecksum(file.body);
    if (request.badChecksum) {
        // Inverting both bytes ensures each one differs from the true checksum.
        file.trailer[0] = static_cast<uint8_t>(~file.trailer[0]);
        file.trailer[1] = static_cast<uint8_t>(~file.trailer[1]);
    }

    std::string& text = file.text;
    AppendHex(text, request.type, kLower);
    size_t skipped = 0;
    if (request.prefixPid) {
        AppendHex(text, *request.prefixPid, kLower);
        skipped = 2;
    }
    // The count is in characters, and each byte adds two. A product id already used two, so the
    // region stays kImageSkippedChars long after the type byte.
    for (; skipped < kImageSkippedChars; skipped += 2) AppendHex(text, random.Next(), kLower);
    for (uint8_t byte : file.body) AppendHex(text, byte, kLower);
    text += ' ';
    AppendHex(text, file.trailer[0], kLower);
    AppendHex(text, file.trailer[1], kLower);
    // The count starts at 4 because the checksum took four characters. With 16 trailer characters,
    // that leaves (16 - 4) / 2 = 6 random bytes.
    for (size_t i = 4; i < kImageTrailerChars; i += 2) AppendHex(text, random.Next(), kLower);
    out = std::move(file);
    return true;
}

bool BuildPgd(const PgdRequest& request, PgdFile& out, std::string& error) {
    if (request.lines < 1 || request.lines > kMaxCardLines) {
        error = "lines must be 1 to " + std::to_string(kMaxCardLines);
        return false;
    }
    ByteSource random(request.seed);
    PgdFile file;
    for (int line = 1; line <= request.lines; ++line) {
        for (int i = 0; i < 16; ++i) {
            const uint8_t byte = random.Next();
            file.bytes.push_back(byte);
            AppendHex(file.text, byte, kUpper);
        }
        // Without finalBreak, the last line has no line break: two lines give 32 characters, then
        // "\r\n", then 32 characters.
        if (line < request.lines || request.finalBreak) file.text += "\r\n";
    }
    out = std::move(file);
    return true;
}

}  // namespace komba::sim
