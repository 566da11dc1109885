#include "link/Clock.h"

#include <chrono>
#include <thread>

#include "link/WhileWaiting.h"

namespace komba {

int64_t SteadyClock::NowMs() const {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void SteadyClock::SleepMs(int64_t ms) const {
    if (ms <= 0) return;
    if (!WhileWaitingInstalled()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    // A pause is a minimum the ESC needs: the front end's turns fill it, and the
    // pause ends no earlier than asked (a turn may end it a little later).
    const int64_t end = NowMs() + ms;
    for (int64_t left = ms; left > 0; left = end - NowMs()) {
        const int64_t slice = left < kWhileWaitingSliceMs ? left : kWhileWaitingSliceMs;
        std::this_thread::sleep_for(std::chrono::milliseconds(slice));
        WhileWaiting();
    }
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
