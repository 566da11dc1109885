/*
 * Turns an image's hexadecimal text into the byte body the loader receives and checks that every
 * block record lies inside it. ParseImageText resets the output and runs ParseInto, which reads
 * the type byte, the body and the checksum trailer. FindBlocks then fixes N and m, the two values
 * the record accessors rely on; a refused text leaves neither behind, so the accessors return null
 * or zero.
 */
#include "firmware/FirmwareImage.h"

namespace komba {

namespace {

constexpr size_t kTypeByteChars = 2;
constexpr size_t kBodyStart = 4098;    // the type byte and 2,048 skipped bytes come first
constexpr size_t kTrailerChars = 16;
constexpr size_t kTailChars = kTrailerChars + 1;  // the space and the trailer
// A short record whose length byte is 23 is full: 23 data bytes and two more make its 25 bytes.
constexpr uint8_t kFullShortLength = 23;

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// The pair at `pos`; false when either character is not a hexadecimal digit.
bool HexPair(const std::string& text, size_t pos, uint8_t& value) {
    int high = HexDigit(text[pos]);
    int low = HexDigit(text[pos + 1]);
    if (high < 0 || low < 0) return false;
    value = static_cast<uint8_t>(high * 16 + low);
    return true;
}

ImageParseResult Problem(std::string reason) {
    return {ImageStatus::FileProblem, std::move(reason)};
}

// N and m: the first of blocks 1..119 whose short record is not full ends the
// image, otherwise block 120 does. Every record the loader receives must be there.
ImageParseResult FindBlocks(FirmwareImage& image) {
    const std::vector<uint8_t>& bytes = image.bytes;
    int last = 0;
    size_t lengthAt = 0;
    for (int b = 1; b <= kMaxBlocks; ++b) {
        // Block b's short record starts 153 bytes into the block and its second byte gives its
        // data length: block 2 reads it at 178 + 153 + 1 = 332.
        lengthAt = (b - 1) * kBlockSize + kLongRecordSize + 1;
        if (lengthAt >= bytes.size()) {
            return Problem("the body ends inside block " + std::to_string(b) + " (" +
                           std::to_string(bytes.size()) + " bytes)");
        }
        // Block 120 ends the image whatever its length byte holds; the m check below still bounds
        // it.
        if (b == kMaxBlocks || bytes[lengthAt] != kFullShortLength) {
            last = b;
            break;
        }
    }
    int m = bytes[lengthAt];
    if (m + 2 > static_cast<int>(kShortRecordSize)) {
        return Problem("block " + std::to_string(last) + " gives a short record of " +
                       std::to_string(m) + " data bytes, more than " +
                       std::to_string(kShortRecordSize - 2));
    }
    // Example: a last block 2 with m = 10 needs 178 + 153 + 12 = 343 bytes, so a 340-byte body is
    // refused; bytes past that end stay in the body and no accessor reaches them.
    size_t needed = (last - 1) * kBlockSize + kLongRecordSize + m + 2;
    if (bytes.size() < needed) {
        return Problem("the body holds " + std::to_string(bytes.size()) + " bytes, its " +
                       std::to_string(last) + " blocks need " + std::to_string(needed));
    }
    image.blockCount = last;
    image.lastLength = m;
    return {ImageStatus::Ok, ""};
}

}  // namespace

const uint8_t* FirmwareImage::LongRecord(int b) const {
    if (b < 1 || b > blockCount) return nullptr;
    size_t at = (b - 1) * kBlockSize;
    return at + kLongRecordSize <= bytes.size() ? bytes.data() + at : nullptr;
}

const uint8_t* FirmwareImage::ShortRecord(int b) const {
    size_t length = ShortRecordLength(b);
    if (length == 0) return nullptr;
    size_t at = (b - 1) * kBlockSize + kLongRecordSize;
    return at + length <= bytes.size() ? bytes.data() + at : nullptr;
}

size_t FirmwareImage::ShortRecordLength(int b) const {
    if (b < 1 || b > blockCount) return 0;
    // The last block's short record is m + 2 bytes and the others are 25; outside 1..N the length
    // 0 makes ShortRecord return null.
    return b == blockCount ? static_cast<size_t>(lastLength) + 2 : kShortRecordSize;
}

namespace {

ImageParseResult ParseInto(const std::string& text, FirmwareImage& out) {
    const size_t length = text.size();
    if (length > kImageTextLimit) {
        return Problem("the text has " + std::to_string(length) + " characters, more than " +
                       std::to_string(kImageTextLimit));
    }
    // Eighteen characters is the least that holds something before the space, the space and the 16
    // trailer characters.
    if (length < kTailChars + 1) {
        return {ImageStatus::NotAnImage, "too short to hold a checksum trailer"};
    }
    const size_t spaceAt = length - kTailChars;
    if (text[spaceAt] != ' ') {
        return Problem("no space before the checksum trailer (character " +
                       std::to_string(spaceAt) + ")");
    }
    // The spaceAt check keeps HexPair from taking the space as the type byte's second digit;
    // characters 2 to 4097 are skipped unread.
    if (spaceAt < kTypeByteChars || !HexPair(text, 0, out.typeByte)) {
        return Problem("no type byte in hexadecimal at the start");
    }
    if (spaceAt < kBodyStart) {
        return Problem("the text ends before the image body starts");
    }
    if ((spaceAt - kBodyStart) % 2 != 0) {
        return Problem("the body has an odd number of characters");
    }
    out.bytes.reserve((spaceAt - kBodyStart) / 2);
    for (size_t j = kBodyStart; j < spaceAt; j += 2) {
        uint8_t value = 0;
        if (!HexPair(text, j, value)) {
            return Problem("not a hexadecimal digit in the body at character " +
                           std::to_string(j));
        }
        out.bytes.push_back(value);
    }
    out.trailer = text.substr(spaceAt + 1, kTrailerChars);
    for (int k = 0; k < 2; ++k) {
        if (!HexPair(out.trailer, 2 * k, out.expectedChecksum[k])) {
            return Problem("the checksum trailer does not start with four hexadecimal digits");
        }
    }
    return FindBlocks(out);
}

}  // namespace

ImageParseResult ParseImageText(const std::string& text, FirmwareImage& out) {
    out = FirmwareImage{};
    ImageParseResult result = ParseInto(text, out);
    // Only the body and the block values are cleared, so typeByte, trailer and expectedChecksum
    // may still hold what was read before the refusal.
    if (result.status != ImageStatus::Ok) {
        // Nothing of a refused image may reach the loader.
        out.bytes.clear();
        out.blockCount = 0;
        out.lastLength = 0;
    }
    return result;
}

}  // namespace komba
