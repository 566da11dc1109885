/*
 * Drives EscSimulator one frame at a time through HandleFrame, then compares the reply bytes and,
 * where it matters, the Profile and Revision. Distinct gives every profile field its own values,
 * so a reply byte taken from the wrong field is caught by the layout tables. The tests cover plain
 * reads and polls, and the three-213 confirmation that opens programming. They also cover the 0
 * acknowledgement, two- and four-byte setting writes with their custom values, and identity
 * frames. Each Faults setting (silence, cut replies, refused or unreflected writes, stopping after
 * polls, exit on a count) is checked on its own simulator. Revision staying at 0 is used as the
 * sign that nothing was stored.
 */
#include "sim/EscSimulator.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace komba::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// A profile whose every field is distinct, so a byte in the wrong place shows.
EscProfile Distinct() {
    // Settings hold 101 to 116, defaults 121 to 136 and counts 141 to 156, all at indexes 1 to 16.
    // Custom holds 50 to 63 and customDefault 70 to 81.
    EscProfile p;
    p.version = "V9-1";
    p.firmware = "STO1";
    p.productId = 0x1A;
    p.lotId1 = 0x21;
    p.lotId2 = 0x22;
    p.checksum1[0] = 0xcc;
    p.checksum1[1] = 0xc1;
    p.checksum2[0] = 0x05;
    p.checksum2[1] = 0x1a;
    p.temperature = 31;
    p.voltage = 118;
    for (int i = 1; i <= 16; ++i) {
        p.settings[i] = static_cast<uint8_t>(100 + i);
        p.defaults[i] = static_cast<uint8_t>(120 + i);
        p.counts[i] = static_cast<uint8_t>(140 + i);
    }
    for (int i = 0; i < 14; ++i) p.custom[i] = static_cast<uint8_t>(50 + i);
    for (int i = 0; i < 12; ++i) p.customDefault[i] = static_cast<uint8_t>(70 + i);
    return p;
}

// Only the third reply is returned. Callers check it for {213, 38} or for a refusal.
Bytes Confirmed(EscSimulator& sim) {
    sim.HandleFrame({213});
    sim.HandleFrame({213});
    return sim.HandleFrame({213});
}

struct LayoutCase {
    uint8_t command;
    Bytes reply;
};

// Expected layouts: the version padded with spaces to 13 characters plus a 0, and the firmware
// name padded to 10 plus two zeros. The 212 reply is the twelve custom defaults, then product id
// and both lot bytes, then 0.
TEST(EscSimulatorTest, ReadRepliesFollowTheLayouts) {
    const std::vector<LayoutCase> cases = {
        {215, {215, 'V', '9', '-', '1', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', ' ', 0}},
        {218, {218, 'S', 'T', 'O', '1', ' ', ' ', ' ', ' ', ' ', ' ', 0, 0}},
        {216,
         {216, 101, 102, 103, 104, 105, 106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116}},
        {210,
         {210, 121, 122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 134, 135, 136}},
        {211,
         {211, 141, 142, 143, 144, 145, 146, 147, 148, 149, 150, 151, 152, 153, 154, 155, 156}},
        {212, {212, 70, 71, 72, 73, 74, 75, 76, 77, 78, 79, 80, 81, 0x1A, 0x21, 0x22, 0}},
        // The second bytes of the 8-bit values (51, 53) stay inside the ESC.
        {245, {245, 1, 50, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 0}},
        {217, {217, 31}},
        {219, {219, 118}},
        {208, {208, 0xcc, 0xc1, 1}},
        {209, {209, 0x05, 0x1a, 1}},
        {220, {220, 0}},
        {0, {0, 0}},
    };
    EscSimulator sim(Distinct());
    for (const LayoutCase& c : cases) {
        EXPECT_EQ(sim.HandleFrame({c.command}), c.reply) << "command " << int{c.command};
    }
}

// A long version is cut to 13 characters and a long firmware name to 10, so the reply sizes stay
// at 15 and 13 bytes.
TEST(EscSimulatorTest, TextsAreCutToTheirFields) {
    EscProfile p;
    p.version = "ABCDEFGHIJKLMNOP";
    p.firmware = "DRIFTDRIFTDRIFT";
    EscSimulator sim(p);
    Bytes version = sim.HandleFrame({215});
    Bytes name = sim.HandleFrame({218});
    ASSERT_EQ(version.size(), 15u);
    ASSERT_EQ(name.size(), 13u);
    EXPECT_EQ(std::string(version.begin() + 1, version.end() - 1), "ABCDEFGHIJKLM");
    EXPECT_EQ(version.back(), 0);
    EXPECT_EQ(std::string(name.begin() + 1, name.begin() + 11), "DRIFTDRIFT");
}

// With hasCustom false only byte 1 drops to 0. The custom bytes still follow in the same places.
TEST(EscSimulatorTest, WithoutCustomValuesByteOneIsZeroButTheBytesStillCome) {
    EscProfile p = Distinct();
    p.hasCustom = false;
    EscSimulator sim(p);
    EXPECT_EQ(sim.HandleFrame({245}),
              (Bytes{245, 0, 50, 52, 54, 55, 56, 57, 58, 59, 60, 61, 62, 63, 0}));
}

struct PollCase {
    EscState state;
    CardKind card;
    bool programming;
    uint8_t status;
};

// In programming the polls append 'A', and an LCD card's status changes from 21 to 7. Polls 250,
// 249 and 233 all answer the same.
TEST(EscSimulatorTest, PollStatusByStateCardAndProgramming) {
    const std::vector<PollCase> cases = {
        {EscState::Ready, CardKind::None, false, 213},
        {EscState::Waiting, CardKind::None, false, 214},
        {EscState::Busy, CardKind::None, false, 209},
        {EscState::Ready, CardKind::Led, false, 9},
        {EscState::Ready, CardKind::Lcd, false, 21},
        {EscState::Ready, CardKind::None, true, 213},
        {EscState::Ready, CardKind::Led, true, 9},
        {EscState::Ready, CardKind::Lcd, true, 7},
    };
    for (const PollCase& c : cases) {
        EscProfile p;
        p.state = c.state;
        p.card = c.card;
        EscSimulator sim(p);
        if (c.programming) {
            ASSERT_EQ(Confirmed(sim), (Bytes{213, 38}));
        }
        for (uint8_t code : {250, 249, 233}) {
            Bytes expected{code, c.status};
            if (c.programming) expected.push_back('A');
            EXPECT_EQ(sim.HandleFrame({code}), expected)
                << "poll " << int{code} << " status " << int{c.status};
        }
    }
}

// The first two 213s get {213, 0}. Only the third in a row gets {213, 38} and switches programming
// on.
TEST(EscSimulatorTest, ThreeConfirmationsInARowOpenProgramming) {
    EscSimulator sim;
    EXPECT_FALSE(sim.Programming());
    EXPECT_EQ(sim.HandleFrame({213}), (Bytes{213, 0}));
    EXPECT_EQ(sim.HandleFrame({213}), (Bytes{213, 0}));
    EXPECT_FALSE(sim.Programming());
    EXPECT_EQ(sim.HandleFrame({213}), (Bytes{213, 38}));
    EXPECT_TRUE(sim.Programming());
    EXPECT_EQ(sim.HandleFrame({250}).size(), 3u);
}

// A poll between the 213s resets the count, so three more are needed.
TEST(EscSimulatorTest, AnInterruptedConfirmationStartsOver) {
    EscSimulator sim;
    sim.HandleFrame({213});
    sim.HandleFrame({213});
    sim.HandleFrame({250});
    EXPECT_EQ(sim.HandleFrame({213}), (Bytes{213, 0}));
    EXPECT_EQ(sim.HandleFrame({213}), (Bytes{213, 0}));
    EXPECT_FALSE(sim.Programming());
    EXPECT_EQ(sim.HandleFrame({213}), (Bytes{213, 38}));
}

// A Waiting or Busy ESC answers even the third 213 with 0 and stays out of programming.
TEST(EscSimulatorTest, OnlyAReadyEscAcceptsProgramming) {
    for (EscState state : {EscState::Waiting, EscState::Busy}) {
        EscProfile p;
        p.state = state;
        EscSimulator sim(p);
        EXPECT_EQ(Confirmed(sim), (Bytes{213, 0}));
        EXPECT_FALSE(sim.Programming());
    }
}

// A 0 moves a Waiting ESC to Ready and bumps Revision. Polls then report 213, and confirmation
// works.
TEST(EscSimulatorTest, AcknowledgingAWaitingEscMakesItReady) {
    EscProfile p;
    p.state = EscState::Waiting;
    EscSimulator sim(p);
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250, 214}));
    const uint64_t before = sim.Revision();
    EXPECT_EQ(sim.HandleFrame({0}), (Bytes{0, 0}));
    EXPECT_EQ(sim.Profile().state, EscState::Ready);
    EXPECT_GT(sim.Revision(), before);
    EXPECT_EQ(sim.HandleFrame({249}), (Bytes{249, 213}));
    EXPECT_EQ(Confirmed(sim), (Bytes{213, 38}));
}

TEST(EscSimulatorTest, ABusyEscStaysBusyWhenAcknowledged) {
    EscProfile p;
    p.state = EscState::Busy;
    EscSimulator sim(p);
    sim.HandleFrame({0});
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250, 209}));
}

struct WriteCase {
    uint8_t command;
    int byte;         // dump byte the write lands in
    int customIndex;  // first host-order custom byte, -1 when the write has no custom value
};

// Each write command maps to the dump byte it sets and, for commands with a custom value, to the
// first of its two custom bytes. For example, 229 sets settings[6] and custom[8] and custom[9].
const std::vector<WriteCase>& WriteCases() {
    static const std::vector<WriteCase> cases = {
        {235, 12, -1}, {236, 1, -1}, {226, 3, -1}, {229, 6, 8},   {230, 7, -1},
        {232, 9, -1},  {227, 4, 10}, {228, 5, 12}, {233, 10, -1}, {234, 11, 2},
        {239, 16, -1}, {224, 14, 6}, {238, 15, 4}, {225, 2, -1},  {237, 13, 0},
    };
    return cases;
}

// Where host-order custom byte i appears in the 245 reply (second bytes: nowhere).
int CustomReplyByte(int i) {
    if (i == 0) return 2;
    if (i == 2) return 3;
    if (i == 1 || i == 3) return -1;
    return i;
}

TEST(EscSimulatorTest, TwoByteWritesAreAcknowledgedAndShowInTheDump) {
    for (const WriteCase& c : WriteCases()) {
        EscSimulator sim;
        // The value is chosen to differ from the default, so a write that lands always changes the
        // dump.
        const uint8_t value = sim.Profile().settings[c.byte] == 1 ? 0 : 1;
        // An accepted write is echoed with 3 appended.
        EXPECT_EQ(sim.HandleFrame({c.command, value}), (Bytes{c.command, value, 3}))
            << "command " << int{c.command};
        Bytes dump = sim.HandleFrame({216});
        ASSERT_EQ(dump.size(), 17u);
        EscProfile expected = DefaultProfile();
        expected.settings[c.byte] = value;
        EXPECT_EQ(Bytes(dump.begin() + 1, dump.end()),
                  Bytes(expected.settings.begin() + 1, expected.settings.end()))
            << "command " << int{c.command};
        EXPECT_EQ(sim.Profile().custom, expected.custom);
    }
}

// A four-byte frame carries the setting and then the custom pair. For 237 the custom index is 0,
// so 0xAB shows at reply byte 2, while 0xCD is stored in custom[1] but never sent.
TEST(EscSimulatorTest, FourByteWritesStoreTheCustomValue) {
    for (const WriteCase& c : WriteCases()) {
        EscSimulator sim(Distinct());
        const Bytes frame{c.command, 9, 0xAB, 0xCD};
        Bytes reply = sim.HandleFrame(frame);
        if (c.customIndex < 0) {
            // No custom value to carry: refused, nothing stored.
            EXPECT_EQ(reply, (Bytes{c.command, 9, 0xAB, 0xCD, 0})) << int{c.command};
            EXPECT_EQ(sim.Profile(), Distinct()) << int{c.command};
            continue;
        }
        EXPECT_EQ(reply, (Bytes{c.command, 9, 0xAB, 0xCD, 3})) << int{c.command};
        EXPECT_EQ(sim.Profile().settings[c.byte], 9) << int{c.command};
        EXPECT_EQ(sim.Profile().custom[c.customIndex], 0xAB) << int{c.command};
        EXPECT_EQ(sim.Profile().custom[c.customIndex + 1], 0xCD) << int{c.command};

        Bytes custom = sim.HandleFrame({245});
        ASSERT_EQ(custom.size(), 15u);
        Bytes expected = EscSimulator(Distinct()).HandleFrame({245});
        int hi = CustomReplyByte(c.customIndex);
        int lo = CustomReplyByte(c.customIndex + 1);
        expected[hi] = 0xAB;
        if (lo >= 0) expected[lo] = 0xCD;
        EXPECT_EQ(custom, expected) << int{c.command};
    }
}

// Each bad frame is echoed with 0 appended. The profile and Revision stay untouched.
TEST(EscSimulatorTest, MalformedWritesAreRefusedAndNotStored) {
    const std::vector<Bytes> frames = {
        {226},              // value missing
        {229, 1, 2},        // custom bytes cut short
        {229, 1, 2, 3, 4},  // too long
        {233, 1, 0, 0},     // over-heat has no custom value
    };
    for (const Bytes& frame : frames) {
        EscSimulator sim;
        Bytes expected = frame;
        expected.push_back(0);
        EXPECT_EQ(sim.HandleFrame(frame), expected);
        EXPECT_EQ(sim.Profile(), DefaultProfile());
        EXPECT_EQ(sim.Revision(), 0u);
    }
}

// Six frames are sent but only five are recorded, so the empty frame leaves no trace in
// ReceivedFrames.
TEST(EscSimulatorTest, UnknownOrMalformedReadCommandsGetNoReply) {
    EscSimulator sim;
    for (const Bytes& frame : std::vector<Bytes>{{1}, {100}, {251}, {216, 0}, {250, 250}}) {
        EXPECT_TRUE(sim.HandleFrame(frame).empty()) << int{frame[0]};
    }
    EXPECT_TRUE(sim.HandleFrame({}).empty());
    EXPECT_EQ(sim.ReceivedFrames().size(), 5u);
}

// Frames are recorded even when silenced by noReply or unknown to the simulator.
TEST(EscSimulatorTest, ReceivedFramesKeepEveryFrameInOrder) {
    Faults f;
    f.noReply = {217};
    EscSimulator sim(DefaultProfile(), f);
    const std::vector<Bytes> frames = {{250}, {217}, {227, 11, 0, 80}, {7}};
    for (const Bytes& frame : frames) sim.HandleFrame(frame);
    EXPECT_EQ(sim.ReceivedFrames(), frames);
}

// Silencing 0 also keeps a Waiting ESC waiting, because the profile must equal the one given.
// Commands not listed, such as 210, are still answered.
TEST(EscSimulatorTest, NoReplyCommandsAreIgnored) {
    Faults f;
    f.noReply = {216, 226, 0};
    EscProfile p;
    p.state = EscState::Waiting;
    EscSimulator sim(p, f);
    EXPECT_TRUE(sim.HandleFrame({216}).empty());
    EXPECT_TRUE(sim.HandleFrame({226, 3}).empty());
    EXPECT_TRUE(sim.HandleFrame({0}).empty());
    EXPECT_EQ(sim.Profile(), p);
    EXPECT_EQ(sim.HandleFrame({210}).size(), 17u);
}

// A reply is cut to the given number of bytes, and 0 removes it. A limit longer than the reply
// leaves it whole.
TEST(EscSimulatorTest, ShortRepliesAreCut) {
    Faults f;
    f.shortReply = {{216, 5}, {250, 0}, {217, 10}};
    EscSimulator sim(Distinct(), f);
    EXPECT_EQ(sim.HandleFrame({216}), (Bytes{216, 101, 102, 103, 104}));
    EXPECT_TRUE(sim.HandleFrame({250}).empty());
    EXPECT_EQ(sim.HandleFrame({217}), (Bytes{217, 31}));
}

// The first two writes are refused whatever their length. The third is stored.
TEST(EscSimulatorTest, TheFirstWritesAreRefused) {
    Faults f;
    f.refuseWrites = 2;
    EscSimulator sim(DefaultProfile(), f);
    EXPECT_EQ(sim.HandleFrame({226, 2}), (Bytes{226, 2, 0}));
    EXPECT_EQ(sim.HandleFrame({227, 11, 0, 40}), (Bytes{227, 11, 0, 40, 0}));
    EXPECT_EQ(sim.Profile(), DefaultProfile());
    EXPECT_EQ(sim.HandleFrame({226, 2}), (Bytes{226, 2, 3}));
    EXPECT_EQ(sim.Profile().settings[3], 2);
}

// The refusal belongs to command 230 alone. Command 232 is still accepted.
TEST(EscSimulatorTest, ARefusedCommandIsRefusedEveryTime) {
    Faults f;
    f.refuseCommand = {230};
    EscSimulator sim(DefaultProfile(), f);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(sim.HandleFrame({230, 7}), (Bytes{230, 7, 0}));
    EXPECT_EQ(sim.Profile().settings[7], DefaultProfile().settings[7]);
    EXPECT_EQ(sim.HandleFrame({232, 7}), (Bytes{232, 7, 3}));
}

// {226, 2} acknowledges two writes without storing them, and the third one lands. A count of -1
// never stores, so five writes of 239 leave settings[16] at its default.
TEST(EscSimulatorTest, UnreflectedWritesAreAcknowledgedButNotStored) {
    Faults f;
    f.unreflected = {{226, 2}, {239, -1}};
    EscSimulator sim(DefaultProfile(), f);
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(sim.HandleFrame({226, 2}), (Bytes{226, 2, 3}));
        EXPECT_EQ(sim.HandleFrame({216})[3], DefaultProfile().settings[3]);
    }
    EXPECT_EQ(sim.HandleFrame({226, 2}), (Bytes{226, 2, 3}));
    EXPECT_EQ(sim.HandleFrame({216})[3], 2);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(sim.HandleFrame({239, 1}), (Bytes{239, 1, 3}));
    EXPECT_EQ(sim.Profile().settings[16], DefaultProfile().settings[16]);
}

// Only polls count toward the stop. After two polls the third gets no reply and Unplugged turns
// true, and every later frame is silent too. A limit of 0 silences the very first poll.
TEST(EscSimulatorTest, StopAfterPollsSilencesEverything) {
    Faults f;
    f.stopAfterPolls = 2;
    EscSimulator sim(DefaultProfile(), f);
    EXPECT_EQ(sim.HandleFrame({250}).size(), 2u);
    EXPECT_EQ(sim.HandleFrame({216}).size(), 17u);
    EXPECT_EQ(sim.HandleFrame({249}).size(), 2u);
    EXPECT_EQ(sim.HandleFrame({216}).size(), 17u);
    EXPECT_FALSE(sim.Unplugged());
    EXPECT_TRUE(sim.HandleFrame({250}).empty());
    EXPECT_TRUE(sim.Unplugged());
    EXPECT_TRUE(sim.HandleFrame({216}).empty());
    EXPECT_TRUE(sim.HandleFrame({226, 1}).empty());
    EXPECT_EQ(sim.Profile(), DefaultProfile());

    f.stopAfterPolls = 0;
    EscSimulator gone(DefaultProfile(), f);
    EXPECT_TRUE(gone.HandleFrame({250}).empty());
}

// The second 216 is swallowed and raises ExitRequested. After that even polls get no reply.
TEST(EscSimulatorTest, ExitOnFiresAtTheNthReceipt) {
    Faults f;
    f.exitOn = {{216, 2}};
    EscSimulator sim(DefaultProfile(), f);
    EXPECT_EQ(sim.HandleFrame({216}).size(), 17u);
    EXPECT_FALSE(sim.ExitRequested());
    EXPECT_TRUE(sim.HandleFrame({216}).empty());
    EXPECT_TRUE(sim.ExitRequested());
    EXPECT_TRUE(sim.HandleFrame({250}).empty());
}

struct IdentityCase {
    const char* name;
    Bytes frame;
    uint8_t ack;          // last reply byte: 3 stored, 0 refused
    uint8_t productId;    // afterwards
    std::string name8;    // identity name afterwards
};

// A 241 frame is accepted only as 4 bytes, or 6 ending in 85, 170. A 242 frame needs all 8 name
// bytes, with or without that same tail. The default product id stays 0xD8 whenever a frame is
// refused.
TEST(EscSimulatorTest, IdentityFramesStoreProductIdAndName) {
    const std::vector<IdentityCase> cases = {
        {"product id, long", {241, 0x1A, 0x34, 0x12, 85, 170}, 3, 0x1A, "Solvanta"},
        {"product id, short", {241, 0x1B, 0x12, 0x34}, 3, 0x1B, "Solvanta"},
        {"name, long", {242, 'Z', 'e', 'l', 'v', 'a', 'r', 'o', 'n', 85, 170}, 3, 0xD8,
         "Zelvaron"},
        {"name, short", {242, 'A', 'B', 'C', 'D', 'E', 'F', 'G', 'H'}, 3, 0xD8, "ABCDEFGH"},
        {"product id, no lot bytes", {241, 0x1A}, 0, 0xD8, "Solvanta"},
        {"product id, unmarked tail", {241, 0x1A, 1, 2, 3, 4}, 0, 0xD8, "Solvanta"},
        {"product id, too long", {241, 0x1A, 1, 2, 85, 170, 0}, 0, 0xD8, "Solvanta"},
        {"name cut short", {242, 'Z', 'e', 'l'}, 0, 0xD8, "Solvanta"},
        {"code alone", {242}, 0, 0xD8, "Solvanta"},
    };
    for (const IdentityCase& c : cases) {
        EscSimulator sim;
        Bytes expected = c.frame;
        expected.push_back(c.ack);
        EXPECT_EQ(sim.HandleFrame(c.frame), expected) << c.name;
        EXPECT_EQ(sim.Profile().productId, c.productId) << c.name;
        EXPECT_EQ(sim.Profile().identityName, c.name8) << c.name;
        // The lot bytes travel along but stay as they were.
        EXPECT_EQ(sim.Profile().lotId1, 0x12) << c.name;
        EXPECT_EQ(sim.Profile().lotId2, 0x34) << c.name;
        EXPECT_EQ(sim.Revision() > 0, c.ack == 3) << c.name;
    }
}

// The 212 reply starts with twelve custom-default bytes, so the product id is its byte 13.
TEST(EscSimulatorTest, AStoredProductIdShowsIn212) {
    EscSimulator sim;
    sim.HandleFrame({241, 0x1A, 0x12, 0x34, 85, 170});
    EXPECT_EQ(sim.HandleFrame({212}).at(13), 0x1A);
}

}  // namespace
}  // namespace komba::sim
