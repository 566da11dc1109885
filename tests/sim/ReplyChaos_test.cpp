/*
 * Checks ReplyChaos, which damages exchanges on a simulated line according to a seed and a
 * percent. Exchanges drives it one frame at a time. Intake decides the fate of the incoming frame,
 * Arriving gives the altered frame after a FrameFlip, and Reply turns a clean reply into timed
 * ChaosSteps and reports the kind of damage it applied. Reply is called only when the intake is
 * None or FrameFlip. The tests cover determinism per seed, untouched replies at 0 percent, a
 * damaged share close to the percent, the effect of each damage kind, when Silent and RemovePort
 * begin, and parsing of the settings text and escsim's options.
 */
#include "sim/ReplyChaos.h"

#include "sim/EscsimOptions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

namespace komba::sim {
namespace {

// One fixed frame and a fixed 17-byte reply that starts with the frame's byte, used as a known
// pattern to compare damaged output against.
const std::vector<uint8_t> kFrame = {216};
const std::vector<uint8_t> kReply = {216, 44, 0, 1, 11, 0, 3, 4, 0, 4, 0, 2, 1, 0, 0, 8, 3};

// One frame's outcome. steps stays empty when the frame never gets a reply (dropped, silent or
// removed), and arrived is filled only after a FrameFlip.
struct Exchange {
    ChaosKind intake;
    ChaosKind kind;
    std::vector<ChaosStep> steps;
    std::vector<uint8_t> arrived;  // the frame the ESC got after a FrameFlip
};

// Builds a new ReplyChaos on every call, so equal settings replay the same sequence from its first
// frame. kind starts as None because only Reply sets it.
std::vector<Exchange> Exchanges(ChaosSettings settings, int frames) {
    ReplyChaos chaos(settings);
    std::vector<Exchange> out;
    for (int i = 0; i < frames; ++i) {
        Exchange e;
        e.intake = chaos.Intake(kFrame);
        e.kind = ChaosKind::None;
        if (e.intake == ChaosKind::FrameFlip) e.arrived = chaos.Arriving(kFrame);
        if (e.intake == ChaosKind::None || e.intake == ChaosKind::FrameFlip) {
            e.steps = chaos.Reply(kFrame, kReply, e.kind);
        }
        out.push_back(e);
    }
    return out;
}

// Concatenates the bytes of all steps and drops their delays, giving what the host would read in
// total.
std::vector<uint8_t> Joined(const std::vector<ChaosStep>& steps) {
    std::vector<uint8_t> all;
    for (const ChaosStep& s : steps) all.insert(all.end(), s.bytes.begin(), s.bytes.end());
    return all;
}

// Compares two runs field by field, including each step's delay and bytes, so a change in timing
// alone also counts as a difference.
bool SameExchanges(const std::vector<Exchange>& a, const std::vector<Exchange>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i].intake != b[i].intake || a[i].kind != b[i].kind) return false;
        if (a[i].arrived != b[i].arrived) return false;
        if (a[i].steps.size() != b[i].steps.size()) return false;
        for (size_t j = 0; j < a[i].steps.size(); ++j) {
            if (a[i].steps[j].delayMs != b[i].steps[j].delayMs ||
                a[i].steps[j].bytes != b[i].steps[j].bytes) {
                return false;
            }
        }
    }
    return true;
}

TEST(ReplyChaosTest, TheSameSeedDamagesTheSameWay) {
    // 500 frames at 30 percent, so two different seeds are expected to differ somewhere in the
    // run.
    const auto first = Exchanges({42, 30}, 500);
    EXPECT_TRUE(SameExchanges(first, Exchanges({42, 30}, 500)));
    EXPECT_FALSE(SameExchanges(first, Exchanges({43, 30}, 500)));
}

TEST(ReplyChaosTest, ACleanLinePassesEveryReplyAsItIs) {
    for (uint64_t seed = 0; seed < 50; ++seed) {
        // At 0 percent, SilentAfter and RemoveAfter return 0 (never), and every exchange is a
        // single undelayed step carrying the reply unchanged.
        ReplyChaos chaos({seed, 0});
        EXPECT_EQ(chaos.SilentAfter(), 0);
        EXPECT_EQ(chaos.RemoveAfter(), 0);
        for (const Exchange& e : Exchanges({seed, 0}, 200)) {
            ASSERT_EQ(e.intake, ChaosKind::None);
            ASSERT_EQ(e.kind, ChaosKind::None);
            ASSERT_EQ(e.steps.size(), 1u);
            EXPECT_EQ(e.steps[0].delayMs, 0);
            EXPECT_EQ(e.steps[0].bytes, kReply);
        }
    }
}

TEST(ReplyChaosTest, TheShareOfDamagedExchangesFollowsThePercent) {
    for (int percent : {2, 20, 60}) {
        int damaged = 0;
        int seen = 0;
        for (uint64_t seed = 1; seed <= 40; ++seed) {
            for (const Exchange& e : Exchanges({seed, percent}, 250)) {
                // Silence and port removal end a run, and later frames are not counted. A dropped
                // or flipped frame counts as damage, as does any reply kind other than None.
                if (e.intake == ChaosKind::Silent || e.intake == ChaosKind::RemovePort) break;
                ++seen;
                if (e.intake == ChaosKind::DropFrame || e.intake == ChaosKind::FrameFlip ||
                    e.kind != ChaosKind::None) {
                    ++damaged;
                }
            }
        }
        const double share = 100.0 * damaged / seen;
        // The allowed error grows with the percent: ±1.5 at 2, ±6 at 20 and ±16 at 60 percentage
        // points.
        EXPECT_NEAR(share, percent, percent * 0.25 + 1) << percent;
    }
}

// Each kind of damage does to the reply what its name says.
TEST(ReplyChaosTest, EachDamageIsWhatItSays) {
    // Counts every kind seen across 20 seeds at 100 percent, so the final loop can require each
    // kind to occur at least once.
    std::map<ChaosKind, int> seen;
    for (uint64_t seed = 1; seed <= 20; ++seed) {
        for (const Exchange& e : Exchanges({seed, 100}, 200)) {
            if (e.intake == ChaosKind::FrameFlip) {
                // One bit of the frame, and the reply to it goes back whole.
                ASSERT_EQ(e.arrived.size(), kFrame.size());
                int bits = 0;
                for (size_t i = 0; i < kFrame.size(); ++i) {
                    bits += __builtin_popcount(unsigned(e.arrived[i] ^ kFrame[i]));
                }
                EXPECT_EQ(bits, 1);
                EXPECT_EQ(e.kind, ChaosKind::None);
                EXPECT_EQ(Joined(e.steps), kReply);
            }
            // Damage at intake is counted under the intake kind and skipped. A FrameFlip's reply
            // has already been checked above.
            if (e.intake != ChaosKind::None) {
                ++seen[e.intake];
                continue;
            }
            ++seen[e.kind];
            const std::vector<uint8_t> got = Joined(e.steps);
            const char* name = ChaosKindName(e.kind);
            switch (e.kind) {
                // A garbled reply is only required to keep its length.
                case ChaosKind::Garble:
                    EXPECT_EQ(got.size(), kReply.size()) << name;
                    break;
                case ChaosKind::Zero:
                    EXPECT_EQ(got, std::vector<uint8_t>(kReply.size(), 0)) << name;
                    break;
                case ChaosKind::BitFlip: {
                    ASSERT_EQ(got.size(), kReply.size()) << name;
                    int bits = 0;
                    for (size_t i = 0; i < got.size(); ++i) {
                        bits += __builtin_popcount(unsigned(got[i] ^ kReply[i]));
                    }
                    EXPECT_EQ(bits, 1) << name;
                    break;
                }
                // DropFirst must yield the reply minus its first byte and nothing else.
                case ChaosKind::DropFirst:
                    EXPECT_EQ(got, std::vector<uint8_t>(kReply.begin() + 1, kReply.end()));
                    break;
                case ChaosKind::InsertFirst:
                    ASSERT_EQ(got.size(), kReply.size() + 1) << name;
                    EXPECT_EQ(std::vector<uint8_t>(got.begin() + 1, got.end()), kReply);
                    break;
                // A short reply must be a strict prefix of the real one, and a long reply must
                // start with the whole real one.
                case ChaosKind::Short:
                    EXPECT_LT(got.size(), kReply.size()) << name;
                    EXPECT_TRUE(std::equal(got.begin(), got.end(), kReply.begin())) << name;
                    break;
                case ChaosKind::Long:
                    ASSERT_GT(got.size(), kReply.size()) << name;
                    EXPECT_TRUE(std::equal(kReply.begin(), kReply.end(), got.begin())) << name;
                    break;
                // Delay adds a positive wait but leaves the bytes whole in a single step.
                case ChaosKind::Delay:
                    ASSERT_EQ(e.steps.size(), 1u);
                    EXPECT_GT(e.steps[0].delayMs, 0);
                    EXPECT_EQ(got, kReply);
                    break;
                case ChaosKind::EchoBefore: {
                    std::vector<uint8_t> want = kFrame;
                    want.insert(want.end(), kReply.begin(), kReply.end());
                    EXPECT_EQ(got, want);
                    break;
                }
                case ChaosKind::EchoInstead:
                    EXPECT_EQ(got, kFrame);
                    break;
                // A flood must be longer than the reply and contain it unbroken somewhere inside.
                case ChaosKind::Flood:
                    ASSERT_GT(got.size(), kReply.size()) << name;
                    EXPECT_NE(std::search(got.begin(), got.end(), kReply.begin(), kReply.end()),
                              got.end())
                        << name;
                    break;
                // Reply must never report the intake-only kinds or any other kind not listed
                // above.
                default:
                    ADD_FAILURE() << "unexpected " << name;
            }
        }
    }
    // DropFrame, FrameFlip, Silent and RemovePort come from Intake, and the rest from Reply.
    for (ChaosKind k :
         {ChaosKind::Garble, ChaosKind::Zero, ChaosKind::BitFlip, ChaosKind::DropFirst,
          ChaosKind::InsertFirst, ChaosKind::Short, ChaosKind::Long, ChaosKind::Delay,
          ChaosKind::EchoBefore, ChaosKind::EchoInstead, ChaosKind::Flood, ChaosKind::DropFrame,
          ChaosKind::FrameFlip, ChaosKind::Silent, ChaosKind::RemovePort}) {
        EXPECT_GT(seen[k], 0) << ChaosKindName(k);
    }
}

TEST(ReplyChaosTest, SilenceAndPortLossComeAfterTheirFrame) {
    int silent = 0;
    int removed = 0;
    for (uint64_t seed = 1; seed <= 200; ++seed) {
        // At 1 percent, SilentAfter and RemoveAfter are fixed when the object is built. Frames are
        // counted from 1: RemovePort arrives on frame goneAt itself, while Silent begins on the
        // first frame after quietAfter. A frame count of 450 gives room for either to start.
        ReplyChaos chaos({seed, 1});
        const int quietAfter = chaos.SilentAfter();
        const int goneAt = chaos.RemoveAfter();
        if (quietAfter > 0) ++silent;
        if (goneAt > 0) ++removed;
        for (int frame = 1; frame <= 450; ++frame) {
            const ChaosKind k = chaos.Intake(kFrame);
            if (goneAt > 0 && frame >= goneAt) {
                EXPECT_EQ(k, ChaosKind::RemovePort) << seed << " " << frame;
                break;
            }
            EXPECT_EQ(k == ChaosKind::Silent, quietAfter > 0 && frame > quietAfter)
                << seed << " " << frame;
            // Clean intakes get a reply as they do in Exchanges. The reported kind is not read
            // here.
            if (k == ChaosKind::None) {
                ChaosKind kind;
                chaos.Reply(kFrame, kReply, kind);
            }
        }
    }
    // Requires both events to occur across the 200 seeds, so the check above is not passed
    // trivially by never-silent runs.
    EXPECT_GT(silent, 10);
    EXPECT_GT(removed, 5);
}

TEST(ReplyChaosTest, SettingsText) {
    struct Case {
        const char* text;
        bool ok;
        uint64_t seed;
        int percent;
    };
    // The text is a seed with an optional ":percent" from 0 to 100. A bare seed takes
    // kDefaultChaosPercent, and hex works, so "0x10:100" gives seed 16 and percent 100. Seeds stop
    // at 4294967295, and one more is refused even though the field is uint64_t. An empty percent,
    // an empty text, a sign and letters are all refused.
    const Case cases[] = {
        {"7", true, 7, kDefaultChaosPercent}, {"7:0", true, 7, 0},  {"0x10:100", true, 16, 100},
        {"7:101", false, 0, 0},               {"-1", false, 0, 0},  {"7:", false, 0, 0},
        {"", false, 0, 0},                    {"a:5", false, 0, 0},
        {"4294967295:3", true, 4294967295u, 3}, {"4294967296", false, 0, 0},
    };
    for (const Case& c : cases) {
        ChaosSettings s;
        EXPECT_EQ(ParseChaosSettings(c.text, s), c.ok) << c.text;
        // On failure only the result is checked, not what the settings hold.
        if (!c.ok) continue;
        EXPECT_EQ(s.seed, c.seed) << c.text;
        EXPECT_EQ(s.percent, c.percent) << c.text;
    }
}

TEST(ReplyChaosTest, EscsimTakesTheChaosAndWhereToWriteWhatWasReceived) {
    EscsimOptions o;
    std::string error;
    // --chaos takes the same text as ParseChaosSettings, and --received takes a path that is
    // stored as given.
    ASSERT_TRUE(ParseEscsimOptions({"--chaos", "12:30", "--received", "r.txt"}, o, error))
        << error;
    EXPECT_EQ(o.chaos.seed, 12u);
    EXPECT_EQ(o.chaos.percent, 30);
    EXPECT_EQ(o.receivedPath, "r.txt");
    EscsimOptions plain;
    ASSERT_TRUE(ParseEscsimOptions({}, plain, error)) << error;
    EXPECT_EQ(plain.chaos.percent, 0);  // a clean line unless asked
    // Percent 200 fails the whole parse, and the error names the option that was at fault.
    EXPECT_FALSE(ParseEscsimOptions({"--chaos", "12:200"}, o, error));
    EXPECT_NE(error.find("--chaos"), std::string::npos) << error;
}

}  // namespace
}  // namespace komba::sim
