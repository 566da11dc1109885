// The snapshot before a send and a defaults load against the escsim program on
// a pseudo-terminal: the store holds what escsim's state file held before the
// write, and the state file shows the write.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "firmware/flows/FirmwareUpdate.h"
#include "link/ConnectionMonitor.h"
#include "link/EscPort.h"
#include "settings/ParameterCatalogue.h"
#include "settings/flows/SettingsFlows.h"
#include "setups/RestoreAfterFlash.h"
#include "setups/StoreSnapshotKeeper.h"
#include "sim/ProfileText.h"
#include "sim/TestFirmware.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/RecordingHost.h"

namespace komba::test {
namespace {

// Runs escsim as a child process on a pseudo-terminal, with its state file in dir. It connects an
// EscLink to it through a scaled clock, so tests drive the real port code against a simulated ESC
// and then read back what the simulator stored. The members are declared in the order the
// constructor's initializer list needs them: clock, port and host exist before link is built from
// them.
struct PtyEsc {
    // clockPercent scales the clock's speed; at 100 the simulated time runs as written.
    explicit PtyEsc(std::vector<std::string> args = {}, int clockPercent = 100)
        : clock(clockPercent), port(clock), link(port, host, nullptr, clock) {
        // The state file path is appended after any caller arguments, so every instance writes its
        // state into its own dir.
        args.insert(args.end(), {"--state", dir.File("state")});
        sim = std::make_unique<EscsimProcess>(KOMBA_ESCSIM_PATH, args);
        // The port must point at the child's pty before the monitor starts, or the first tick
        // would have no device to open.
        link.port.path = sim->path();
        link.StartMonitor();
        // Runs at most one monitor tick, and only while the host's timer is running; the tests
        // then expect the view to be Shown.
        for (int i = 0; i < 1 && host.timerRunning; ++i) OnMonitorTick(link);
    }
    // The state file is parsed over DefaultProfile, so fields the file does not set keep their
    // default values; a parse failure fails the test but still returns the profile.
    sim::EscProfile State() const {
        std::ifstream in(dir.File("state"));
        std::stringstream text;
        text << in.rdbuf();
        sim::EscProfile p = sim::DefaultProfile();
        std::string error;
        EXPECT_TRUE(sim::ParseProfile(text.str(), p, error)) << error;
        return p;
    }

    // dir holds escsim's state file and store holds the setups store, so the two never share a
    // folder.
    TempDir dir;
    TempDir store;
    ScaledClock clock;
    CEscPort port;
    RecordingHost host;
    EscLink link;
    std::unique_ptr<EscsimProcess> sim;
};

// The options the state file's settings dump stands for.
ParamArray OptionsOf(const sim::EscProfile& p) {
    // Index 0 is left zero; parameters 1 to kParameterCount each take the option that their dump
    // byte maps to.
    ParamArray options{};
    for (int n = 1; n <= kParameterCount; ++n) {
        options[n] = SettingsOption(n, p.settings[FindParameter(n)->dumpByte]);
    }
    return options;
}

TEST(PtySnapshots, KeepWhatEscsimHeldBeforeASendAndADefaultsLoad) {
    PtyEsc t;
    ASSERT_TRUE(t.sim->ok());
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    StoreSnapshotKeeper keeper(t.store.path());
    // With the keeper attached, each send and each defaults load first keeps a snapshot of what
    // the ESC held.
    t.link.keeper = &keeper;
    ASSERT_EQ(FlowOutcome::Done, ReadSettings(t.link).outcome);

    const sim::EscProfile first = t.State();
    // Parameter 5 is edited to option 3 and marked changed, so that the send has something to
    // write.
    t.link.settings.edited[5] = 3;
    t.link.settings.changed[5] = true;
    ASSERT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
    const sim::EscProfile second = t.State();
    // Checks that the send really changed escsim's state, so the two snapshots can be told apart
    // below.
    EXPECT_NE(OptionsOf(first), OptionsOf(second));

    // Adopting the defaults and sending them makes the second snapshot, taken from the state after
    // the first send.
    t.link.settings.AdoptDefaults();
    ASSERT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);

    SetupStore store(t.store.path());
    // List returns the newest first, so kept[0] is the defaults snapshot and kept[1] is the send
    // snapshot.
    const std::vector<komba::Setup> kept = store.List();  // newest first
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ(0u, kept[0].name.find("before defaults "));
    EXPECT_EQ(0u, kept[1].name.find("before send "));
    EXPECT_EQ(OptionsOf(second), kept[0].options);
    EXPECT_EQ(OptionsOf(first), kept[1].options);
    // Besides the options, the snapshot keeps the custom bytes, the rotation and both lot ids from
    // before the send.
    EXPECT_EQ(first.custom[11], kept[1].custom[11]);
    EXPECT_EQ(first.settings[kRotationDumpByte], kept[1].rotation);
    EXPECT_EQ(first.lotId1, kept[1].esc.lotId1);
    EXPECT_EQ(first.lotId2, kept[1].esc.lotId2);
    const sim::EscProfile last = t.State();
    // After the defaults load, every dump byte from 1 to 16 except 8 must equal escsim's default
    // value.
    for (int b = 1; b <= 16; ++b) {
        if (b == 8) continue;  // never written
        EXPECT_EQ(last.defaults[b], last.settings[b]) << "dump byte " << b;
    }
}

TEST(PtySnapshots, AFlashIsFollowedByTheSettingsFromBeforeIt) {
    // The new firmware offers running mode (dump byte 3) with one option fewer.
    TempDir profile;
    std::ofstream(profile.File("r.esc")) << "version = \"Solvanta-R\"\n";
    // The profile names the firmware version; the flashed-count argument is the one that changes
    // the option count of dump byte 3.
    PtyEsc t({"--profile", profile.File("r.esc"), "--flashed-count", "3:3"});
    ASSERT_TRUE(t.sim->ok());
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    const sim::EscProfile original = t.State();
    ASSERT_EQ(4, original.counts[3]);

    TempDir assets;
    // A three-block image is written into a fresh assets folder, which the firmware context then
    // uses as its source.
    sim::SpgRequest request;
    request.blocks = 3;
    sim::SpgFile image;
    std::string error;
    ASSERT_TRUE(sim::BuildSpg(request, image, error)) << error;
    std::ofstream(assets.File("r-mod1 V30.spg"), std::ios::binary) << image.text;
    FirmwareChooser chooser;
    EscTypeChooser escType;
    FirmwareContext context(t.link, chooser, escType, assets.path() + "/");
    // Every question the flow asks the host is answered yes, including the confirmation of the
    // update.
    t.host.defaultAnswer = true;  // "Confirm Update?"
    StoreSnapshotKeeper keeper(t.store.path());
    t.link.keeper = &keeper;
    UpdateFirmware(context);
    // On failure, the assertion shows the last message the host received, or "no message" if it
    // received none.
    ASSERT_NE(t.host.messages.end(),
              std::find(t.host.messages.begin(), t.host.messages.end(), "OK: Download Success"))
        << (t.host.messages.empty() ? "no message" : t.host.messages.back());
    // The flash snapshot must hold the options from before the update, matching the state read at
    // start.
    ASSERT_TRUE(keeper.LastFlashSnapshot().has_value());
    EXPECT_EQ(OptionsOf(original), keeper.LastFlashSnapshot()->options);

    ApplyReport report;
    ASSERT_EQ(FlowOutcome::Done,
              RestoreAfterFlash(t.link, *keeper.LastFlashSnapshot(), report).outcome);
    // Only parameter 1 is reported as skipped, so it is the one expected at its new default below.
    EXPECT_EQ(std::vector<int>{1}, report.skipped);
    const sim::EscProfile now = t.State();
    EXPECT_EQ(3, now.counts[3]);
    for (int n = 1; n <= kParameterCount; ++n) {
        const size_t b = static_cast<size_t>(FindParameter(n)->dumpByte);
        // Parameter 1 ends at escsim's default; every other parameter is back at its value from
        // before the flash.
        EXPECT_EQ(n == 1 ? now.defaults[b] : original.settings[b], now.settings[b]) << n;
    }
    EXPECT_EQ(original.custom, now.custom);
    // The flash adds exactly one setup to the store, the snapshot named for the firmware update.
    const std::vector<komba::Setup> kept = SetupStore(t.store.path()).List();
    ASSERT_EQ(1u, kept.size());
    EXPECT_EQ(0u, kept[0].name.find("before firmware update "));
}

}  // namespace
}  // namespace komba::test
