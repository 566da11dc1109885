// The real serial channel, monitor and flows against the escsim program over a
// pseudo-terminal: the hardware-in-the-loop cases, with the simulator's own log
// of what it received.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "link/ConnectionMonitor.h"
#include "link/EscPort.h"
#include "settings/flows/SettingsFlows.h"
#include "sim/ProfileText.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/RecordingHost.h"

namespace komba::test {
namespace {

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

// escsim on a pty, the real port and a link as the window has it.
struct PtyLink {
    explicit PtyLink(std::vector<std::string> args, int clockPercent = 100)
        : clock(clockPercent), port(clock), link(port, host, nullptr, clock) {
        args.insert(args.end(), {"--log", dir.File("frames.log"), "--state", dir.File("state")});
        sim = std::make_unique<EscsimProcess>(KOMBA_ESCSIM_PATH, args);
        link.port.path = sim->path();
        link.StartMonitor();
    }
    void Ticks(int n) {
        for (int i = 0; i < n && host.timerRunning; ++i) OnMonitorTick(link);
    }
    std::vector<std::string> Frames() const { return Lines(dir.File("frames.log")); }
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
    ScaledClock clock;
    CEscPort port;
    RecordingHost host;
    EscLink link;
    std::unique_ptr<EscsimProcess> sim;
};

TEST(PtyEsc, ConnectsReadsAndSendsOverThePty) {
    PtyLink t({});
    ASSERT_TRUE(t.sim->ok());
    t.Ticks(1);
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    EXPECT_EQ(ReadSettings(t.link).outcome, FlowOutcome::Done);
    EXPECT_EQ(t.host.messages.back(), "Read OK");
    EscSettings& s = t.link.settings;
    s.edited[5] = 3;
    s.ToggleRotation();
    ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
    EXPECT_EQ(t.host.messages.back(), "Send OK");
    sim::EscProfile held = t.State();
    EXPECT_EQ(held.settings[4], 2);
    EXPECT_EQ(held.settings[12], s.rotation);
}

TEST(PtyEsc, PacedLineKeepsRepliesInStep) {
    // At the real byte rate the unused tail of a reply is still on the line when
    // the next command goes out; it must not shift the replies after it. The
    // deadlines are stretched so that a busy machine, which delays escsim's
    // bytes, cannot cost a retry: only a reply out of step can.
    PtyLink t({"--pace"}, 400);
    t.Ticks(1);
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(ReadSettings(t.link).outcome, FlowOutcome::Done);
        EXPECT_EQ(t.link.settings.versionText, "V4.1-0");
        EXPECT_EQ(t.link.settings.firmwareName, "MOD1");
        EXPECT_EQ(t.link.settings.checksum2Text, "051a");
        t.host.traces.clear();
        ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
        int writes = 0;
        for (const std::string& line : t.host.traces) {
            if (line.find("write ") == std::string::npos) continue;
            ++writes;
            EXPECT_NE(line.find(": 1 tries"), std::string::npos) << line;
        }
        EXPECT_EQ(writes, 15);
    }
}

TEST(PtyEsc, SecondSessionConnectsToAnEscStillOpenForProgramming) {
    // The ESC stays open for programming after a session ends and answers the
    // next session's idle poll with its longer connected reply.
    PtyLink t({"--pace"});
    t.Ticks(1);
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    RecordingHost host2;
    CEscPort port2;
    EscLink second(port2, host2, nullptr);
    second.port.path = t.sim->path();
    second.StartMonitor();
    for (int i = 0; i < 3 && second.monitor().viewState != ViewState::Shown; ++i) OnMonitorTick(second);
    EXPECT_EQ(second.monitor().viewState, ViewState::Shown);
    EXPECT_EQ(second.settings.versionText, "V4.1-0");
}

TEST(PtyEsc, EscThatStopsAnsweringIsDroppedAtTheFourthMissedPoll) {
    PtyLink t({"--stop-after-polls", "3"}, 50);
    t.Ticks(2);
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    t.Ticks(3);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown);
    t.Ticks(1);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Hidden);
    EXPECT_EQ(t.link.monitor().identified, 0);
}

TEST(PtyEsc, ConnectQuestionOnceAndDeclinedReadSendsZero) {
    PtyLink t({"--start", "waiting"});
    t.host.defaultAnswer = false;
    t.Ticks(8);
    EXPECT_EQ(t.host.questions, std::vector<std::string>{"Connect ESC?"});
    ASSERT_EQ(t.link.monitor().connectAnswer, ConnectDeclined);
    const size_t before = t.Frames().size();
    EXPECT_EQ(ReadSettings(t.link).outcome, FlowOutcome::Declined);
    std::vector<std::string> frames = t.Frames();
    ASSERT_EQ(frames.size(), before + 1);
    EXPECT_EQ(frames.back(), "0");
}

TEST(PtyEsc, WriteRefusedTwiceThenAcceptedSucceeds) {
    PtyLink t({"--refuse-writes", "2"});
    t.Ticks(1);
    ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
    std::vector<std::string> frames = t.Frames();
    int rotationFrames = 0;
    for (const auto& f : frames) rotationFrames += f.rfind("235 ", 0) == 0;
    EXPECT_EQ(rotationFrames, 3);
}

TEST(PtyEsc, WriteNeverAcceptedEndsWithTheBoundsMessage) {
    PtyLink t({"--refuse-command", "236"});
    t.Ticks(1);
    FlowResult r = SendSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::WriteFailed);
    EXPECT_EQ(r.failedItem, "Voltage Cutoff");
    EXPECT_NE(t.host.messages.back().find("Voltage Cutoff"), std::string::npos);
    EXPECT_FALSE(t.port.IsOpen());
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(PtyEsc, PortVanishingMidReadEndsCleanly) {
    PtyLink t({"--exit-on", "218:3"});  // the identification reads it twice
    t.Ticks(1);
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    FlowResult r = ReadSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::PortLost);
    EXPECT_NE(t.host.messages.back().find("went away"), std::string::npos);
    EXPECT_TRUE(t.sim->WaitExit(2000));
    // The monitor goes on without a port and without hanging.
    t.Ticks(7);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Hidden);
}

TEST(PtyEsc, PortPathThatDoesNotExist) {
    RecordingHost host;
    CEscPort port;
    EscLink link(port, host, nullptr);
    link.port.path = "/dev/komba-missing-port";
    FlowResult r = ReadSettings(link);
    EXPECT_EQ(r.outcome, FlowOutcome::NoPort);
    EXPECT_EQ(r.portError.kind, PortErrorKind::NotFound);
    EXPECT_NE(DescribePortError(r.portError).find("does not exist"), std::string::npos);
}

}  // namespace
}  // namespace komba::test
