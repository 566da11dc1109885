/*
 * Checks the simulator's command-line parsing, the merge of options into a profile, and the
 * frame-cutting and logging helpers. The option tests feed whitespace-split argument lists to
 * ParseEscsimOptions and compare every resulting field, plus the defaults left by an empty list. A
 * rejected list must both return false and fill the error text. BuildProfile is checked against a
 * profile file from KOMBA_SIM_PROFILES_DIR. The framing tests run NextFrame over byte buffers and
 * compare the cut length and completeness.
 */
#include "sim/EscsimOptions.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "sim/Framing.h"

namespace komba::sim {
namespace {

// Splitting only on whitespace keeps "--device=/dev/ttyS9" as one word, so both the "--opt value"
// and "--opt=value" forms are exercised.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

TEST(EscsimOptionsTest, EveryOptionIsTaken) {
    EscsimOptions o;
    std::string error;
    ASSERT_TRUE(ParseEscsimOptions(
        Words("--profile p.esc --device=/dev/ttyS9 --link /tmp/l --pace --log f.log "
              "--state s.esc --no-reply 216 --no-reply 0xd9 --short-reply 245:14 "
              "--refuse-writes 3 --refuse-command 227 --unreflected 226 --unreflected 239:2 "
              "--stop-after-polls 40 --exit-on 215 --exit-on 216:3 --card lcd --start waiting "
              "--loader-no-ack 4 --loader-no-ack 0x7 --loader-silent-from 9 --loader-pid 0x1a "
              "--wrong-checksum --restart-waiting --card-silent --flashed-count 16:8 "
              "--flashed-count=0x2:10"),
        o, error))
        << error;
    EXPECT_EQ(o.profilePath, "p.esc");
    EXPECT_EQ(o.device, "/dev/ttyS9");
    EXPECT_EQ(o.link, "/tmp/l");
    EXPECT_TRUE(o.pace);
    EXPECT_EQ(o.logPath, "f.log");
    EXPECT_EQ(o.statePath, "s.esc");
    // "0xd9" is 217, so byte values are accepted in hex as well as decimal.
    EXPECT_EQ(o.faults.noReply, (std::set<uint8_t>{216, 217}));
    EXPECT_EQ(o.faults.shortReply, (std::map<uint8_t, size_t>{{245, 14}}));
    EXPECT_EQ(o.faults.refuseWrites, 3);
    EXPECT_EQ(o.faults.refuseCommand, (std::set<uint8_t>{227}));
    // A bare "--unreflected 226" is stored with -1, while "239:2" keeps its count of 2.
    EXPECT_EQ(o.faults.unreflected, (std::map<uint8_t, int>{{226, -1}, {239, 2}}));
    EXPECT_EQ(o.faults.stopAfterPolls, 40);
    // A bare "--exit-on 215" is stored with a count of 1.
    EXPECT_EQ(o.faults.exitOn, (std::map<uint8_t, int>{{215, 1}, {216, 3}}));
    EXPECT_EQ(o.card, CardKind::Lcd);
    EXPECT_EQ(o.start, EscState::Waiting);
    EXPECT_EQ(o.faults.loaderNoAck, (std::set<int>{4, 7}));
    EXPECT_EQ(o.faults.loaderSilentFrom, 9);
    EXPECT_EQ(o.faults.loaderPid, std::optional<uint8_t>(0x1A));
    EXPECT_TRUE(o.faults.wrongChecksum);
    EXPECT_TRUE(o.faults.restartWaiting);
    EXPECT_TRUE(o.faults.cardSilent);
    // Each value is a key:count pair with an int key; "=0x2:10" gives {2, 10}. The rejection cases
    // below require the key to be 1 to 16 and the count to fit a byte.
    EXPECT_EQ(o.faults.flashedCounts, (std::map<int, uint8_t>{{16, 8}, {2, 10}}));

    EscsimOptions plain;
    ASSERT_TRUE(ParseEscsimOptions({}, plain, error)) << error;
    EXPECT_FALSE(plain.faults.loaderPid.has_value());
    EXPECT_FALSE(plain.faults.wrongChecksum || plain.faults.restartWaiting ||
                 plain.faults.cardSilent);
    EXPECT_TRUE(plain.faults.loaderNoAck.empty());
    EXPECT_EQ(plain.faults.loaderSilentFrom, 0);
    EXPECT_TRUE(plain.faults.flashedCounts.empty());
}

TEST(EscsimOptionsTest, BabbleAndCardDataFaultsAreTaken) {
    EscsimOptions o;
    std::string error;
    ASSERT_TRUE(ParseEscsimOptions(
        Words("--loader-babble 42 --card-corrupt-byte 33 --card-quiet-data"), o, error))
        << error;
    EXPECT_EQ(o.faults.loaderBabble, std::optional<uint32_t>(42));
    EXPECT_EQ(o.faults.cardCorruptByte, 33);
    EXPECT_TRUE(o.faults.cardQuietData);
    EscsimOptions plain;
    ASSERT_TRUE(ParseEscsimOptions({}, plain, error)) << error;
    EXPECT_FALSE(plain.faults.loaderBabble.has_value());
    EXPECT_EQ(plain.faults.cardCorruptByte, 0);
    EXPECT_FALSE(plain.faults.cardQuietData);
    // The bad forms are a non-numeric babble value, a zero corrupt byte and a flag given a value;
    // o is reused because only the return value is checked.
    for (const char* bad : {"--loader-babble x", "--card-corrupt-byte 0", "--card-quiet-data=1"}) {
        EXPECT_FALSE(ParseEscsimOptions(Words(bad), o, error)) << bad;
    }
}

TEST(EscsimOptionsTest, BadOptionsAreRejected) {
    const std::vector<std::string> cases = {
        "--no-reply 256",
        "--no-reply x",
        "--no-reply",
        "--short-reply 216",
        "--short-reply 216:-1",
        "--refuse-writes -2",
        "--exit-on 216:0",
        "--unreflected 226:x",
        "--card none",
        "--start asleep",
        "--bogus",
        "stray",
        "--pace=1",
        "--loader-no-ack 0",
        "--loader-silent-from 0",
        "--loader-pid 256",
        "--wrong-checksum=1",
        "--card-silent yes",
        "--flashed-count 16",
        "--flashed-count 0:5",
        "--flashed-count 17:5",
        "--flashed-count 16:256",
        "--flashed-count 16:-1",
    };
    for (const std::string& args : cases) {
        // A fresh options object and error string per case, so one case's leftovers cannot satisfy
        // the next case's checks.
        EscsimOptions o;
        std::string error;
        EXPECT_FALSE(ParseEscsimOptions(Words(args), o, error)) << args;
        EXPECT_FALSE(error.empty());
    }
}

TEST(EscsimOptionsTest, CommandLineOverridesTheProfileFile) {
    EscsimOptions o;
    // The file supplies the firmware name, and the card and start state set here take precedence
    // over whatever the file holds.
    o.profilePath = std::string(KOMBA_SIM_PROFILES_DIR) + "/drift.esc";
    o.card = CardKind::Led;
    o.start = EscState::Busy;
    EscProfile p;
    std::string error;
    ASSERT_TRUE(BuildProfile(o, p, error)) << error;
    EXPECT_EQ(p.firmware, "DRIFT");
    EXPECT_EQ(p.card, CardKind::Led);
    EXPECT_EQ(p.state, EscState::Busy);

    o.profilePath = "/nonexistent.esc";
    EXPECT_FALSE(BuildProfile(o, p, error));
}

// One NextFrame input with the frame length and completeness it must report.
struct CutCase {
    std::vector<uint8_t> bytes;
    size_t length;
    bool complete;
};

TEST(FramingTest, ReadCommandsAreSingleBytesWritesTakeTheRest) {
    // In the 241 cases, a trailing 85 holds the frame back because 85, 170 may follow:
    // {241,1,2,3,85} cuts at 4 incomplete, 85,170 gives 6, and 85,171 gives 4 complete.
    const std::vector<CutCase> cases = {
        {{250}, 1, true},
        {{216, 250}, 1, true},  // two read commands: one at a time
        {{233}, 1, true},       // the poll, never waited for
        {{233, 1}, 2, true},    // the over-heat write
        {{226}, 1, false},      // a write still missing its value
        {{226, 1}, 2, true},
        {{227, 11, 0}, 3, false},  // a 4-byte write cut short
        {{227, 11, 0, 60}, 4, true},
        {{227, 11, 0, 60, 1}, 5, true},  // too long: handled as it came, and refused
        // Identity writes: a short form is held back while it may still grow.
        {{241, 1, 2}, 3, false},
        {{241, 1, 2, 3}, 4, false},
        {{241, 1, 2, 3, 85}, 4, false},
        {{241, 1, 2, 3, 7}, 4, true},
        {{241, 1, 2, 3, 85, 170}, 6, true},
        {{241, 1, 2, 3, 85, 171}, 4, true},
        {{242, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h'}, 9, false},
        {{242, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 85, 170}, 11, true},
        {{242, 'a', 'b', 'c', 'd', 'e', 'f', 'g', 'h', 250}, 9, true},
    };
    for (const CutCase& c : cases) {
        FrameCut cut = NextFrame(c.bytes.data(), c.bytes.size());
        EXPECT_EQ(cut.length, c.length) << int{c.bytes[0]} << " x" << c.bytes.size();
        EXPECT_EQ(cut.complete, c.complete) << int{c.bytes[0]} << " x" << c.bytes.size();
    }
    // An empty buffer, even a null one, yields a zero-length cut.
    EXPECT_EQ(NextFrame(nullptr, 0).length, 0u);
}

TEST(FramingTest, LogLinesAndWireTime) {
    EXPECT_EQ(FrameLogLine({227, 11, 0, 60}), "227 11 0 60");
    EXPECT_EQ(FrameLogLine({0}), "0");
    // 17 × 520833.33 ns is 8854166.67, so the result is truncated to whole nanoseconds rather than
    // rounded.
    EXPECT_EQ(WireTimeNs(17), 8854166);  // 17 x 520.83 us
}

}  // namespace
}  // namespace komba::sim
