// The read and send commands against the in-process simulated ESC.
#include "settings/flows/SettingsFlows.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>

#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

// A link whose ESC is connected and shown, as when the user presses a button.
struct Connected : SimLink {
    explicit Connected(sim::EscProfile p = sim::DefaultProfile(), sim::Faults f = {})
        : SimLink(std::move(p), std::move(f)) {
        Ticks(1);
        EXPECT_EQ(link.monitor().viewState, ViewState::Shown);
        host.messages.clear();
    }
};

TEST(ReadSettings, ReadsTheWholeSequenceAndSaysReadOk) {
    Connected t;
    t.link.settings.changed[5] = true;
    t.link.settings.dialPosition[5] = 4;
    t.link.settings.unsaved = true;
    size_t mark = t.channel.frames.size();
    FlowResult r = ReadSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::Done);
    // Each reply the record is filled from is read twice and must agree.
    const Frames expected = {{216}, {216}, {245}, {245}, {215}, {215}, {218}, {218},
                             {210}, {210}, {211}, {211}, {212}, {212}, {217}, {217},
                             {219}, {219}, {208}, {208}, {209}, {209}, {220}};
    EXPECT_EQ(t.FramesSince(mark), expected);
    EXPECT_EQ(t.host.messages, std::vector<std::string>{"Read OK"});
    const EscSettings& s = t.link.settings;
    EXPECT_FALSE(s.changed[5]);
    EXPECT_EQ(s.dialPosition[5], 0);
    EXPECT_FALSE(s.unsaved);
    EXPECT_EQ(s.edited, s.current);
    EXPECT_EQ(s.current[2], 4);   // cut-off character 44
    EXPECT_EQ(s.current[5], 12);  // brake strength custom option
    EXPECT_EQ(s.rotationText, "CCW");
    EXPECT_EQ(t.host.temperature, "25.0");  // the read shows Celsius alone
    EXPECT_TRUE(t.host.timerRunning);
    EXPECT_FALSE(t.channel.IsOpen());
}

bool IsPoll(const std::vector<uint8_t>& frame) {
    return frame.size() == 1 && (frame[0] == 250 || frame[0] == 249 || frame[0] == 233);
}

// The monitor holds the ESC not ready, and the ESC answers its polls so (214).
void HoldNotReady(Connected& t) {
    t.link.monitorState().escNotReady = true;
    t.channel.damage = [](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
        if (IsPoll(frame) && reply.size() > 1) reply[1] = 214;
    };
}

// The monitor's last poll held the ESC not ready; one damaged reply does that
// too. The read and the send ask the ESC once more on their own port: an ESC
// still not ready is refused after that one poll and nothing else, a ready one
// is read or written as usual.
TEST(SettingsFlows, AnEscHeldNotReadyIsAskedOnceMoreBeforeItIsRefused) {
    const struct {
        const char* name;
        bool stillNotReady;
    } cases[] = {{"still not ready", true}, {"a damaged poll before", false}};
    for (const auto& c : cases) {
        for (bool send : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (send ? ", send" : ", read"));
            Connected t;
            t.link.monitorState().escNotReady = true;
            if (c.stillNotReady) HoldNotReady(t);
            const size_t mark = t.channel.frames.size();
            const FlowResult r = send ? SendSettings(t.link) : ReadSettings(t.link);
            const Frames frames = t.FramesSince(mark);
            ASSERT_FALSE(frames.empty());
            EXPECT_TRUE(IsPoll(frames[0]));
            if (c.stillNotReady) {
                EXPECT_EQ(r.outcome, FlowOutcome::NotReady);
                EXPECT_EQ(t.host.messages, std::vector<std::string>{"Please connect the ESC"});
                EXPECT_EQ(frames.size(), 1u) << "nothing but the poll";
                EXPECT_TRUE(t.link.monitor().escNotReady);
            } else {
                EXPECT_EQ(r.outcome, FlowOutcome::Done);
                ASSERT_EQ(t.host.messages.size(), 1u);
                EXPECT_EQ(t.host.messages[0], send ? "Send OK" : "Read OK");
                EXPECT_FALSE(t.link.monitor().escNotReady);
            }
            EXPECT_TRUE(t.host.timerRunning);
        }
    }
}

TEST(ReadSettings, AfterADeclinedQuestionSendsZeroInsteadOfReading) {
    sim::EscProfile p = sim::DefaultProfile();
    p.state = sim::EscState::Waiting;
    SimLink t(p);
    t.host.defaultAnswer = false;
    t.Ticks(4);
    ASSERT_EQ(t.link.monitor().connectAnswer, ConnectDeclined);
    size_t mark = t.channel.frames.size();
    FlowResult r = ReadSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::Declined);
    EXPECT_EQ(t.FramesSince(mark), (Frames{{0}}));
    EXPECT_EQ(t.link.monitor().connectAnswer, ConnectNotAsked);
    EXPECT_EQ(t.host.events.back(), "decline withdrawn");
    EXPECT_TRUE(t.host.messages.empty());
}

TEST(ReadSettings, PortThatCannotOpenSendsNothingAndShowsNothing) {
    Connected t;
    t.channel.refuseOpen = true;
    size_t mark = t.channel.frames.size();
    FlowResult r = ReadSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::NoPort);
    EXPECT_TRUE(t.FramesSince(mark).empty());
    EXPECT_TRUE(t.host.messages.empty());
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(ReadSettings, PortVanishingMidReadIsReportedNotReadOk) {
    sim::Faults f;
    f.exitOn[218] = 3;  // the identification sent the first two
    Connected t(sim::DefaultProfile(), f);
    FlowResult r = ReadSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::PortLost);
    ASSERT_EQ(t.host.messages.size(), 1u);
    EXPECT_NE(t.host.messages[0].find("went away"), std::string::npos) << t.host.messages[0];
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(ReadSettings, ChecksumCcc1OverridesTheProfile) {
    struct Case {
        bool internal;
        int profile;
    };
    for (const Case& c : {Case{false, 9}, Case{true, 3}}) {
        sim::EscProfile p = sim::DefaultProfile();
        p.checksum2[0] = 0xcc;
        p.checksum2[1] = 0xc1;
        SimLink t(p);
        t.link.internalMode = c.internal;
        ReadSettings(t.link);
        EXPECT_EQ(t.link.settings.profile, c.profile) << "internal " << c.internal;
        EXPECT_EQ(t.link.settings.checksum2Text, "ccc1");
    }
}

// What the simulated ESC holds for parameter byte b.
uint8_t Held(const SimLink& t, int b) { return t.esc.Profile().settings[b]; }

TEST(SendSettings, WritesAllFifteenItemsInOrderAndVerifiesEach) {
    Connected t;
    ReadSettings(t.link);
    EscSettings& s = t.link.settings;
    s.edited[1] = 3;   // running mode
    s.edited[2] = 6;   // no protection: '/'
    s.edited[13] = 5;  // turbo delay
    s.changed[1] = s.changed[2] = s.changed[13] = true;
    s.ToggleRotation();  // CCW -> CW
    size_t mark = t.channel.frames.size();
    FlowResult r = SendSettings(t.link);
    ASSERT_EQ(r.outcome, FlowOutcome::Done);
    EXPECT_EQ(r.itemsWritten, 15);
    EXPECT_EQ(t.host.messages.back(), "Send OK");

    // Frame, then the dump that verifies it, for each item in the fixed order.
    const std::vector<uint8_t> commands = {235, 236, 226, 229, 230, 232, 227, 228,
                                           233, 234, 239, 224, 238, 225, 237};
    Frames sent = t.FramesSince(mark);
    // Once all items are in, the whole dump and the custom values are read back
    // (each twice, to agree): a damaged frame may have landed on another item.
    ASSERT_EQ(sent.size(), 2 * commands.size() + 4);
    for (size_t i = 0; i < commands.size(); ++i) {
        EXPECT_EQ(sent[2 * i][0], commands[i]) << "item " << i + 1;
        EXPECT_EQ(sent[2 * i + 1], std::vector<uint8_t>{216});
    }
    EXPECT_EQ(sent[sent.size() - 4], std::vector<uint8_t>{216});
    EXPECT_EQ(sent[sent.size() - 3], std::vector<uint8_t>{216});
    EXPECT_EQ(sent[sent.size() - 2], std::vector<uint8_t>{245});
    EXPECT_EQ(sent.back(), std::vector<uint8_t>{245});
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{235, 0}));
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{236, 47}));
    EXPECT_EQ(sent[4], (std::vector<uint8_t>{226, 2}));
    EXPECT_EQ(Held(t, 3), 2);
    EXPECT_EQ(Held(t, 1), 47);
    EXPECT_EQ(Held(t, 2), 4);
    EXPECT_EQ(Held(t, 12), 0);
    EXPECT_EQ(s.current, s.edited);
    for (int n = 1; n <= kParameterCount; ++n) EXPECT_FALSE(s.changed[n]) << n;
    EXPECT_FALSE(s.unsaved);
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(SendSettings, CustomBrakeStrengthSendsTheFourByteFrame) {
    Connected t;
    ReadSettings(t.link);
    EscSettings& s = t.link.settings;
    ASSERT_EQ(s.optionCount[5], 12);
    s.edited[5] = 12;
    s.SetCustomFromText(5, "35%");
    size_t mark = t.channel.frames.size();
    ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
    Frames sent = t.FramesSince(mark);
    EXPECT_EQ(sent[12], (std::vector<uint8_t>{227, 11, 0x00, 0x23}));
    EXPECT_EQ(t.esc.Profile().custom[10], 0x00);
    EXPECT_EQ(t.esc.Profile().custom[11], 0x23);
}

TEST(SendSettings, ACustomValueTheEscDidNotKeepIsNoSendOk) {
    Connected t;
    ReadSettings(t.link);
    t.link.settings.SetCustomFromText(5, "35%");
    // From the brake strength write on, the ESC reports another brake custom value.
    auto writing = std::make_shared<bool>(false);
    t.channel.damage = [writing](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
        if (frame[0] == 227) *writing = true;
        if (*writing && frame == std::vector<uint8_t>{245} && reply.size() > 11) reply[11] = 36;
    };
    FlowResult r = SendSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::WriteFailed);
    EXPECT_EQ(r.failedItem, "Brake Strength");
    ASSERT_FALSE(t.host.messages.empty());
    EXPECT_EQ(t.host.messages.back().rfind("Fail: ", 0), 0u);
    EXPECT_NE(t.host.messages.back().find("holds another custom value"), std::string::npos);
    EXPECT_EQ(std::count(t.host.messages.begin(), t.host.messages.end(), "Send OK"), 0);
}

TEST(SendSettings, CustomOptionWithoutTheFullCountSendsTwoBytes) {
    sim::EscProfile p = sim::DefaultProfile();
    p.counts[4] = 11;    // brake strength without its custom option
    p.settings[4] = 10;  // option 11
    Connected t(p);
    ReadSettings(t.link);
    ASSERT_EQ(t.link.settings.edited[5], 11);
    size_t mark = t.channel.frames.size();
    ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
    Frames sent = t.FramesSince(mark);
    ASSERT_GT(sent.size(), 12u);
    EXPECT_EQ(sent[12], (std::vector<uint8_t>{227, 10}));

    // Option 12 is no custom option here, and no option this ESC offers at all:
    // never written as something invented, the item keeps the code the ESC holds.
    t.link.settings.edited[5] = 12;
    mark = t.channel.frames.size();
    const FlowResult kept = SendSettings(t.link);
    EXPECT_EQ(kept.outcome, FlowOutcome::Done);
    EXPECT_EQ(kept.keptAsHeld, std::vector<std::string>{"Brake Strength"});
    sent = t.FramesSince(mark);
    ASSERT_GT(sent.size(), 12u);
    EXPECT_EQ(sent[12], (std::vector<uint8_t>{227, 10}));
    EXPECT_EQ(t.esc.Profile().settings[4], 10);
}

TEST(SendSettings, WriteRefusedTwiceThenAcceptedSucceeds) {
    sim::Faults f;
    f.refuseWrites = 2;
    Connected t(sim::DefaultProfile(), f);
    ReadSettings(t.link);
    size_t mark = t.channel.frames.size();
    ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
    Frames sent = t.FramesSince(mark);
    EXPECT_EQ(sent[0], (std::vector<uint8_t>{235, 1}));
    EXPECT_EQ(sent[1], (std::vector<uint8_t>{235, 1}));
    EXPECT_EQ(sent[2], (std::vector<uint8_t>{235, 1}));
    EXPECT_EQ(sent[3], std::vector<uint8_t>{216});
    EXPECT_EQ(t.host.messages.back(), "Send OK");
}

TEST(SendSettings, WriteNotReflectedInTheDumpIsSentAgain) {
    sim::Faults f;
    f.unreflected[230] = 1;
    Connected t(sim::DefaultProfile(), f);
    ReadSettings(t.link);
    t.link.settings.edited[4] = 2;  // a change, so the old dump byte cannot pass
    size_t mark = t.channel.frames.size();
    ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
    int throttleFrames = 0;
    for (const auto& frame : t.FramesSince(mark)) throttleFrames += frame[0] == 230;
    EXPECT_EQ(throttleFrames, 2);
}

TEST(SendSettings, WriteNeverAcceptedStopsAtTheBoundAndNamesTheItem) {
    sim::Faults f;
    f.refuseCommand = {227};
    Connected t(sim::DefaultProfile(), f);
    ReadSettings(t.link);
    size_t mark = t.channel.frames.size();
    FlowResult r = SendSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::WriteFailed);
    EXPECT_EQ(r.failedItem, "Brake Strength");
    EXPECT_EQ(r.itemsWritten, 6);  // rotation, cut-off, running mode, boost, punch, reverse
    ASSERT_FALSE(t.host.messages.empty());
    EXPECT_NE(t.host.messages.back().find("Brake Strength"), std::string::npos);
    EXPECT_EQ(t.host.messages.back().rfind("Fail: ", 0), 0u);
    int brakeFrames = 0, laterFrames = 0;
    for (const auto& frame : t.FramesSince(mark)) {
        brakeFrames += frame[0] == 227;
        laterFrames += frame[0] == 228;
    }
    EXPECT_EQ(brakeFrames, kMaxWriteTries);
    EXPECT_EQ(laterFrames, 0);
    EXPECT_FALSE(t.channel.IsOpen());
    EXPECT_TRUE(t.host.timerRunning);
}

TEST(SendSettings, MissingDumpNeverPassesForVerification) {
    // Acknowledged, but the dump never comes: an unchanged value must not count
    // as verified from an old buffer.
    Connected t;
    t.channel.damage = [](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
        if (frame == std::vector<uint8_t>{216}) reply.clear();
    };
    FlowResult r = SendSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::WriteFailed);
    EXPECT_EQ(r.failedItem, "Motor Rotation");
}

TEST(SendSettings, PortVanishingMidSendStopsWithItsMessage) {
    sim::Faults f;
    f.exitOn[227] = 1;
    Connected t(sim::DefaultProfile(), f);
    FlowResult r = SendSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::PortLost);
    EXPECT_NE(t.host.messages.back().find("went away"), std::string::npos);
}

// Each way out of the two commands hands the port and the monitor back once: the
// port closed, the monitor restarted once, the window redrawn once.
TEST(SettingsFlows, EveryEndingRestoresThePortAndTheMonitorOnce) {
    struct Case {
        const char* name;
        bool send;
        std::function<void(Connected&)> arrange;
        FlowOutcome outcome;
    };
    const Case cases[] = {
        {"read", false, [](Connected&) {}, FlowOutcome::Done},
        {"read, no port", false, [](Connected& t) { t.channel.refuseOpen = true; },
         FlowOutcome::NoPort},
        {"read, not ready", false, HoldNotReady, FlowOutcome::NotReady},
        {"read, declined", false,
         [](Connected& t) { t.link.monitorState().connectAnswer = ConnectDeclined; },
         FlowOutcome::Declined},
        {"send", true, [](Connected&) {}, FlowOutcome::Done},
        {"send, no port", true, [](Connected& t) { t.channel.refuseOpen = true; },
         FlowOutcome::NoPort},
        {"send, not ready", true, HoldNotReady, FlowOutcome::NotReady},
        {"send, value not offered (kept as the ESC had it)", true,
         [](Connected& t) { t.link.settings.edited[1] = t.link.settings.optionCount[1] + 1; },
         FlowOutcome::Done},
    };
    for (const Case& c : cases) {
        Connected t;
        c.arrange(t);
        const int redraws = t.host.redraws;
        const size_t traces = t.host.traces.size();
        const FlowResult r = c.send ? SendSettings(t.link) : ReadSettings(t.link);
        EXPECT_EQ(r.outcome, c.outcome) << c.name;
        EXPECT_FALSE(t.channel.IsOpen()) << c.name;
        EXPECT_TRUE(t.host.timerRunning) << c.name;
        EXPECT_EQ(t.host.redraws, redraws + 1) << c.name;
        EXPECT_EQ(t.host.TracedSince(traces, "\nTimer: started"), 1) << c.name;
    }
}

}  // namespace
}  // namespace komba::test
