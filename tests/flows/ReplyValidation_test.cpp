// What the ESC says on a damaged line: the read, the identification and the send
// must build only on replies that arrived whole and read the same twice;
// anything else is asked again (bounded) and, if it never comes right, reported
// without touching the record or the ESC. (Steady but unusual replies are the
// ESC's own: UnusualEsc_test.)
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>

#include "link/ReplyReader.h"
#include "settings/flows/SettingsFlows.h"
#include "tests/support/LinkFixture.h"

namespace komba::test {
namespace {

enum class Damage { Zeroed, DroppedFirstByte, InsertedByte, FlippedBit, WrongEcho, Silent };

const char* Name(Damage d) {
    switch (d) {
        case Damage::Zeroed:
            return "zeroed";
        case Damage::DroppedFirstByte:
            return "dropped first byte";
        case Damage::InsertedByte:
            return "inserted byte";
        case Damage::FlippedBit:
            return "flipped bit";
        case Damage::WrongEcho:
            return "wrong echo";
        case Damage::Silent:
            return "silent";
    }
    return "";
}

// `n` counts the damaged replies, so that noise differs from one to the next.
void Apply(Damage d, int n, std::vector<uint8_t>& reply) {
    if (reply.empty()) return;
    switch (d) {
        case Damage::Zeroed:
            std::fill(reply.begin(), reply.end(), 0);
            break;
        case Damage::DroppedFirstByte:
            reply.erase(reply.begin());
            break;
        case Damage::InsertedByte:
            reply.insert(reply.begin(), 0x55);
            break;
        case Damage::FlippedBit:
            // A low bit of byte 5 (the low byte of the custom RPM: 4000 becomes
            // 4016, 4032, ...; the turbo timing's code in the dumps) or of the
            // last byte of a short reply.
            reply[reply.size() > 14 ? 5 : reply.size() - 1] ^=
                static_cast<uint8_t>(0x10 << (n % 4));
            break;
        case Damage::WrongEcho:
            reply[0] ^= 0x01;
            break;
        case Damage::Silent:
            reply.clear();
            break;
    }
}

// Damages the replies to `command` from its `first`-th receipt on (1-based),
// `times` of them (-1: all).
void DamageReplies(SimLink& t, uint8_t command, Damage d, int first, int times) {
    auto seen = std::make_shared<int>(0);
    t.channel.damage = [=](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
        if (frame.size() != 1 || frame[0] != command) return;
        const int n = ++*seen;
        if (n >= first && (times < 0 || n < first + times)) Apply(d, n, reply);
    };
}

struct Connected : SimLink {
    explicit Connected(sim::EscProfile p = sim::DefaultProfile()) : SimLink(std::move(p)) {
        Ticks(1);
        EXPECT_EQ(link.monitor().viewState, ViewState::Shown);
        host.messages.clear();
    }
};

// The record fields a read fills, for comparing two reads.
struct Snapshot {
    ParamArray current, defaults, counts;
    std::array<uint8_t, 14> custom;
    std::array<uint8_t, 15> identifiers;
    std::string version, name, checksum1, checksum2;
    int rotation;
    bool operator==(const Snapshot& o) const {
        return current == o.current && defaults == o.defaults && counts == o.counts &&
               custom == o.custom && identifiers == o.identifiers && version == o.version &&
               name == o.name && checksum1 == o.checksum1 && checksum2 == o.checksum2 &&
               rotation == o.rotation;
    }
};

Snapshot Take(const EscSettings& s) {
    return {s.current,     s.defaults,     s.optionCount,   s.custom,        s.identifiers,
            s.versionText, s.firmwareName, s.checksum1Text, s.checksum2Text, s.rotation};
}

Snapshot CleanRead() {
    Connected t;
    EXPECT_EQ(ReadSettings(t.link).outcome, FlowOutcome::Done);
    return Take(t.link.settings);
}

const uint8_t kRecordCommands[] = {216, 245, 215, 218, 210, 211, 212, 208, 209};
const Damage kDamages[] = {Damage::Zeroed,     Damage::DroppedFirstByte, Damage::InsertedByte,
                           Damage::FlippedBit, Damage::WrongEcho,        Damage::Silent};

TEST(ReplyValidation, OneDamagedReplyIsReadAgainAndTheReadComesOutRight) {
    const Snapshot clean = CleanRead();
    for (uint8_t command : kRecordCommands) {
        for (Damage d : kDamages) {
            Connected t;
            DamageReplies(t, command, d, 1, 1);
            FlowResult r = ReadSettings(t.link);
            EXPECT_EQ(r.outcome, FlowOutcome::Done)
                << int(command) << " " << Name(d) << ": " << r.failedItem;
            EXPECT_TRUE(Take(t.link.settings) == clean) << int(command) << " " << Name(d);
            EXPECT_EQ(t.host.messages, std::vector<std::string>{"Read OK"});
        }
    }
}

// Damage that repeats itself: a line held low zeroes two replies in a row, and
// a checksum word can lose its mark twice. Neither is taken for the ESC's own:
// zeros count only three times in a row, and an invalid checksum word is asked
// for again while reads are left.
TEST(ReplyValidation, TwoEqualDamagedRepliesInARowAreNotTaken) {
    const Snapshot clean = CleanRead();
    struct Case {
        const char* what;
        uint8_t command;
        void (*damage)(std::vector<uint8_t>& reply);
    };
    const Case cases[] = {
        {"option counts zeroed twice", 211,
         [](std::vector<uint8_t>& r) { std::fill(r.begin(), r.end(), 0); }},
        {"settings zeroed twice", 216,
         [](std::vector<uint8_t>& r) { std::fill(r.begin(), r.end(), 0); }},
        {"checksum 1 unmarked twice", 208, [](std::vector<uint8_t>& r) { r[3] = 0; }},
        {"checksum 2 with another first byte twice", 209,
         [](std::vector<uint8_t>& r) { r[0] = 0; }},
    };
    for (const Case& c : cases) {
        Connected t;
        auto seen = std::make_shared<int>(0);
        t.channel.damage = [&c, seen](const std::vector<uint8_t>& frame,
                                      std::vector<uint8_t>& reply) {
            if (frame.size() == 1 && frame[0] == c.command && reply.size() >= 4 && ++*seen <= 2) {
                c.damage(reply);
            }
        };
        // An ignored checksum word would leave these as they were.
        t.link.settings.checksum1Text.clear();
        t.link.settings.checksum2Text.clear();
        const FlowResult r = ReadSettings(t.link);
        EXPECT_EQ(r.outcome, FlowOutcome::Done) << c.what << ": " << r.failedItem;
        EXPECT_TRUE(Take(t.link.settings) == clean) << c.what;
    }
}

// A checksum word read valid, then twice cut short (the port's total time-out
// hands back what came), then valid again: no two valid readings agree, and the
// steady short one is not taken for an invalid word of the ESC's own.
TEST(ReplyValidation, AChecksumWordCutShortTwiceIsNotSettledForAnInvalidOne) {
    Connected t;
    t.link.settings.checksum1Text = "kept";
    auto seen = std::make_shared<int>(0);
    t.channel.damage = [seen](const std::vector<uint8_t>& frame, std::vector<uint8_t>& reply) {
        if (frame.size() != 1 || frame[0] != 208) return;
        const int n = ++*seen;
        if (n == 2 || n == 3) std::fill(reply.begin() + 1, reply.end(), 0);
    };
    const FlowResult r = ReadSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::BadReplies);
    EXPECT_NE(r.failedItem.find("firmware checksum 1"), std::string::npos) << r.failedItem;
    EXPECT_EQ(t.link.settings.checksum1Text, "kept");
}

TEST(ReplyValidation, AReplyThatNeverComesRightFailsTheReadNamingItAndKeepsTheRecord) {
    struct Case {
        uint8_t command;
        Damage damage;
        const char* named;
    };
    const Case cases[] = {
        {216, Damage::FlippedBit, "settings"},
        {216, Damage::Silent, "settings (no answer)"},
        {245, Damage::FlippedBit, "custom values"},
        {211, Damage::FlippedBit, "option counts"},
        {218, Damage::FlippedBit, "firmware name"},
        {208, Damage::Silent, "checksum 1"},
        {215, Damage::DroppedFirstByte, "version"},
    };
    for (const Case& c : cases) {
        Connected t;
        t.link.settings.current[3] = 7;  // marks what was shown before the read
        const Snapshot before = Take(t.link.settings);
        DamageReplies(t, c.command, c.damage, 1, -1);
        FlowResult r = ReadSettings(t.link);
        EXPECT_EQ(r.outcome, FlowOutcome::BadReplies) << int(c.command) << " " << Name(c.damage);
        EXPECT_NE(r.failedItem.find(c.named), std::string::npos) << r.failedItem;
        ASSERT_EQ(t.host.messages.size(), 1u);
        EXPECT_EQ(t.host.messages[0].rfind("Fail: ", 0), 0u) << t.host.messages[0];
        EXPECT_NE(t.host.messages[0].find(c.named), std::string::npos) << t.host.messages[0];
        EXPECT_TRUE(Take(t.link.settings) == before) << int(c.command);
        EXPECT_TRUE(t.host.timerRunning);
        EXPECT_FALSE(t.channel.IsOpen());
    }
}

TEST(ReplyValidation, ADeviceThatStoppedAnsweringIsNoReadOk) {
    Connected t;
    t.channel.damage = [](const std::vector<uint8_t>&, std::vector<uint8_t>& reply) {
        reply.clear();
    };
    FlowResult r = ReadSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::BadReplies);
    for (const char* what :
         {"settings", "custom values", "version", "option counts", "firmware checksum 2"}) {
        EXPECT_NE(r.failedItem.find(std::string(what) + " (no answer)"), std::string::npos)
            << what << " in " << r.failedItem;
    }
    EXPECT_EQ(std::count(t.host.messages.begin(), t.host.messages.end(), "Read OK"), 0);
}

TEST(ReplyValidation, IdentificationTakesOnlyRepliesThatCameRight) {
    const Snapshot clean = CleanRead();
    {
        // One damaged reply: asked again within the same identification.
        SimLink t;
        DamageReplies(t, 216, Damage::Zeroed, 1, 1);
        t.Ticks(1);
        EXPECT_EQ(t.link.monitor().identified, 1);
        EXPECT_EQ(t.link.settings.current, clean.current);
    }
    {
        // Damaged until the fourth tick: no garbage in the record meanwhile, then
        // identified with the true values.
        SimLink t;
        DamageReplies(t, 245, Damage::FlippedBit, 1, 3 * kMaxReplyReads);
        t.Ticks(1);
        EXPECT_EQ(t.link.monitor().identified, 0);
        EXPECT_EQ(t.link.settings.custom, (std::array<uint8_t, 14>{}));
        EXPECT_NE(t.link.monitor().identifyProblem.find("custom values"), std::string::npos);
        t.Ticks(6);
        EXPECT_EQ(t.link.monitor().identified, 1);
        EXPECT_EQ(t.link.monitor().viewState, ViewState::Shown);
        EXPECT_EQ(t.link.settings.custom, clean.custom);
        EXPECT_TRUE(t.link.monitor().identifyProblem.empty());
    }
}

// What the simulated ESC holds: settings bytes and custom bytes.
struct Held {
    std::array<uint8_t, 17> settings;
    std::array<uint8_t, 14> custom;
};
Held HeldBy(const SimLink& t) { return {t.esc.Profile().settings, t.esc.Profile().custom}; }

TEST(ReplyValidation, ASendAfterDamagedRepliesChangesOnlyWhatTheUserChanged) {
    const Damage damages[] = {Damage::Zeroed, Damage::DroppedFirstByte, Damage::FlippedBit,
                              Damage::InsertedByte};
    for (uint8_t command : {uint8_t{216}, uint8_t{245}, uint8_t{211}}) {
        for (Damage d : damages) {
            Connected t;
            const Held before = HeldBy(t);
            DamageReplies(t, command, d, 1, 1);
            ASSERT_EQ(ReadSettings(t.link).outcome, FlowOutcome::Done) << Name(d);
            t.link.settings.edited[1] = 3;  // running mode: the user's one change
            ASSERT_EQ(SendSettings(t.link).outcome, FlowOutcome::Done);
            Held expected = before;
            expected.settings[3] = 2;
            const Held after = HeldBy(t);
            EXPECT_EQ(after.settings, expected.settings) << int(command) << " " << Name(d);
            EXPECT_EQ(after.custom, expected.custom) << int(command) << " " << Name(d);
        }
    }
}

TEST(ReplyValidation, ASendNeverInventsACodeForAValueTheRecordCannotName) {
    Connected t;
    ReadSettings(t.link);
    const Held before = HeldBy(t);
    t.link.settings.edited[5] = 0;  // an option the ESC reported that was not recognised
    const size_t mark = t.channel.frames.size();
    FlowResult r = SendSettings(t.link);
    EXPECT_EQ(r.outcome, FlowOutcome::Done) << r.failedItem;
    EXPECT_EQ(r.keptAsHeld, std::vector<std::string>{"Brake Strength"});
    // The ESC's own code, in the plain frame: nothing custom is claimed for it.
    const Frames sent = t.FramesSince(mark);
    EXPECT_NE(std::find(sent.begin(), sent.end(), std::vector<uint8_t>{227, 11}), sent.end());
    EXPECT_EQ(HeldBy(t).settings, before.settings);
    EXPECT_EQ(HeldBy(t).custom, before.custom);
}

}  // namespace
}  // namespace komba::test
