#pragma once
// Where each parameter lives in the ESC: its byte in the 216/210/211 dumps, the
// command that writes it, and where its custom value sits in the 245 reply and
// its default pair in the 212 reply. Keys are the team-setting names, plus
// "extra8" for the dump byte that has no parameter and is never written.
#include <cstddef>
#include <cstdint>
#include <string>

namespace komba::sim {

enum class CustomWidth { None, Bits8, Bits16 };

struct ParameterInfo {
    const char* key;
    int byte;           // 1..16
    uint8_t command;    // write command; 0 for extra8
    CustomWidth width;  // custom value carried by the 4-byte write
    int customIndex;    // first of its two bytes in EscProfile::custom, -1 none
    int defaultIndex;   // first of its pair in EscProfile::customDefault, -1 none
};

constexpr size_t kDumpBytes = 16;

// The sixteen dump bytes in byte order (entry i has byte i + 1).
const ParameterInfo* Parameters();
const ParameterInfo* FindParameterByKey(const std::string& key);
const ParameterInfo* FindParameterByCommand(uint8_t command);

// Poll codes: 250 and 249 always, 233 only as a 1-byte frame.
bool IsPollFrame(const uint8_t* frame, size_t length);
bool IsWriteCommand(uint8_t command);

}  // namespace komba::sim
