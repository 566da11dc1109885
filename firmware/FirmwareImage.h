#pragma once
// Firmware image files (".spg") and the firmware bundle: the text format and the
// byte image the loader receives, in blocks of a long and a short record.
#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace komba {

constexpr size_t kImageTextLimit = 50010;    // characters of one image text
constexpr size_t kBundleTextLimit = 500010;  // characters of the bundle file
constexpr size_t kBlockSize = 178;
constexpr size_t kLongRecordSize = 153;
constexpr size_t kShortRecordSize = 25;
constexpr int kMaxBlocks = 120;
constexpr int kBundleSlots = 7;

enum class ImageStatus {
    Ok,
    // "Firmware File Problem": the text is there but is not a valid image (no
    // space before the trailer, an odd body, too large, too few blocks).
    FileProblem,
    // Too short to be an image or without a trailer: not downloaded, no message.
    NotAnImage,
};

struct FirmwareImage {
    uint8_t typeByte = 0;        // read from the text and not sent
    std::vector<uint8_t> bytes;  // the body, the type byte dropped
    int blockCount = 0;          // N
    int lastLength = 0;          // m: data length of the last short record
    std::string trailer;         // the 16 trailer characters
    uint8_t expectedChecksum[2] = {0, 0};  // trailer characters 0-1 and 2-3

    // Block b is 1-based. The long record is always 153 bytes; the short record
    // is 25 bytes, the last one m + 2.
    const uint8_t* LongRecord(int b) const;
    const uint8_t* ShortRecord(int b) const;
    size_t ShortRecordLength(int b) const;
};

struct ImageParseResult {
    ImageStatus status = ImageStatus::NotAnImage;
    std::string reason;  // what is wrong, for `komba inspect` and the trace
};

// Parses an image text (a whole file, or a bundle slot) into `out`. The image is
// checked completely: every record that the download will send lies inside it.
ImageParseResult ParseImageText(const std::string& text, FirmwareImage& out);

// The bundle's slots 0..6: the text before each closing 'G'; a slot without its
// closing 'G' is empty, and so is one longer than an image text (refused rather
// than cut, which would only yield a broken image).
std::array<std::optional<std::string>, kBundleSlots> SplitBundle(const std::string& text);

// The names under which the bundle's slots 0..5 are offered.
extern const char* const kBundleSlotNames[6];

// The folder pattern the chooser lists images and the bundle under.
extern const char* const kImageFilePattern;
// True for a plain file name that pattern lists (an image or the bundle). A
// name holding a wildcard is a pattern itself, not a file's name.
bool IsImageFileName(const std::string& name);

}  // namespace komba
