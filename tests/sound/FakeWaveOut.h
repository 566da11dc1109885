#pragma once

// A wave output that records what its player asks of it; the test plays the device's part.
#include "app/sound/WaveOut.h"

#include <deque>
#include <string>
#include <vector>

namespace komba::test {

// Owned by the test, not by the fake, so it can still be read after the player and its output are
// gone.
struct FakeDeviceLog {
    std::vector<std::string> calls;
    std::vector<std::vector<uint8_t>> written;  // copy of every buffer written
    PcmFormat format;
    bool refuseOpen = false;
};

class FakeWaveOut final : public WaveOut {
public:
    explicit FakeWaveOut(FakeDeviceLog& log) : log_(log) {}

    bool open(const PcmFormat& format, DoneFn done) override
    {
        log_.calls.push_back("open");
        // refuseOpen stands for a missing device. A second open while already open also fails.
        if (log_.refuseOpen || open_)
            return false;
        log_.format = format;
        done_ = std::move(done);
        open_ = true;
        return true;
    }
    // The call and its bytes are logged even when closed, but then it returns false.
    bool write(const uint8_t* buffer, size_t bytes) override
    {
        log_.calls.push_back("write");
        log_.written.emplace_back(buffer, buffer + bytes);
        // The pointer itself is queued, so done receives the very address that was written.
        pending_.push_back(buffer);
        return open_;
    }
    bool pause() override { return record("pause"); }
    bool resume() override { return record("resume"); }
    bool reset() override
    {
        record("reset");
        finishAll();
        return open_;
    }
    bool close() override
    {
        record("close");
        // Pending buffers are dropped without calling done.
        pending_.clear();
        const bool was = open_;
        open_ = false;
        return was;
    }
    bool isOpen() const override { return open_; }

    // The device plays every pending buffer to its end.
    void finishAll()
    {
        while (!pending_.empty()) {
            const uint8_t* b = pending_.front();
            pending_.pop_front();
            done_(b);
        }
    }

private:
    bool record(const char* call)
    {
        log_.calls.push_back(call);
        return open_;
    }

    FakeDeviceLog& log_;
    DoneFn done_;
    std::deque<const uint8_t*> pending_;
    bool open_ = false;
};

}  // namespace komba::test
