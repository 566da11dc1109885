/*
 * Holds the 16-entry parameter table and answers lookups by key and by command with linear
 * searches, which also define write commands and poll frames.
 */
#include "sim/ParameterMap.h"

namespace komba::sim {
namespace {

constexpr ParameterInfo kParameters[kDumpBytes] = {
    {"ThresholdVCellLiPoCutoff", 1, 236, CustomWidth::None, -1, -1},
    {"SuperchargerDelay", 2, 225, CustomWidth::None, -1, -1},
    {"Runningmode", 3, 226, CustomWidth::None, -1, -1},
    {"ABS", 4, 227, CustomWidth::Bits16, 10, 8},
    {"PercentDragBrake", 5, 228, CustomWidth::Bits16, 12, 10},
    {"PAC3", 6, 229, CustomWidth::Bits16, 8, 6},
    {"VTC3", 7, 230, CustomWidth::None, -1, -1},
    {"extra8", 8, 0, CustomWidth::None, -1, -1},
    {"ThrottlePercentReverse", 9, 232, CustomWidth::None, -1, -1},
    {"OverHeatProtection", 10, 233, CustomWidth::None, -1, -1},
    {"NeturalRange", 11, 234, CustomWidth::Bits8, 2, -1},
    {"MotorRotation", 12, 235, CustomWidth::None, -1, -1},
    {"BoostTimingAcceleration", 13, 237, CustomWidth::Bits8, 0, 0},
    {"SuperchargerTiming", 14, 224, CustomWidth::Bits16, 6, 4},
    {"BoostStartRPM", 15, 238, CustomWidth::Bits16, 4, 2},
    {"SuperchargerSlopeRate", 16, 239, CustomWidth::None, -1, -1},
};

}  // namespace

const ParameterInfo* Parameters() { return kParameters; }

const ParameterInfo* FindParameterByKey(const std::string& key) {
    for (const ParameterInfo& p : kParameters) {
        if (key == p.key) return &p;
    }
    return nullptr;
}

const ParameterInfo* FindParameterByCommand(uint8_t command) {
    // One entry has command 0, so 0 is refused first and never counts as a parameter or a write
    // command.
    if (command == 0) return nullptr;
    for (const ParameterInfo& p : kParameters) {
        if (p.command == command) return &p;
    }
    return nullptr;
}

bool IsPollFrame(const uint8_t* frame, size_t length) {
    if (length != 1) return false;
    // 233 is also a parameter's write command; only its 1-byte form is a poll, the same rule
    // NextFrame uses.
    return frame[0] == 250 || frame[0] == 249 || frame[0] == 233;
}

// Exactly the 15 nonzero commands in the table are write commands.
bool IsWriteCommand(uint8_t command) { return FindParameterByCommand(command) != nullptr; }

}  // namespace komba::sim
