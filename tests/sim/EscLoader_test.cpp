// The simulated ESC's loader, driven in-process as the host's download drives it.
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <set>
#include <string>
#include <vector>

#include "sim/EscSimulator.h"
#include "sim/FirmwareChecksum.h"
#include "sim/TestFirmware.h"

namespace komba::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Builds an SPG image through BuildSpg. A failure is reported through EXPECT and the default
// SpgFile is returned. In Image(3, 5) the last short record is 2 + 5 = 7 bytes long, as the first
// loader test checks.
SpgFile Image(int blocks, int last, uint32_t seed = 7) {
    SpgRequest request;
    request.blocks = blocks;
    request.last = last;
    request.seed = seed;
    SpgFile file;
    std::string error;
    EXPECT_TRUE(BuildSpg(request, file, error)) << error;
    return file;
}

// The body as the host sends it: per block a long record, then a short one of
// 2 + its byte 1.
std::vector<Bytes> Records(const Bytes& body) {
    // Each step cuts a fixed kLongRecordSize slice, then sizes the short record from its byte 1.
    // Three blocks therefore give six records, in long-short pairs.
    std::vector<Bytes> records;
    size_t at = 0;
    while (at < body.size()) {
        records.emplace_back(body.begin() + at, body.begin() + at + kLongRecordSize);
        at += kLongRecordSize;
        const size_t length = 2 + size_t{body[at + 1]};
        records.emplace_back(body.begin() + at, body.begin() + at + length);
        at += length;
    }
    return records;
}

// The loader answers a record with the record itself followed by one acknowledgement byte. Tests
// pass 0 where they expect a refusal.
Bytes Acked(Bytes record, uint8_t ack = kLoaderAck) {
    record.push_back(ack);
    return record;
}

// Only the third 213's reply is checked. The first two are needed to reach it, but their replies
// are ignored.
void Confirm(EscSimulator& sim) {
    sim.HandleFrame({213});
    sim.HandleFrame({213});
    ASSERT_EQ(sim.HandleFrame({213}), (Bytes{213, 38}));
}

// Confirmation, enter, identify: the loader is waiting for its first record.
void EnterLoader(EscSimulator& sim) {
    // One 214 right after 220 is enough here to put the simulator in its loader.
    Confirm(sim);
    ASSERT_EQ(sim.HandleFrame({220}), (Bytes{220, 0}));
    ASSERT_EQ(sim.HandleFrame({214}).size(), 2u);
    ASSERT_TRUE(sim.InLoader());
}

// The first 214s, before any record, are all answered alike. Once records flow, a 214 becomes
// noise, as the later tests show.
TEST(EscLoaderTest, AFullDownloadIsEchoedKeptAndReportedByItsChecksum) {
    const SpgFile file = Image(3, 5);
    EscSimulator sim;
    Confirm(sim);
    EXPECT_EQ(sim.HandleFrame({220}), (Bytes{220, 0}));
    EXPECT_FALSE(sim.InLoader());
    // Identification, once more as if the first had been refused, then the two wake bytes.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(sim.HandleFrame({214}), (Bytes{214, 0xD8})) << i;
    EXPECT_TRUE(sim.InLoader());

    const std::vector<Bytes> records = Records(file.body);
    ASSERT_EQ(records.size(), 6u);
    EXPECT_EQ(records.back().size(), 7u);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(sim.HandleFrame(records[i]), Acked(records[i])) << "record " << i + 1;
    }
    // While the loader runs, polls report 209 instead of a ready status.
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250, 209})) << "polls meet a busy loader";

    // Leaving with 221 gets no reply. It bumps Revision and keeps the received image, which must
    // equal the full body.
    const uint64_t before = sim.Revision();
    EXPECT_TRUE(sim.HandleFrame({221}).empty());
    EXPECT_FALSE(sim.InLoader());
    EXPECT_GT(sim.Revision(), before);
    EXPECT_EQ(sim.ReceivedImage(), file.body);

    // Restarted: ready, polls answered as in programming mode, no new confirmation.
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250, 213, 'A'}));
    EXPECT_EQ(sim.HandleFrame({249}), (Bytes{249, 213, 'A'}));
    // The checksum command 208 now reports the image trailer, and the profile's checksum1 holds
    // the same two bytes. The second checksum (209) still gives its default bytes.
    EXPECT_EQ(sim.HandleFrame({208}), (Bytes{208, file.trailer[0], file.trailer[1], 1}));
    EXPECT_EQ(sim.HandleFrame({209}), (Bytes{209, 0x05, 0x1a, 1}));
    EXPECT_EQ(sim.Profile().checksum1[0], file.trailer[0]);
    EXPECT_EQ(sim.Profile().checksum1[1], file.trailer[1]);
}

// Frames in before are sent between the optional confirmation and the 214. The test then checks
// whether that 214 opened the loader.
struct EntryCase {
    const char* name;
    EscState state;
    bool confirmed;
    std::vector<Bytes> before;  // frames before the 214
    bool enters;
};

// A 220 sent immediately before 214 opens the loader, but only from a confirmed Ready ESC or an
// unconfirmed Busy one. Any frame between the two, or a 214 without a 220, leaves the 214
// unanswered.
TEST(EscLoaderTest, OnlyA220FromAHeldOrBusyEscOpensTheLoader) {
    const std::vector<EntryCase> cases = {
        {"programming", EscState::Ready, true, {{220}}, true},
        {"busy, no firmware holding it", EscState::Busy, false, {{220}}, true},
        {"not confirmed", EscState::Ready, false, {{220}}, false},
        {"waiting", EscState::Waiting, false, {{220}}, false},
        {"no 220", EscState::Ready, true, {}, false},
        {"a poll between", EscState::Ready, true, {{220}, {250}}, false},
        {"a write between", EscState::Ready, true, {{220}, {226, 1}}, false},
    };
    for (const EntryCase& c : cases) {
        EscProfile p;
        p.state = c.state;
        EscSimulator sim(p);
        if (c.confirmed) Confirm(sim);
        for (const Bytes& frame : c.before) sim.HandleFrame(frame);
        const Bytes reply = sim.HandleFrame({214});
        EXPECT_EQ(sim.InLoader(), c.enters) << c.name;
        EXPECT_EQ(reply, c.enters ? (Bytes{214, 0xD8}) : Bytes()) << c.name;
    }
}

// One record is taken first, so the loader is past identification and waiting for the short
// record.
TEST(EscLoaderTest, InsideTheLoaderOnlyItsOwnCommandsAreAnswered) {
    const SpgFile file = Image(2, 3);
    const std::vector<Bytes> records = Records(file.body);
    EscSimulator sim;
    EnterLoader(sim);
    ASSERT_EQ(sim.HandleFrame(records[0]), Acked(records[0]));

    struct Case {
        Bytes frame;
        Bytes reply;
    };
    const std::vector<Case> cases = {
        {{250}, {250, 209}}, {{249}, {249, 209}}, {{233}, {233, 209}},
        {{0}, {0, 0}},       {{216}, {}},         {{208}, {}},
        {{226}, {}},         {{214}, {}},  // identification is over: noise
        {{213}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(sim.HandleFrame(c.frame), c.reply) << int{c.frame[0]};
    }
    // A record broken in transit is neither answered nor kept; the loader still
    // waits for the short record.
    const Bytes broken(records[1].begin(), records[1].end() - 3);
    EXPECT_TRUE(sim.HandleFrame(broken).empty());
    EXPECT_EQ(sim.HandleFrame(records[1]), Acked(records[1]));
    // After a long and a short record the loader expects another long record. A frame one byte
    // longer than that is dropped without reply.
    const Bytes wrongLength(kLongRecordSize + 1, 0x55);
    EXPECT_TRUE(sim.HandleFrame(wrongLength).empty());
    // Only the two whole records are in the image. The broken and wrong-length frames left nothing
    // in it.
    Bytes taken = records[0];
    taken.insert(taken.end(), records[1].begin(), records[1].end());
    EXPECT_EQ(sim.ReceivedImage(), taken);
    EXPECT_TRUE(sim.InLoader());
}

// A 220 then a 214 inside the loader starts over: the part of the first image already received is
// thrown away. After leaving, the checksum is that of the second image alone.
TEST(EscLoaderTest, ANewDownloadEntersAgainAndStartsAFreshImage) {
    const SpgFile first = Image(2, 3, 1);
    const SpgFile second = Image(1, 9, 2);
    EscSimulator sim;
    EnterLoader(sim);
    // The first transfer dies after one record; the ESC stays in its loader.
    const std::vector<Bytes> old = Records(first.body);
    ASSERT_EQ(sim.HandleFrame(old[0]), Acked(old[0]));
    EXPECT_EQ(sim.HandleFrame({220}), (Bytes{220, 0}));
    EXPECT_EQ(sim.HandleFrame({214}), (Bytes{214, 0xD8}));
    EXPECT_TRUE(sim.ReceivedImage().empty());
    for (const Bytes& record : Records(second.body)) {
        EXPECT_EQ(sim.HandleFrame(record), Acked(record));
    }
    sim.HandleFrame({221});
    EXPECT_EQ(sim.ReceivedImage(), second.body);
    EXPECT_EQ(sim.HandleFrame({208}), (Bytes{208, second.trailer[0], second.trailer[1], 1}));
}

enum class Answer { Ack, NoAck, Silent };

// Record numbers count from 1. A silentFrom of 0 leaves every record answered, as the none case
// shows.
struct RecordFaultCase {
    const char* name;
    std::set<int> noAck;
    int silentFrom;
    std::vector<Answer> answers;  // records 1..6 of a 3-block image
};

// In the silent-wins case record 5 is both refused and silenced, and silence is what it gets.
// Image(3, 11) gives the six records listed in each case.
TEST(EscLoaderTest, RecordFaultsHitTheNumberedRecords) {
    using A = Answer;
    const std::vector<RecordFaultCase> cases = {
        {"none", {}, 0, {A::Ack, A::Ack, A::Ack, A::Ack, A::Ack, A::Ack}},
        {"short record 2", {4}, 0, {A::Ack, A::Ack, A::Ack, A::NoAck, A::Ack, A::Ack}},
        {"first and last", {1, 6}, 0, {A::NoAck, A::Ack, A::Ack, A::Ack, A::Ack, A::NoAck}},
        {"silent from 3", {}, 3, {A::Ack, A::Ack, A::Silent, A::Silent, A::Silent, A::Silent}},
        {"silent wins", {5}, 5, {A::Ack, A::Ack, A::Ack, A::Ack, A::Silent, A::Silent}},
    };
    const SpgFile file = Image(3, 11);
    const std::vector<Bytes> records = Records(file.body);
    for (const RecordFaultCase& c : cases) {
        Faults f;
        f.loaderNoAck = c.noAck;
        f.loaderSilentFrom = c.silentFrom;
        EscSimulator sim(DefaultProfile(), f);
        EnterLoader(sim);
        for (size_t i = 0; i < records.size(); ++i) {
            const Bytes reply = sim.HandleFrame(records[i]);
            switch (c.answers[i]) {
                case A::Ack:
                    EXPECT_EQ(reply, Acked(records[i])) << c.name << " record " << i + 1;
                    break;
                case A::NoAck:
                    EXPECT_EQ(reply, Acked(records[i], 0)) << c.name << " record " << i + 1;
                    break;
                case A::Silent:
                    EXPECT_TRUE(reply.empty()) << c.name << " record " << i + 1;
                    break;
            }
        }
        // The bytes arrived all the same.
        EXPECT_EQ(sim.ReceivedImage(), file.body) << c.name;
    }
}

// Babble is seeded: the same seed disturbs the same replies in the same way, and
// a disturbed reply no longer lines up (the echo, then the acknowledgement last).
TEST(EscLoaderTest, BabbleRepeatsWithItsSeedAndPutsRepliesOutOfStep) {
    // Twenty blocks give forty records, enough for babble to hit some records and miss others.
    // BabbledRecords lists the disturbed ones by their 1-based number.
    const SpgFile file = Image(20, 11);
    const std::vector<Bytes> records = Records(file.body);
    auto run = [&](uint32_t seed, std::vector<Bytes>& replies) {
        Faults f;
        f.loaderBabble = seed;
        EscSimulator sim(DefaultProfile(), f);
        EnterLoader(sim);
        for (const Bytes& r : records) replies.push_back(sim.HandleFrame(r));
        EXPECT_EQ(sim.ReceivedImage(), file.body) << "the records are kept all the same";
        return sim.BabbledRecords();
    };
    std::vector<Bytes> first;
    std::vector<Bytes> again;
    std::vector<Bytes> other;
    // The same seed must give the same record numbers and byte-for-byte the same replies. A
    // different seed must change the replies.
    const std::vector<int> babbled = run(5, first);
    EXPECT_EQ(run(5, again), babbled);
    EXPECT_EQ(again, first);
    run(6, other);
    EXPECT_NE(other, first);
    ASSERT_FALSE(babbled.empty());
    EXPECT_LT(babbled.size(), records.size());
    const std::set<int> hit(babbled.begin(), babbled.end());
    for (size_t i = 0; i < records.size(); ++i) {
        const Bytes& reply = first[i];
        if (hit.count(static_cast<int>(i) + 1) == 0) {
            EXPECT_EQ(reply, Acked(records[i])) << "record " << i + 1;
            continue;
        }
        // A disturbed reply is longer than echo plus acknowledgement, by at most three bytes. Its
        // leading bytes, as many as the record has, no longer equal the record.
        EXPECT_GT(reply.size(), records[i].size() + 1) << "record " << i + 1;
        EXPECT_LE(reply.size(), records[i].size() + 4) << "record " << i + 1;
        const Bytes head(reply.begin(), reply.begin() + static_cast<long>(records[i].size()));
        EXPECT_NE(head, records[i]) << "record " << i + 1;
    }
}

// Image(1, 0) has two records. Leaving and re-entering does not reset the count, so the first
// record of the second pass is record 3 and gets acknowledgement 0.
TEST(EscLoaderTest, RecordsAreCountedOverTheWholeRun) {
    Faults f;
    f.loaderNoAck = {3};
    EscSimulator sim(DefaultProfile(), f);
    const std::vector<Bytes> records = Records(Image(1, 0).body);
    EnterLoader(sim);
    EXPECT_EQ(sim.HandleFrame(records[0]).back(), kLoaderAck);
    EXPECT_EQ(sim.HandleFrame(records[1]).back(), kLoaderAck);
    sim.HandleFrame({221});
    ASSERT_EQ(sim.HandleFrame({220}), (Bytes{220, 0}));
    ASSERT_EQ(sim.HandleFrame({214}).size(), 2u);
    EXPECT_EQ(sim.HandleFrame(records[0]).back(), 0) << "third record of the run";
}

// The configured id appears only in the 214 reply. The profile keeps its own product id 0xD8.
TEST(EscLoaderTest, TheLoaderReportsTheConfiguredProductId) {
    Faults f;
    f.loaderPid = 0x1A;
    EscSimulator sim(DefaultProfile(), f);
    Confirm(sim);
    sim.HandleFrame({220});
    EXPECT_EQ(sim.HandleFrame({214}), (Bytes{214, 0x1A}));
    EXPECT_EQ(sim.Profile().productId, 0xD8);
}

TEST(EscLoaderTest, AWrongChecksumIsOffByOne) {
    Faults f;
    f.wrongChecksum = true;
    const SpgFile file = Image(2, 1);
    EscSimulator sim(DefaultProfile(), f);
    EnterLoader(sim);
    for (const Bytes& record : Records(file.body)) sim.HandleFrame(record);
    sim.HandleFrame({221});
    const Bytes reply = sim.HandleFrame({208});
    ASSERT_EQ(reply.size(), 4u);
    // The two reply bytes form a 16-bit value, high byte first. A trailer of 0xFF, 0xFF would
    // therefore be reported as 0x0000, wrapped by the mask.
    const int reported = reply[1] << 8 | reply[2];
    const int expected = file.trailer[0] << 8 | file.trailer[1];
    EXPECT_EQ(reported, (expected + 1) & 0xFFFF);
    EXPECT_EQ(sim.ReceivedImage(), file.body);
}

// After a restart with restartWaiting, the first poll reports 214 and the first 0 is answered with
// 213. Polls then show 213, and a second 0 gets the plain {0, 0}.
TEST(EscLoaderTest, ARestartWaitingForTheHostShowsReadyInTheAcknowledgement) {
    Faults f;
    f.restartWaiting = true;
    EscSimulator sim(DefaultProfile(), f);
    EnterLoader(sim);
    sim.HandleFrame({221});
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250, 214, 'A'}));
    EXPECT_EQ(sim.HandleFrame({0}), (Bytes{0, 213}));
    EXPECT_EQ(sim.HandleFrame({249}), (Bytes{249, 213, 'A'}));
    EXPECT_EQ(sim.HandleFrame({0}), (Bytes{0, 0}));
}

// The count at byte 15 of the 211 reply changes only once an image has been flashed. Every other
// byte of that reply stays as before.
TEST(EscLoaderTest, TheNewFirmwareReportsTheConfiguredCounts) {
    Faults f;
    f.flashedCounts = {{15, 10}};
    EscSimulator sim(DefaultProfile(), f);
    const Bytes before = sim.HandleFrame({211});
    ASSERT_EQ(before.size(), 17u);
    EXPECT_EQ(before[15], 9) << "the old firmware's count until the flash";
    EnterLoader(sim);
    for (const Bytes& record : Records(Image(2, 1).body)) sim.HandleFrame(record);
    sim.HandleFrame({221});
    Bytes expected = before;
    expected[15] = 10;
    EXPECT_EQ(sim.HandleFrame({211}), expected);
}

// Leaving after one long and one short record keeps exactly kImageBlockSize bytes. The checksum
// covers only those bytes, not the whole image.
TEST(EscLoaderTest, LeavingEarlyReportsTheChecksumOfWhatArrived) {
    const SpgFile file = Image(2, 4);
    const std::vector<Bytes> records = Records(file.body);
    EscSimulator sim;
    EnterLoader(sim);
    sim.HandleFrame(records[0]);
    sim.HandleFrame(records[1]);
    sim.HandleFrame({221});
    const Bytes part(file.body.begin(), file.body.begin() + kImageBlockSize);
    EXPECT_EQ(sim.ReceivedImage(), part);
    const std::array<uint8_t, 2> sum = FirmwareChecksum(part);
    EXPECT_EQ(sim.HandleFrame({208}), (Bytes{208, sum[0], sum[1], 1}));
}

// The noReply and exitOn faults apply to commands only. Record bytes that start with 216 or 217
// are still echoed and acknowledged, and no exit is requested.
TEST(EscLoaderTest, CommandFaultsDoNotReadRecordBytesAsCommands) {
    // A record starting with 216 must not be taken for the silenced command.
    Faults f;
    f.noReply = {216};
    f.exitOn = {{217, 1}};
    EscSimulator sim(DefaultProfile(), f);
    EnterLoader(sim);
    Bytes record(kLongRecordSize, 0);
    record[0] = 216;
    EXPECT_EQ(sim.HandleFrame(record), Acked(record));
    Bytes shortRecord = {217, 3, 1, 2, 3};
    EXPECT_EQ(sim.HandleFrame(shortRecord), Acked(shortRecord));
    EXPECT_FALSE(sim.ExitRequested());
}

// recordsBefore records are sent before CutFrame is asked to cut data. The expected cut is length
// bytes long, and complete says whether the frame is whole.
struct CutCase {
    const char* name;
    int recordsBefore;  // records taken before the cut; -1: identification not done
    Bytes data;
    size_t length;
    bool complete;
};

TEST(EscLoaderTest, FramesAreCutByTheRecordExpected) {
    // The long record carries four extra bytes, so a correct cut stops at kLongRecordSize.
    Bytes longRecord(kLongRecordSize + 4, 9);
    Bytes shortRecord = {1, 5, 1, 2, 3, 4, 5, 250};
    // The short record's byte 1 of 5 gives 2 + 5 = 7 bytes and leaves the trailing 250 behind. A
    // byte 1 of 23 needs 25 bytes, so four bytes are not yet a frame.
    const std::vector<CutCase> cases = {
        {"wake byte at once", 0, {214}, 1, true},
        {"other lone byte waits", 0, {220}, 1, false},
        {"long record", 0, longRecord, kLongRecordSize, true},
        {"long record short of bytes", 0, Bytes(100, 9), 100, false},
        {"short record by its byte 1", 1, shortRecord, 7, true},
        {"short record needs byte 1", 1, {1}, 1, false},
        {"short record short of bytes", 1, {1, 23, 0, 0}, 4, false},
        {"full short record", 1, Bytes{7, 23, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14,
                                      15, 16, 17, 18, 19, 20, 21, 22, 23, 99}, 25, true},
        {"leave with the next command behind", 2, {221, 250}, 1, false},
        {"a lone 214 waits once records flow", 2, {214}, 1, false},
    };
    const std::vector<Bytes> records = Records(Image(2, 3).body);
    for (const CutCase& c : cases) {
        EscSimulator sim;
        EnterLoader(sim);
        for (int i = 0; i < c.recordsBefore; ++i) sim.HandleFrame(records[i]);
        const FrameCut cut = sim.CutFrame(c.data.data(), c.data.size());
        EXPECT_EQ(cut.length, c.length) << c.name;
        EXPECT_EQ(cut.complete, c.complete) << c.name;
    }
    // Outside the loader the command framing holds, and a card takes single bytes.
    EscSimulator esc;
    EXPECT_EQ(esc.CutFrame(longRecord.data(), 2).length, 1u);
    EscProfile card;
    card.card = CardKind::Led;
    EscSimulator led(card);
    const Bytes write = {235, 1};
    EXPECT_EQ(led.CutFrame(write.data(), write.size()).length, 1u);
    EXPECT_TRUE(led.CutFrame(write.data(), write.size()).complete);
}

}  // namespace
}  // namespace komba::sim
