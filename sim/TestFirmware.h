#pragma once
// Made-up firmware image files (".spg") and program card files (".pgd") with
// pseudo-random content, for tests and for trying the tool against escsim. An
// image's trailer carries FirmwareChecksum of its body, so escsim, flashed with
// it, reports the checksum the file expects.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace komba::sim {

constexpr int kMaxImageBlocks = 120;
constexpr size_t kImageBlockSize = 178;   // a long record and a full short record
constexpr size_t kImageSkippedChars = 4096;  // after the type byte, never parsed
constexpr size_t kImageTrailerChars = 16;
constexpr int kMaxCardLines = 1470;  // 34 characters each within 50,010

struct SpgRequest {
    int blocks = 1;        // 1..120
    int last = 20;         // data length of the last short record, 0..23 (23 only at 120)
    uint8_t type = 1;      // the type byte, dropped by the parser
    uint32_t seed = 1;     // the same seed gives the same file
    bool badChecksum = false;          // a trailer that does not match the body
    std::optional<uint8_t> prefixPid;  // first byte of the skipped region: the product
                                       // id the image is meant for
};

struct SpgFile {
    std::string text;
    std::vector<uint8_t> body;          // what the host sends and the loader receives
    std::array<uint8_t, 2> trailer{};   // the checksum written into the trailer
};

// False with `error` set when the request is out of range.
bool BuildSpg(const SpgRequest& request, SpgFile& out, std::string& error);

struct PgdRequest {
    int lines = 1;  // 1..1470
    uint32_t seed = 1;
    bool finalBreak = true;  // "\r\n" after the last line too
};

struct PgdFile {
    std::string text;
    std::vector<uint8_t> bytes;  // what the card receives, in order
};

bool BuildPgd(const PgdRequest& request, PgdFile& out, std::string& error);

}  // namespace komba::sim
