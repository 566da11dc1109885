#include "sim/Framing.h"

#include "sim/ParameterMap.h"

namespace komba::sim {

FrameCut NextFrame(const uint8_t* data, size_t size) {
    if (size == 0) return {};
    const uint8_t code = data[0];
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
