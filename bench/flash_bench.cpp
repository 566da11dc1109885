// How close a firmware flash and a program card download come to the wire.
// Each runs against escsim paced at 19200 baud over a pseudo-terminal; its time
// is compared with the floor: the bytes on the wire both ways at 10 bits a byte
// plus the fixed waits of the protocols. The byte count comes from the same
// command run against the simulated ESC in this process.
#include <chrono>
#include <cstdio>
#include <fstream>
#include <string>

#include "firmware/flows/FirmwareUpdate.h"
#include "link/ConnectionMonitor.h"
#include "link/EscPort.h"
#include "sim/ProfileText.h"
#include "sim/TestFirmware.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/RecordingHost.h"
#include "tests/support/SimChannel.h"

using namespace komba;

namespace {

constexpr double kBitsPerByte = 10;
constexpr double kBaud = 19200;

// Fixed waits of a flash: the wake (100, 100, 20), the pause before the
// transfer (120), before leaving the loader (2500), after the leave byte (50),
// in the verification (1000) and after each identity write (1000, 1000).
constexpr double kFlashWaitsMs = 100 + 100 + 20 + 120 + 2500 + 50 + 1000 + 1000 + 1000;
// Of a card: the pause after the last row (1000) and the read that the card
// does not answer (twice its 1000 ms time-out).
constexpr double kCardWaitsMs = 1000 + 2000;

struct Job {
    const char* name;
    sim::EscProfile profile;
    std::string file;
    std::string text;
    double waitsMs;
    double target;
    const char* success;
};

// Connects, runs the update command once, returns what crossed the wire.
size_t WireBytes(const Job& job, const std::string& assets) {
    sim::EscSimulator esc(job.profile);
    test::SimChannel channel(esc);
    test::RecordingHost host;
    host.defaultAnswer = true;
    ScaledClock fast(1);
    EscLink link(channel, host, nullptr, fast);
    link.port.path = "/dev/counting";
    link.StartMonitor();
    OnMonitorTick(link);
    FirmwareChooser chooser;
    EscTypeChooser escType;
    FirmwareContext c(link, chooser, escType, assets);
    channel.wireBytes = 0;
    UpdateFirmware(c);
    return channel.wireBytes;
}

double MeasureMs(const Job& job, const std::string& assets, const std::string& profilePath,
                 bool& ok) {
    test::EscsimProcess sim(KOMBA_ESCSIM_PATH, {"--pace", "--profile", profilePath});
    CEscPort port;
    test::RecordingHost host;
    host.defaultAnswer = true;
    EscLink link(port, host, nullptr);
    link.port.path = sim.path();
    link.StartMonitor();
    OnMonitorTick(link);
    FirmwareChooser chooser;
    EscTypeChooser escType;
    FirmwareContext c(link, chooser, escType, assets);
    const auto start = std::chrono::steady_clock::now();
    UpdateFirmware(c);
    const auto end = std::chrono::steady_clock::now();
    ok = false;
    for (const auto& m : host.messages) ok = ok || m == job.success;
    return std::chrono::duration<double, std::milli>(end - start).count();
}

}  // namespace

int main() {
    test::TempDir dir;
    const std::string assets = dir.path() + "/";

    Job flash{"flash", sim::DefaultProfile(), "r-drift V31.spg", "", kFlashWaitsMs, 1.05,
              "OK: Download Success"};
    flash.profile.version = "Solvanta-R";
    flash.profile.productId = 0xD8;
    sim::SpgRequest spg;
    spg.blocks = 120;
    sim::SpgFile image;
    std::string error;
    if (!sim::BuildSpg(spg, image, error)) return 1;
    flash.text = image.text;

    Job card{"card", sim::DefaultProfile(), "LED KOMBA V12.pgd", "", kCardWaitsMs, 1.10,
             "OK: Download success"};
    card.profile.card = sim::CardKind::Led;
    sim::PgdRequest pgd;
    pgd.lines = 256;  // 4 KB
    sim::PgdFile cardFile;
    if (!sim::BuildPgd(pgd, cardFile, error)) return 1;
    card.text = cardFile.text;

    bool pass = true;
    std::printf("%-6s %8s %10s %12s %7s %7s\n", "job", "bytes", "floor ms", "measured ms", "ratio",
                "target");
    for (Job* job : {&flash, &card}) {
        for (const char* stale : {"r-drift V31.spg", "LED KOMBA V12.pgd"}) {
            std::remove((assets + stale).c_str());
        }
        std::ofstream(assets + job->file, std::ios::binary) << job->text;
        const std::string profilePath = dir.File("esc.profile");
        std::ofstream(profilePath) << sim::FormatProfile(job->profile);

        const size_t bytes = WireBytes(*job, assets);
        const double floorMs = bytes * kBitsPerByte / kBaud * 1000.0 + job->waitsMs;
        bool ok = false;
        const double ms = MeasureMs(*job, assets, profilePath, ok);
        const double ratio = ms / floorMs;
        const bool met = ok && ratio <= job->target;
        pass = pass && met;
        std::printf("%-6s %8zu %10.1f %12.1f %7.3f %7.2f%s\n", job->name, bytes, floorMs, ms,
                    ratio, job->target, ok ? "" : "  (did not succeed)");
    }
    std::printf("targets: %s\n", pass ? "met" : "NOT met");
    return pass ? 0 : 1;
}
