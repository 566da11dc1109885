/*
 * Implements the header's framing rules and the decimal line used by the frame log.
 */
#include "sim/Framing.h"

#include "sim/ParameterMap.h"

namespace komba::sim {
namespace {

// Example with shortLength 4: "241 a b c" alone gives {4, false}, held back. "241 a b c 85" still
// gives {4, false}. "241 a b c 85 170" gives {6, true}, and any other sixth byte gives {4, true},
// leaving the rest for the next cut.
FrameCut IdentityFrame(const uint8_t* data, size_t size, size_t shortLength) {
    if (size < shortLength) return {size, false};
    if (size >= shortLength + 2) {
        const bool marked = data[shortLength] == 85 && data[shortLength + 1] == 170;
        return {marked ? shortLength + 2 : shortLength, true};
    }
    const bool mayGrow = size == shortLength || data[shortLength] == 85;
    return {shortLength, !mayGrow};
}

}  // namespace

FrameCut NextFrame(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const uint8_t code = data[0];
    if (code == 241) return IdentityFrame(data, size, 4);
    if (code == 242) return IdentityFrame(data, size, 9);
    // Non-write commands and a lone 233 make 1-byte frames; a write of 2, 4 or more bytes takes
    // the whole buffer.
    if (!IsWriteCommand(code) || (code == 233 && size == 1)) return {1, true};
    // A write is 2 or 4 bytes; 1 or 3 means the rest is still on its way.
    return {size, size != 1 && size != 3};
}

std::string FrameLogLine(const std::vector<uint8_t>& frame) {
    std::string line;
    for (uint8_t byte : frame) {
        if (!line.empty()) line += ' ';
        line += std::to_string(unsigned{byte});
    }
    return line;
}

}  // namespace komba::sim
