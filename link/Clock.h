#pragma once
// Time as the ESC link sees it. The protocol has fixed waits (the pause after
// configuring the line, the read deadlines); they all go through a Clock so that
// tests can shorten them while the program and the benches use the real ones.
#include <cstdint>

namespace komba {

class Clock {
public:
    virtual ~Clock() = default;
    // Monotonic milliseconds; only differences mean anything.
    virtual int64_t NowMs() const = 0;
    virtual void SleepMs(int64_t ms) const = 0;
    // A protocol duration in milliseconds as this clock applies it.
    virtual int64_t Scale(int64_t ms) const { return ms; }
};

// The real clock: steady_clock, durations unchanged.
class SteadyClock : public Clock {
public:
    int64_t NowMs() const override;
    void SleepMs(int64_t ms) const override;
};

// Real time with every protocol duration multiplied by percent / 100 (at least 1 ms).
// Tests use it so a missing reply costs a fraction of the real wait.
class ScaledClock : public SteadyClock {
public:
    explicit ScaledClock(int percent) : percent_(percent) {}
    int64_t Scale(int64_t ms) const override;

private:
    int percent_;
};

// The clock used when none is given.
const Clock& DefaultClock();

}  // namespace komba
