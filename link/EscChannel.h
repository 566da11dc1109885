#pragma once
// The byte pipe to the ESC as the protocol uses it. CEscPort is the real one;
// tests put an in-process simulated ESC behind the same interface.
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/PortLocation.h"

namespace komba {

// Total read time-outs set at open, and the pause after configuring the line.
constexpr int kMonitorReadTimeoutMs = 1500;
constexpr int kFlowReadTimeoutMs = 10000;
constexpr int kMonitorSettleMs = 60;

enum class PortErrorKind {
    None,
    NoPort,            // no port known yet
    NotFound,          // the device path does not exist
    PermissionDenied,  // the user may not open the tty
    Busy,              // another program holds the port
    NotSerial,         // the path is not a terminal device
    Vanished,          // the device went away while open
    Io,                // any other failure of the operating system
};

struct PortError {
    PortErrorKind kind = PortErrorKind::None;
    std::string path;
    std::string detail;  // the operating system's own text
};

// A message the user can act on ("join the dialout group", "close the other program").
std::string DescribePortError(const PortError& error);

class EscChannel {
public:
    virtual ~EscChannel() = default;

    // The connection monitor's open: each step only if the one before succeeded,
    // then a pause so the ESC sees a settled line before the first command.
    virtual bool OpenMonitor(const PortLocation& port) = 0;
    // The read/send open: the same steps with the long read time-out, unchecked;
    // the caller checks IsOpen() afterwards.
    bool OpenFlow(const PortLocation& port) { return OpenUnchecked(port, kFlowReadTimeoutMs); }
    // The same open with another total read time-out (the firmware download's).
    virtual bool OpenUnchecked(const PortLocation& port, int totalReadTimeoutMs) = 0;
    virtual bool IsOpen() const = 0;
    // Empty both directions.
    virtual bool Purge() = 0;
    // True only when all bytes were written.
    virtual bool Write(const uint8_t* data, size_t count) = 0;
    // Reads up to count bytes. True when count bytes arrived, or when the port's
    // total read time-out ended the read first (a short reply); false when twice
    // replyTimeoutMs passed first or the port failed. Bytes that did not arrive
    // leave the buffer as it was.
    virtual bool Read(uint8_t* buffer, size_t count, int replyTimeoutMs) = 0;
    // Waits until written bytes have left (so the last command before a close
    // reaches the ESC), then closes.
    virtual void Close() = 0;
    // Why the last open or transfer failed.
    virtual const PortError& LastError() const = 0;
    // True once the device went away during an open operation (reset by the next open).
    bool Vanished() const { return LastError().kind == PortErrorKind::Vanished; }
};

}  // namespace komba
