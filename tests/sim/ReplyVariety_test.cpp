// The profile keys for what the protocol leaves open to the device: the lead byte
// of the firmware's replies, the checksum words' echo and mark, a program card's
// answer to its data bytes. Each key must change its own bytes and no others, and
// the profile that uses them all must load and survive the state file.
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "sim/EscSimulator.h"
#include "sim/ProfileText.h"

namespace komba::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Who answers a frame of a script, which is what decides whose byte a key touches.
enum class Replier {
    Firmware,         // the ESC's running firmware
    Checksum1,        // the 208 word
    Checksum2,        // the 209 word
    FlashedChecksum,  // the 208 word of a firmware just written
    Loader,           // the ESC's loader
    Card,             // a program card's commands and polls
    CardFirstData,    // the card's answer to the first data byte after 207
    CardSecondData,   // ... and to the second
};

struct Step {
    Bytes frame;
    Replier replier;
};

// Every kind of ESC exchange: polls idle and connected, the confirmation, every
// read, both checksum words, the acknowledgement, short and long writes, an
// identity write, then the loader and the firmware that comes up after it.
const std::vector<Step>& EscScript() {
    using R = Replier;
    static const std::vector<Step> steps = {
        {{250}, R::Firmware},
        {{249}, R::Firmware},
        {{213}, R::Firmware},
        {{213}, R::Firmware},
        {{213}, R::Firmware},
        {{250}, R::Firmware},
        {{233}, R::Firmware},
        {{215}, R::Firmware},
        {{216}, R::Firmware},
        {{218}, R::Firmware},
        {{210}, R::Firmware},
        {{211}, R::Firmware},
        {{212}, R::Firmware},
        {{245}, R::Firmware},
        {{217}, R::Firmware},
        {{219}, R::Firmware},
        {{208}, R::Checksum1},
        {{209}, R::Checksum2},
        {{0}, R::Firmware},
        {{227, 3}, R::Firmware},
        {{227, 11, 0, 50}, R::Firmware},
        {{241, 0xD8, 0x12, 0x34}, R::Firmware},
        {{220}, R::Firmware},
        {{214}, R::Loader},
        {{250}, R::Loader},
        {{0}, R::Loader},
        {{221}, R::Loader},
        {{250}, R::Firmware},
        {{208}, R::FlashedChecksum},
    };
    return steps;
}

// A program card polled, opened and given one pair of data bytes (neither of them
// the card's status byte 9, so an echo and a status answer differ), then closed.
const std::vector<Step>& CardScript() {
    using R = Replier;
    static const std::vector<Step> steps = {
        {{250}, R::Card},           {{235}, R::Card},
        {{223}, R::Card},           {{207}, R::Card},
        {{0x12}, R::CardFirstData}, {{0x34}, R::CardSecondData},
        {{253}, R::Card},           {{14}, R::Card},
    };
    return steps;
}

std::vector<Bytes> Replies(const std::string& profileText, const std::vector<Step>& script,
                           Bytes* cardData = nullptr) {
    EscProfile p;
    std::string error;
    EXPECT_TRUE(ParseProfile(profileText, p, error)) << error;
    EscSimulator sim(p);
    std::vector<Bytes> replies;
    for (const Step& step : script) replies.push_back(sim.HandleFrame(step.frame));
    if (cardData != nullptr) *cardData = sim.CardData();
    return replies;
}

// What a key does to the replies of the repliers it touches: one byte set to a
// value, or the reply taken away.
struct KeyCase {
    const char* key;  // the profile line under test
    bool card;        // run the card's script instead of the ESC's
    std::set<Replier> touched;
    size_t byte;
    uint8_t value;
    bool silenced;  // the touched replies are empty instead
};

TEST(ReplyVarietyTest, EachKeyChangesExactlyItsOwnBytes) {
    using R = Replier;
    const KeyCase cases[] = {
        {"reply_lead = 0", false, {R::Firmware}, 0, 0, false},
        {"reply_lead = 0x7e", false, {R::Firmware}, 0, 0x7e, false},
        {"reply_lead = 0", true, {}, 0, 0, false},  // a card keeps its own lead byte
        {"checksum1_mark = 0", false, {R::Checksum1}, 3, 0, false},
        {"checksum2_mark = 2", false, {R::Checksum2}, 3, 2, false},
        {"checksum1_echo = 0", false, {R::Checksum1}, 0, 0, false},
        {"checksum2_echo = 208", false, {R::Checksum2}, 0, 208, false},
        {"card_data = status", true, {R::CardFirstData, R::CardSecondData}, 0, 9, false},
        {"card_data = quiet", true, {R::CardFirstData, R::CardSecondData}, 0, 0, true},
        {"card_data = echo", true, {}, 0, 0, false},
    };
    for (const KeyCase& c : cases) {
        const std::string base = c.card ? "card = LED\n" : "";
        const std::vector<Step>& script = c.card ? CardScript() : EscScript();
        Bytes plainData;
        Bytes keyedData;
        const std::vector<Bytes> plain = Replies(base, script, &plainData);
        const std::vector<Bytes> keyed = Replies(base + c.key + "\n", script, &keyedData);
        int changed = 0;
        for (size_t i = 0; i < script.size(); ++i) {
            Bytes expected = plain[i];
            if (c.touched.count(script[i].replier) != 0) {
                if (c.silenced) {
                    expected.clear();
                } else {
                    ASSERT_LT(c.byte, expected.size()) << c.key << ", step " << i;
                    expected[c.byte] = c.value;
                }
            }
            changed += expected != plain[i];
            EXPECT_EQ(keyed[i], expected)
                << c.key << ", step " << i << " (frame " << int{script[i].frame[0]} << ")";
        }
        // The key shows in the replies (the default does not already hold its
        // value everywhere), and only where it touches something.
        EXPECT_EQ(changed > 0, !c.touched.empty()) << c.key;
        // However a card answers, it keeps what it was sent.
        EXPECT_EQ(keyedData, plainData) << c.key;
        if (c.card) {
            EXPECT_EQ(keyedData, (Bytes{0x12, 0x34})) << c.key;
        }
    }
}

// The quiet-data fault and the quiet key are the same card.
TEST(ReplyVarietyTest, TheQuietFaultStillSilencesAnEchoCard) {
    EscProfile p;
    p.card = CardKind::Led;
    Faults quiet;
    quiet.cardQuietData = true;
    EscSimulator sim(p, quiet);
    for (const Step& step : CardScript()) {
        const Bytes reply = sim.HandleFrame(step.frame);
        const bool data =
            step.replier == Replier::CardFirstData || step.replier == Replier::CardSecondData;
        EXPECT_EQ(reply.empty(), data) << int{step.frame[0]};
    }
    EXPECT_EQ(sim.CardData(), (Bytes{0x12, 0x34}));
}

TEST(ReplyVarietyTest, UnusualProfileLoadsAndSurvivesTheStateFile) {
    const std::string path = std::string(KOMBA_SIM_PROFILES_DIR) + "/unusual.esc";
    EscProfile p;
    std::string error;
    ASSERT_TRUE(LoadProfile(path, p, error)) << error;
    // What the file promises to hold.
    EXPECT_TRUE(p.replyLead == uint8_t{0});
    EXPECT_NE(p.checksum1Mark, 1);
    EXPECT_EQ(p.checksum2Mark, 1) << "the chooser is handed the second word";
    EXPECT_EQ(p.checksum2Echo, kChecksum2Command);
    EXPECT_EQ(p.firmware.substr(0, 4), "MOD1");
    EXPECT_GT(p.firmware.size(), 4u);
    EXPECT_GE(p.settings[7], p.counts[7]) << "throttle punch beyond its options";
    EXPECT_GT(p.settings[12], 1) << "rotation neither 0 nor 1";

    const std::string state = FormatProfile(p);
    EscProfile back;  // the default ESC: every unusual value must come from the text
    ASSERT_TRUE(ParseProfile(state, back, error)) << error << "\n" << state;
    EXPECT_EQ(back, p) << state;

    // The simulator serves it as written: version with its odd byte, the
    // firmware's lead byte 0, the invalid first word.
    EscSimulator sim(p);
    const Bytes version = sim.HandleFrame({215});
    ASSERT_EQ(version.size(), 15u);
    EXPECT_EQ(version[0], 0);
    EXPECT_EQ(std::string(version.begin() + 1, version.begin() + 1 + p.version.size()), p.version);
    EXPECT_EQ(sim.HandleFrame({208})[3], p.checksum1Mark);
    EXPECT_EQ(sim.HandleFrame({209}), (Bytes{209, p.checksum2[0], p.checksum2[1], 1}));
}

}  // namespace
}  // namespace komba::sim
