// The connection monitor against the in-process simulated ESC: what it sends,
// what it shows, and when it asks and gives up.
#include <gtest/gtest.h>

#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

using sim::EscState;

TEST(ConnectionMonitor, ReadyEscIsConfirmedIdentifiedAndShownInOneTick) {
    // SimLink wires the monitor to the in-process simulated ESC; one tick against a ready ESC both
    // identifies it and runs the identified branch.
    SimLink t;
    t.Ticks(1);
    // Every reply shown or kept as the ESC's is read twice and must agree.
    const Frames expected = {{250},
                             {213},
                             {213},
                             {213},
                             {215},
                             {215},
                             {216},
                             {216},
                             {245},
                             {245},
                             {215},
                             {215},
                             {218},
                             {218},
                             {210},
                             {210},
                             {211},
                             {211},
                             {212},
                             {212},
                             {217},
                             {217},
                             {219},
                             {219},
                             {208},
                             {208},
                             {209},
                             {209},
                             {220},
                             // identified branch of the same tick: poll, live values
                             {250},
                             {217},
                             {217},
                             {219},
                             {219}};
    // FramesSince(0) holds every frame sent since the link was made, in order, so the whole list
    // must match exactly.
    EXPECT_EQ(t.FramesSince(0), expected);
    EXPECT_EQ(t.link.monitor().identified, 1);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown);
    EXPECT_TRUE(t.link.monitor().escPresent);
    EXPECT_TRUE(t.host.escReady);
    EXPECT_EQ(t.host.events, std::vector<std::string>{"esc ready"});
    // Identification fills the settings record from the replies read above.
    EXPECT_EQ(t.link.settings.versionText, "V4.1-0");
    EXPECT_EQ(t.link.settings.versionMarker, 35);
    EXPECT_EQ(t.link.settings.firmwareName, "MOD1");
    EXPECT_EQ(t.link.settings.profile, 1);
    EXPECT_EQ(t.link.settings.checksum2Text, "051a");
    EXPECT_EQ(t.host.temperature, "25.0 C / 77 F");
    EXPECT_EQ(t.host.voltage, "7.4");
    EXPECT_EQ(t.host.layouts, std::vector<int>{1});
    // The tick closes the port again before it returns.
    EXPECT_FALSE(t.channel.IsOpen());
}

TEST(ConnectionMonitor, LaterTicksOnlyPollAndRefreshLiveValues) {
    SimLink t;
    t.Ticks(1);
    // Marks the frame count after the first tick, so only the later ticks' frames are compared.
    size_t mark = t.channel.frames.size();
    t.Ticks(2);
    // Each later tick sends the poll 250 and two readings each of 217 and 219, without identifying
    // again.
    const Frames expected = {{250}, {217}, {217}, {219}, {219}, {250}, {217}, {217}, {219}, {219}};
    EXPECT_EQ(t.FramesSince(mark), expected);
}

TEST(ConnectionMonitor, LiveValuesComeOnlyFromWholeSteadyReplies) {
    SimLink t;
    t.Ticks(1);
    ASSERT_EQ(t.host.temperature, "25.0 C / 77 F");
    // A short answer, none, and a flipped bit that differs from one reading to
    // the next. (A first byte other than the command is the ESC's own business.)
    const std::vector<std::vector<uint8_t>> damaged = {{217}, {}, {217, 0}};
    for (const std::vector<uint8_t>& reply : damaged) {
        int n = 0;
        t.channel.damage = [&](const std::vector<uint8_t>& frame, std::vector<uint8_t>& r) {
            if (frame != std::vector<uint8_t>{217}) return;
            r = reply;
            // n rises with each damaged reply, so the two readings of one tick differ: 25 ^ 1 =
            // 24, then 25 ^ 2 = 27, and neither is shown.
            if (r.size() == 2 && r[0] == 217) r[1] = static_cast<uint8_t>(25 ^ (1 << (n++ % 8)));
        };
        t.Ticks(1);
        // The values from the first tick stay shown when the replies are short, missing or
        // unsteady.
        EXPECT_EQ(t.host.temperature, "25.0 C / 77 F") << reply.size();
        EXPECT_EQ(t.host.voltage, "7.4");
    }
}

TEST(ConnectionMonitor, ConnectQuestionComesAtTheThirdWaitingStatusOnly) {
    sim::EscProfile p = sim::DefaultProfile();
    p.state = EscState::Waiting;
    SimLink t(p);
    t.host.answers = {true};
    // Two waiting statuses ask nothing; the question comes on the third tick.
    t.Ticks(2);
    EXPECT_TRUE(t.host.questions.empty());
    t.Ticks(1);
    ASSERT_EQ(t.host.questions, std::vector<std::string>{"Connect ESC?"});
    EXPECT_EQ(t.link.monitor().connectAnswer, ConnectYes);
    EXPECT_TRUE(t.host.timerRunning);  // restarted after the answer

    // The answer is acted on at the next waiting status: command 0 accepts it.
    size_t mark = t.channel.frames.size();
    t.Ticks(1);
    EXPECT_EQ(t.FramesSince(mark), (Frames{{249}, {0}}));
    // Three more ticks bring the ESC to the shown view without asking a second time.
    t.Ticks(3);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown);
    EXPECT_EQ(t.host.questions.size(), 1u);
}

TEST(ConnectionMonitor, QuestionIsNeverAskedAgainForLaterWaitingStatuses) {
    sim::EscProfile p = sim::DefaultProfile();
    p.state = EscState::Waiting;
    SimLink t(p);
    t.host.defaultAnswer = false;
    // Twelve waiting statuses, all counted, bring one question, and its declined answer is kept.
    t.Ticks(12);
    EXPECT_EQ(t.host.questions.size(), 1u);
    EXPECT_EQ(t.link.monitor().waitCount, 12);
    EXPECT_EQ(t.link.monitor().connectAnswer, ConnectDeclined);
    EXPECT_TRUE(t.host.Saw("connect declined"));
    EXPECT_FALSE(t.host.Saw("esc ready"));
}

TEST(ConnectionMonitor, EscThatStopsAnsweringIsDroppedAtTheFourthMissedPoll) {
    sim::Faults f;
    f.stopAfterPolls = 3;  // the two polls of the first tick and one more
    SimLink t(sim::DefaultProfile(), f);
    // After two ticks the three answered polls are used up.
    t.Ticks(2);
    ASSERT_EQ(t.link.monitor().viewState, ViewState::Shown);
    t.Ticks(3);  // three missed polls
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown);
    EXPECT_EQ(t.link.monitor().failCount, 3);
    // The fourth missed poll drops the ESC: identification, profile and version are cleared, while
    // previousProfile keeps 1.
    t.Ticks(1);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Hidden);
    EXPECT_EQ(t.link.monitor().identified, 0);
    EXPECT_EQ(t.link.settings.profile, 0);
    EXPECT_EQ(t.link.monitor().previousProfile, 1);
    EXPECT_TRUE(t.link.settings.versionText.empty());
    EXPECT_FALSE(t.link.monitor().escPresent);
    EXPECT_FALSE(t.host.escReady);
    EXPECT_EQ(t.host.events, (std::vector<std::string>{"esc ready", "esc lost"}));
    // The ESC stopped answering on a port that stayed usable.
    EXPECT_EQ(t.host.lostWith, std::vector<PortErrorKind>{PortErrorKind::None});
}

TEST(ConnectionMonitor, IdentifiedEscWithoutViewIsNotDroppedAndNeverShown) {
    // "SCR0" outside internal mode: identified, not opened for programming.
    sim::EscProfile p = sim::DefaultProfile();
    p.firmware = "SCR0";
    sim::Faults f;
    f.stopAfterPolls = 4;
    SimLink t(p, f);
    // SCR0 is identified with profile 9, but the view stays hidden.
    t.Ticks(3);
    EXPECT_EQ(t.link.monitor().identified, 1);
    EXPECT_EQ(t.link.settings.profile, 9);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Hidden);
    EXPECT_FALSE(t.host.Saw("esc ready"));
    EXPECT_TRUE(t.host.Saw("esc not programmable"));
    // Polls go unanswered after the fourth, yet six more ticks never drop it, unlike the shown ESC
    // that is dropped at its fourth missed poll.
    t.Ticks(6);
    EXPECT_FALSE(t.host.Saw("esc lost"));  // the loss procedure never ran
    EXPECT_EQ(t.link.monitor().identified, 1);
}

TEST(ConnectionMonitor, FailedOpensDropTheViewAfterMoreThanFive) {
    SimLink t;
    t.Ticks(1);
    t.channel.refuseOpen = true;
    // Five refused opens in a row keep the view; the sixth hides it.
    t.Ticks(5);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown);
    t.Ticks(1);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Hidden);
    // This drop clears previousProfile to 0, unlike the lost-poll drop, and the poll timer keeps
    // running.
    EXPECT_EQ(t.link.monitor().previousProfile, 0);
    EXPECT_TRUE(t.link.monitor().poll.on());
}

// Every tick tells the front end why the port stayed shut, or that it opened, with
// or without an ESC shown.
TEST(ConnectionMonitor, EveryTickSaysWhetherThePortOpened) {
    SimLink t;
    t.Ticks(2);
    t.channel.refuseOpen = true;
    t.Ticks(3);
    t.channel.refuseOpen = false;
    t.Ticks(1);
    // Each tick reports one port result: None when the port opened, NotFound while the channel
    // refuses.
    const std::vector<PortErrorKind> expected = {
        PortErrorKind::None,     PortErrorKind::None,     PortErrorKind::NotFound,
        PortErrorKind::NotFound, PortErrorKind::NotFound, PortErrorKind::None};
    EXPECT_EQ(t.host.troubles, expected);
    EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown);

    SimLink unnamed;
    // With no port path, every tick reports NotFound and no event is raised.
    unnamed.link.port.path.clear();
    unnamed.channel.refuseOpen = true;
    unnamed.Ticks(2);
    EXPECT_EQ(unnamed.host.troubles,
              (std::vector<PortErrorKind>{PortErrorKind::NotFound, PortErrorKind::NotFound}));
    EXPECT_TRUE(unnamed.host.events.empty()) << "nothing else is said";
}

TEST(ConnectionMonitor, ProgramCardStopsTheMonitorAndOffersTheUpdateButton) {
    struct Case {
        sim::CardKind card;
        int kind;
        const char* text;
    };
    for (const Case& c : {Case{sim::CardKind::Led, 3, "LED"}, Case{sim::CardKind::Lcd, 7, "LCD"}}) {
        sim::EscProfile p = sim::DefaultProfile();
        p.card = c.card;
        SimLink t(p);
        t.Ticks(5);
        EXPECT_FALSE(t.host.timerRunning) << c.text;
        // PageRowsBeforeStore maps the LED card to 3 and the LCD card to 7.
        EXPECT_EQ(PageRowsBeforeStore(t.link.monitor().cardKind), c.kind);
        EXPECT_EQ(t.link.monitor().cardText, c.text);
        EXPECT_EQ(t.link.monitor().attached, Attached::Card);
        EXPECT_EQ(t.host.events, std::vector<std::string>{std::string("card ") + c.text});
        // A single open over five ticks shows the card is seen on the first tick, which stops the
        // timer.
        EXPECT_EQ(t.channel.opens, 1) << "no tick after the card stopped the timer";
    }
}

TEST(ConnectionMonitor, ThreeBusyStatusesStopTheMonitor) {
    sim::EscProfile p = sim::DefaultProfile();
    p.state = EscState::Busy;
    SimLink t(p);
    // Two busy statuses are counted without stopping; the third stops the timer, raises one event
    // and resets the count.
    t.Ticks(2);
    EXPECT_TRUE(t.host.timerRunning);
    EXPECT_EQ(t.link.monitor().busyCount, 2);
    EXPECT_FALSE(t.host.Saw("esc busy"));
    t.Ticks(1);
    EXPECT_FALSE(t.host.timerRunning);
    EXPECT_EQ(t.host.events, std::vector<std::string>{"esc busy"});
    EXPECT_EQ(t.link.monitor().busyCount, 0);
    EXPECT_EQ(t.link.monitor().attached, Attached::Esc);
    // Each busy status is answered with command 0.
    EXPECT_EQ(t.FramesSince(0), (Frames{{250}, {0}, {249}, {0}, {250}, {0}}));
}

TEST(ConnectionMonitor, NoReplyWhileIdleRunsDiscoveryEveryTick) {
    sim::Faults f;
    f.noReply = {250, 249};
    SimLink t(sim::DefaultProfile(), f);
    t.Ticks(4);
    EXPECT_EQ(t.link.monitor().identified, 0);
    // With both status commands unanswered, each tick sends one of them, 250 and 249 in turn, and
    // nothing more.
    EXPECT_EQ(t.FramesSince(0), (Frames{{250}, {249}, {250}, {249}}));
}

TEST(ConnectionMonitor, TimerTracesMarkStartAndStop) {
    SimLink t;
    t.link.StopMonitor();
    t.link.StartMonitor();
    // At least three traces must exist so the last two can be read; they must be the stop and the
    // start, in call order.
    ASSERT_GE(t.host.traces.size(), 3u);
    EXPECT_EQ(t.host.traces[t.host.traces.size() - 2], "\nTimer: Stop");
    EXPECT_EQ(t.host.traces.back(), "\nTimer: started");
}

}  // namespace
}  // namespace komba::test
