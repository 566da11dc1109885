// How close the read and send commands come to the wire: each runs against
// escsim paced at 19200 baud over a pseudo-terminal, and its time is compared
// with the floor, the bytes on the wire both ways at 10 bits a byte plus the
// fixed waits these commands have (none: their open has no settling pause).
// The byte count comes from the same command run against the simulated ESC in
// this process, so the floor follows the protocol as the simulator answers it.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include "link/EscPort.h"
#include "settings/flows/SettingsFlows.h"
#include "sim/EscSimulator.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SimChannel.h"

using namespace komba;

namespace {

constexpr double kBitsPerByte = 10;
constexpr double kBaud = 19200;
constexpr int kRuns = 10;
constexpr double kTarget = 1.15;

// The bytes a command puts on the wire both ways, counted against the
// simulated ESC in this process.
size_t WireBytes(bool send) {
    sim::EscSimulator esc;
    test::SimChannel channel(esc);
    test::RecordingHost host;
    ScaledClock fast(1);
    EscLink link(channel, host, nullptr, fast);
    link.port.path = "/dev/counting";
    // The send writes what a read filled in (custom frames are longer), as in the
    // measured runs, which follow a read.
    FlowResult r = ReadSettings(link);
    if (send && r.outcome == FlowOutcome::Done) {
        channel.wireBytes = 0;
        r = SendSettings(link);
    }
    return r.outcome == FlowOutcome::Done ? channel.wireBytes : 0;
}

struct Stats {
    double median;
    double best;
};

Stats Measure(EscLink& link, bool send) {
    std::vector<double> ms;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = std::chrono::steady_clock::now();
        FlowResult r = send ? SendSettings(link) : ReadSettings(link);
        const auto end = std::chrono::steady_clock::now();
        if (r.outcome != FlowOutcome::Done) {
            std::fprintf(stderr, "%s failed\n", send ? "send" : "read");
            return {0, 0};
        }
        ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    std::sort(ms.begin(), ms.end());
    return {ms[ms.size() / 2], ms.front()};
}

}  // namespace

int main() {
    test::EscsimProcess sim(KOMBA_ESCSIM_PATH, {"--pace"});
    if (!sim.ok()) {
        std::fprintf(stderr, "escsim did not start\n");
        return 1;
    }
    CEscPort port;
    test::RecordingHost host;
    EscLink link(port, host, nullptr);
    link.port.path = sim.path();

    bool pass = true;
    std::printf("%-5s %8s %10s %10s %10s %7s\n", "cmd", "bytes", "floor ms", "median ms",
                "best ms", "ratio");
    for (bool send : {false, true}) {
        const size_t bytes = WireBytes(send);
        const double floorMs = static_cast<double>(bytes) * kBitsPerByte / kBaud * 1000.0;
        Stats s = Measure(link, send);
        const double ratio = s.median / floorMs;
        pass = pass && ratio <= kTarget && s.median > 0;
        std::printf("%-5s %8zu %10.1f %10.1f %10.1f %7.3f\n", send ? "send" : "read", bytes,
                    floorMs, s.median, s.best, ratio);
    }
    std::printf("target: ratio <= %.2f (median of %d runs): %s\n", kTarget, kRuns,
                pass ? "met" : "NOT met");
    return pass ? 0 : 1;
}
