#pragma once
// An ESC link wired to the in-process simulated ESC and a recording host.
#include <memory>
#include <string>
#include <vector>

#include "link/ConnectionMonitor.h"
#include "link/EscLink.h"
#include "sim/EscSimulator.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SimChannel.h"

namespace komba::test {

struct SimLink {
    explicit SimLink(sim::EscProfile profile = sim::DefaultProfile(), sim::Faults faults = {})
        : esc(std::move(profile), std::move(faults)), channel(esc), link(channel, host, nullptr, clock) {
        link.port.path = "/dev/sim";
        link.StartMonitor();
    }

    // Runs monitor ticks while the timer runs, at most `n`.
    void Ticks(int n) {
        for (int i = 0; i < n && host.timerRunning; ++i) OnMonitorTick(link);
    }

    // The frames written since `from`, as lists of bytes.
    std::vector<std::vector<uint8_t>> FramesSince(size_t from) const {
        return {channel.frames.begin() + static_cast<long>(from), channel.frames.end()};
    }

    sim::EscSimulator esc;
    ScaledClock clock{1};  // no time passes in-process; keep the retry pauses short
    SimChannel channel;
    RecordingHost host;
    EscLink link;
};

using Frames = std::vector<std::vector<uint8_t>>;

}  // namespace komba::test
