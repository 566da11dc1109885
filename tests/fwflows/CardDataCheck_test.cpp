// What a card's answers to its data bytes prove, reply by reply: the cases where
// an echo card and a status card look alike, or where the evidence comes late.
#include "firmware/flows/CardDataCheck.h"

#include <gtest/gtest.h>

#include <vector>

namespace komba::test {
namespace {

struct Reply {
    uint8_t sent;
    uint8_t first;  // the reply's first byte (0: nothing came)
    bool complete;
};

struct CheckCase {
    const char* name;
    std::vector<Reply> replies;
    bool contradicted;
    long mismatchAt;  // the byte named (index from 0), when contradicted
    CardDataProof proof;
};

TEST(CardDataCheck, ProvesOnlyWhatTheCardHasShown) {
    using P = CardDataProof;
    const CheckCase cases[] = {
        {"echo card", {{0x12, 0x12, true}, {0x34, 0x34, true}}, false, -1, P::Confirmed},
        {"status card", {{0x12, 9, true}, {0x34, 9, true}}, false, -1, P::Confirmed},
        // Whatever else a status card sends, it is never held to an echo.
        {"status card, an odd reply",
         {{0x12, 9, true}, {0x34, 0x77, true}},
         false,
         -1,
         P::Confirmed},
        {"quiet card", {{0x12, 0, false}, {0x34, 0, false}}, false, -1, P::Unconfirmed},
        // A file of 9s: echo and status look the same, and every reply matches.
        {"only 9s", {{9, 9, true}, {9, 9, true}}, false, -1, P::Confirmed},
        // 9s first tell nothing; the card shows what it is with the first other byte.
        {"echo card after 9s, then a mismatch",
         {{9, 9, true}, {0x12, 0x12, true}, {0x34, 0x35, true}},
         true,
         2,
         P::Confirmed},
        {"status card after 9s", {{9, 9, true}, {0x12, 9, true}}, false, -1, P::Confirmed},
        // The first byte damaged before the card has shown anything: the echoes after
        // it make it a mismatch, and the first one is named.
        {"echo card, its first byte damaged",
         {{0x12, 0x13, true}, {0x34, 0x34, true}},
         true,
         0,
         P::Confirmed},
        // An echo card's byte that arrived as 9 is no status answer.
        {"echo card, a byte arriving as 9",
         {{0x12, 0x12, true}, {0x34, 9, true}},
         true,
         1,
         P::Confirmed},
        // Echoes with a reply cut short: not contradicted, not confirmed either.
        {"echo card, a reply cut short",
         {{0x12, 0x12, true}, {0x34, 0x34, false}},
         false,
         -1,
         P::Unconfirmed},
        {"echo card, a reply missing",
         {{0x12, 0x12, true}, {0x34, 0, false}},
         false,
         -1,
         P::Unconfirmed},
        // Replies that are neither echoes nor status bytes prove nothing.
        {"unexplained replies",
         {{0x12, 0x55, true}, {0x34, 0x56, true}},
         false,
         -1,
         P::Unconfirmed},
    };
    for (const CheckCase& c : cases) {
        CardDataCheck check;
        for (size_t i = 0; i < c.replies.size(); ++i) {
            check.Take(i, c.replies[i].sent, c.replies[i].first, c.replies[i].complete);
        }
        EXPECT_EQ(check.Contradicted(), c.contradicted) << c.name;
        if (c.contradicted) {
            const auto at = static_cast<size_t>(c.mismatchAt);
            EXPECT_EQ(check.MismatchIndex(), at) << c.name;
            EXPECT_EQ(check.MismatchSent(), c.replies[at].sent) << c.name;
            EXPECT_EQ(check.MismatchReply(), c.replies[at].first) << c.name;
        } else {
            EXPECT_EQ(check.Proof(), c.proof) << c.name;
        }
    }
}

}  // namespace
}  // namespace komba::test
