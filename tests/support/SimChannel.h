#pragma once
// The ESC channel with the simulated ESC in the same process: every write is one
// frame, its reply waits for the reads. No time passes; a read that cannot be
// filled ends as the real port's would (a short reply when the port's total
// time-out is the shorter one, a failed read otherwise).
#include <deque>
#include <functional>
#include <vector>

#include "link/EscChannel.h"
#include "sim/EscSimulator.h"

namespace komba::test {

class SimChannel : public EscChannel {
public:
    explicit SimChannel(sim::EscSimulator& esc) : esc_(esc) {}

    bool OpenMonitor(const PortLocation& port) override { return Open(port, kMonitorReadTimeoutMs); }
    bool OpenUnchecked(const PortLocation& port, int totalMs) override { return Open(port, totalMs); }
    bool IsOpen() const override { return open_; }
    bool Purge() override {
        if (!open_) return false;
        pending_.clear();
        return true;
    }
    bool Write(const uint8_t* data, size_t count) override {
        if (!open_ || Gone()) return false;
        frames.emplace_back(data, data + count);
        std::vector<uint8_t> reply = esc_.HandleFrame(frames.back());
        if (damage) damage(frames.back(), reply);
        wireBytes += count + reply.size();
        pending_.insert(pending_.end(), reply.begin(), reply.end());
        return true;
    }
    bool Read(uint8_t* buffer, size_t count, int replyTimeoutMs) override {
        if (!open_) return false;
        if (Gone()) return false;
        size_t got = 0;
        while (got < count && !pending_.empty()) {
            buffer[got++] = pending_.front();
            pending_.pop_front();
        }
        if (got == count) return true;
        return totalTimeoutMs_ < 2 * replyTimeoutMs;
    }
    void Close() override { open_ = false; }
    const PortError& LastError() const override { return error_; }

    // A hostile line: may change, cut or extend the reply to a frame on its way
    // back; the simulated ESC's state stays what it truly holds.
    std::function<void(const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply)> damage;
    // Fault: the port cannot be opened (as if unplugged) while set.
    bool refuseOpen = false;
    int opens = 0;
    std::vector<std::vector<uint8_t>> frames;  // every frame written, in order
    size_t wireBytes = 0;                      // bytes both ways, as on a wire

private:
    bool Open(const PortLocation& port, int totalMs) {
        ++opens;
        open_ = false;
        pending_.clear();
        error_ = PortError{};
        error_.path = port.path;
        totalTimeoutMs_ = totalMs;
        if (refuseOpen || esc_.ExitRequested()) {
            error_.kind = PortErrorKind::NotFound;
            return false;
        }
        open_ = true;
        return true;
    }
    // The simulator asked to exit: its port has vanished under us.
    bool Gone() {
        if (esc_.ExitRequested()) error_.kind = PortErrorKind::Vanished;
        return esc_.ExitRequested();
    }

    sim::EscSimulator& esc_;
    std::deque<uint8_t> pending_;
    bool open_ = false;
    int totalTimeoutMs_ = kFlowReadTimeoutMs;
    PortError error_;
};

}  // namespace komba::test
