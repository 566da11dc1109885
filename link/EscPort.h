#pragma once
// CEscPort: the serial channel on the bridge's port, raw 19200 8N1, opened
// exclusively for the length of one operation. The platform's implementation
// lives in EscPort_<platform>.cpp.
#include <memory>

#include "link/Clock.h"
#include "link/EscChannel.h"

namespace komba {

// The operating system calls the POSIX port makes, replaceable in tests.
class PortSystem;

class CEscPort : public EscChannel {
public:
    explicit CEscPort(const Clock& clock = DefaultClock(),
                      std::shared_ptr<PortSystem> system = nullptr);
    ~CEscPort() override;
    CEscPort(const CEscPort&) = delete;
    CEscPort& operator=(const CEscPort&) = delete;

    bool OpenMonitor(const PortLocation& port) override;
    bool OpenUnchecked(const PortLocation& port, int totalReadTimeoutMs) override;
    bool IsOpen() const override;
    bool Purge() override;
    bool Write(const uint8_t* data, size_t count) override;
    bool Read(uint8_t* buffer, size_t count, int replyTimeoutMs) override;
    void Close() override;
    const PortError& LastError() const override;

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

#ifndef _WIN32
// For a signal handler about to let the process die: drops the exclusive claim
// on the port this process holds open, so that the next program (or the next
// run) is not refused the port. Async-signal-safe; does nothing with no port open.
void ReleaseHeldPortAtSignal();
#endif

}  // namespace komba
