// The snapshot before a send and a defaults load against the escsim program on
// a pseudo-terminal: the store holds what escsim's state file held before the
// write, and the state file shows the write.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "link/ConnectionMonitor.h"
#include "link/EscPort.h"
#include "settings/ParameterCatalogue.h"
#include "settings/flows/SettingsFlows.h"
#include "setups/StoreSnapshotKeeper.h"
#include "sim/ProfileText.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/RecordingHost.h"

namespace komba::test {
namespace {

struct PtyEsc {
    PtyEsc() : port(clock), link(port, host, nullptr, clock) {
        sim = std::make_unique<EscsimProcess>(
            KOMBA_ESCSIM_PATH, std::vector<std::string>{"--state", dir.File("state")});
        link.port.path = sim->path();
        link.StartMonitor();
        for (int i = 0; i < 1 && host.timerRunning; ++i) OnMonitorTick(link);
    }
    sim::EscProfile State() const {
        std::ifstream in(dir.File("state"));
        std::stringstream text;
        text << in.rdbuf();
        sim::EscProfile p = sim::DefaultProfile();
        std::string error;
        EXPECT_TRUE(sim::ParseProfile(text.str(), p, error)) << error;
        return p;
    }

    TempDir dir;
    TempDir store;
    ScaledClock clock{100};
    CEscPort port;
    RecordingHost host;
    EscLink link;
    std::unique_ptr<EscsimProcess> sim;
};

// The options the state file's settings dump stands for.
ParamArray OptionsOf(const sim::EscProfile& p) {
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
    t.link.keeper = &keeper;
    ASSERT_EQ(FlowOutcome::Done, ReadSettings(t.link).outcome);

    const sim::EscProfile first = t.State();
    t.link.settings.edited[5] = 3;
    t.link.settings.changed[5] = true;
    ASSERT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);
    const sim::EscProfile second = t.State();
    EXPECT_NE(OptionsOf(first), OptionsOf(second));

    t.link.settings.AdoptDefaults();
    ASSERT_EQ(FlowOutcome::Done, SendSettings(t.link).outcome);

    SetupStore store(t.store.path());
    const std::vector<komba::Setup> kept = store.List();  // newest first
    ASSERT_EQ(2u, kept.size());
    EXPECT_EQ(0u, kept[0].name.find("before defaults "));
    EXPECT_EQ(0u, kept[1].name.find("before send "));
    EXPECT_EQ(OptionsOf(second), kept[0].options);
    EXPECT_EQ(OptionsOf(first), kept[1].options);
    EXPECT_EQ(first.custom[11], kept[1].custom[11]);
    EXPECT_EQ(first.settings[kRotationDumpByte], kept[1].rotation);
    EXPECT_EQ(first.lotId1, kept[1].esc.lotId1);
    EXPECT_EQ(first.lotId2, kept[1].esc.lotId2);
    const sim::EscProfile last = t.State();
    for (int b = 1; b <= 16; ++b) {
        if (b == 8) continue;  // never written
        EXPECT_EQ(last.defaults[b], last.settings[b]) << "dump byte " << b;
    }
}

}  // namespace
}  // namespace komba::test
