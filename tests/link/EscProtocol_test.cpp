// The poll alternation, the confirmation and the write procedure, against a
// channel that answers from a script.
#include "link/EscProtocol.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

namespace komba {
namespace {

// Answers each write with the next scripted reply (an empty reply: nothing comes).
class ScriptedChannel : public EscChannel {
public:
    bool OpenMonitor(const PortLocation&) override { return true; }
    bool OpenUnchecked(const PortLocation&, int) override { return true; }
    bool IsOpen() const override { return true; }
    bool Purge() override {
        pending.clear();
        return true;
    }
    bool Write(const uint8_t* data, size_t count) override {
        written.emplace_back(data, data + count);
        if (!replies.empty()) {
            pending.assign(replies.front().begin(), replies.front().end());
            replies.pop_front();
        }
        return true;
    }
    bool Read(uint8_t* buffer, size_t count, int) override {
        size_t got = 0;
        while (got < count && !pending.empty()) {
            buffer[got++] = pending.front();
            pending.pop_front();
        }
        return got == count;
    }
    void Close() override {}
    const PortError& LastError() const override { return error; }

    std::deque<std::vector<uint8_t>> replies;
    std::deque<uint8_t> pending;
    std::vector<std::vector<uint8_t>> written;
    PortError error;
};

TEST(PollAlternation, FollowsTheStatusesItIsGiven) {
    // Each step: what happens before the poll ('r' ready, 's' status 210, 'o'
    // switched on, '-' nothing), whether an ESC is identified, the code expected.
    struct Step {
        char event;
        bool identified;
        uint8_t code;
    };
    const std::vector<Step> steps = {
        {'-', false, 250}, {'-', false, 249}, {'-', false, 250}, {'s', false, 249},
        {'-', false, 249}, {'-', false, 249},  // 210: alternate for good
        {'r', false, 249},                     // 213 keeps the alternate
        {'-', true, 233},  {'o', true, 233},  {'-', true, 250},  {'-', true, 233},
        {'r', true, 233},  {'-', true, 233},  // 213 answered the 233: it stays
        {'o', true, 233},  {'-', true, 250},  {'r', true, 250},  {'-', true, 250},
    };
    PollAlternation poll;
    for (size_t i = 0; i < steps.size(); ++i) {
        if (steps[i].event == 'r') poll.OnReady();
        if (steps[i].event == 's') poll.OnStopAlternating();
        if (steps[i].event == 'o') poll.SwitchOn();
        EXPECT_EQ(poll.Next(steps[i].identified), steps[i].code) << "step " << i;
    }
}

TEST(ConfirmProgramming, MakesAllThreeExchangesAndJudgesTheThird) {
    struct Case {
        std::vector<std::vector<uint8_t>> replies;
        bool confirmed;
    };
    const std::vector<Case> cases = {
        {{{213, 0}, {213, 0}, {213, '&'}}, true},
        {{{}, {}, {213, '&'}}, true},  // the first two may be lost
        {{{213, '&'}, {213, '&'}, {213, 0}}, false},
        {{{213, '&'}, {213, '&'}, {}}, true},  // nothing new: the buffer keeps the '&'
    };
    for (const Case& c : cases) {
        ScriptedChannel ch;
        ch.replies.assign(c.replies.begin(), c.replies.end());
        EXPECT_EQ(ConfirmProgramming(ch), c.confirmed);
        EXPECT_EQ(ch.written.size(), 3u);
    }
}

TEST(WriteParameter, RepeatsUntilAcknowledgedAndShownThenStopsAtTheBound) {
    const WriteItem item{"Brake Strength", 227, 2, false, 0, 0, 4, 17, kShortReplyMs};
    std::vector<uint8_t> dumpShowing(17, 0);
    dumpShowing[0] = 216;
    dumpShowing[4] = 2;
    std::vector<uint8_t> dumpNot = dumpShowing;
    dumpNot[4] = 5;
    std::vector<uint8_t> notADump = dumpShowing;  // shows the value, another first byte
    notADump[0] = 0;
    ScaledClock fast(1);

    struct Case {
        const char* name;
        std::vector<std::vector<uint8_t>> replies;
        WriteOutcome outcome;
        int tries;
    };
    const std::vector<Case> cases = {
        {"first time", {{227, 2, 3}, dumpShowing}, WriteOutcome::Written, 1},
        {"refused twice",
         {{227, 2, 0}, {227, 2, 0}, {227, 2, 3}, dumpShowing},
         WriteOutcome::Written,
         3},
        {"not in the dump",
         {{227, 2, 3}, dumpNot, {227, 2, 3}, dumpShowing},
         WriteOutcome::Written,
         2},
        {"short acknowledgement", {{227, 3}, {227, 2, 3}, dumpShowing}, WriteOutcome::Written, 2},
        // A dump whose first byte is not the command counts when a second
        // reading agrees, and proves nothing when it does not.
        {"first byte not the command, steady", {{227, 2, 3}, notADump, notADump},
         WriteOutcome::Written, 1},
        {"first byte not the command, unsteady",
         {{227, 2, 3}, notADump, dumpNot, {227, 2, 3}, dumpShowing},
         WriteOutcome::Written,
         2},
        {"never", {}, WriteOutcome::GaveUp, 5},
    };
    for (const Case& c : cases) {
        ScriptedChannel ch;
        ch.replies.assign(c.replies.begin(), c.replies.end());
        uint8_t dump[17] = {0};
        dump[4] = 2;  // an old dump that already shows the value proves nothing
        int tries = 0;
        EXPECT_EQ(WriteParameter(ch, item, 5, dump, fast, &tries), c.outcome) << c.name;
        EXPECT_EQ(tries, c.tries) << c.name;
    }
}

TEST(WriteParameter, CustomFrameHasFourBytesAndAFiveByteAcknowledgement) {
    const WriteItem item{"Brake Strength", 227, 11, true, 0x00, 0x23, 4, 17, kShortReplyMs};
    std::vector<uint8_t> dump(17, 0);
    dump[0] = 216;
    dump[4] = 11;
    ScriptedChannel ch;
    ch.replies = {{227, 11, 0x00, 0x23, 0}, {227, 11, 0x00, 0x23, 3}, dump};
    uint8_t buffer[17] = {0};
    EXPECT_EQ(WriteParameter(ch, item, 5, buffer, ScaledClock(1)), WriteOutcome::Written);
    const std::vector<uint8_t> frame = {227, 11, 0x00, 0x23};
    ASSERT_EQ(ch.written.size(), 3u);
    EXPECT_EQ(ch.written[0], frame);
    EXPECT_EQ(ch.written[1], frame);
    EXPECT_EQ(ch.written[2], std::vector<uint8_t>{216});
}

}  // namespace
}  // namespace komba
