#pragma once
// Cutting the byte stream from the host into command frames. The host writes each
// frame with one write and waits for the reply, so a read normally holds exactly
// one frame; only a write command can be short of bytes and worth waiting for.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace komba::sim {

struct FrameCut {
    size_t length = 0;      // bytes of the next frame
    bool complete = false;  // false: a write frame still missing bytes
};

// The next frame at the start of `data`. Read commands are one byte each; a write
// command takes everything that came with it (a 233 alone is the poll). The
// identity writes 241 and 242 have a short form and a long one ending 85, 170:
// a short form is held back until it cannot be the start of the long one.
FrameCut NextFrame(const uint8_t* data, size_t size);

// How long the frame may take to complete before it is handled as it is.
constexpr int kFrameCompletionMs = 20;

// A frame as one line of the frame log: decimal bytes separated by single spaces.
std::string FrameLogLine(const std::vector<uint8_t>& frame);

// Wire time of `bytes` bytes at 19200 baud, 10 bits per byte.
constexpr int64_t WireTimeNs(int64_t bytes) { return bytes * 10 * 1000000000LL / 19200; }

}  // namespace komba::sim
