#include "link/Clock.h"

#include <chrono>
#include <thread>

namespace komba {

int64_t SteadyClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepMs(int64_t ms) const {
    if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

int64_t ScaledClock::Scale(int64_t ms) const {
    if (ms <= 0) return ms;
    int64_t scaled = ms * percent_ / 100;
    return scaled < 1 ? 1 : scaled;
}

const Clock& DefaultClock() {
    static const SteadyClock clock;
    return clock;
}

}  // namespace komba
