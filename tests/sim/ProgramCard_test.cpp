// The simulated program card, driven in-process as the host's card download
// drives it: every character of the file becomes a 4-bit value, two per byte,
// the line breaks skipped, a page stored after every page length of rows.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "sim/EscSimulator.h"
#include "sim/TestFirmware.h"

namespace komba::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Maps one hex digit, in either case, to its value ('b' gives 11). Any other character gives 0;
// line breaks never reach here because Transfer steps over them by index.
int Nibble(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return 0;
}

// The host's transfer; every reply is checked on the way. Returns the reply to
// the final page store (empty when none was sent).
Bytes Transfer(EscSimulator& sim, const std::string& text, int pageLength) {
    // The card is opened with 235 and then 223, and each is answered with its echo followed by 9.
    EXPECT_EQ(sim.HandleFrame({235}), (Bytes{235, 9}));
    EXPECT_EQ(sim.HandleFrame({223}), (Bytes{223, 9}));
    std::vector<int> v;
    for (char c : text) v.push_back(Nibble(c));
    // Four padding zeros keep v[i + 3] in range when the text ends partway through a
    // four-character group.
    v.resize(v.size() + 4, 0);  // the host reads past a cut line as zeros
    const size_t length = text.size();
    // r counts the data bytes sent in the current row and q counts the rows since the last page
    // store.
    int r = 0;
    int q = 0;
    // Each group of four characters goes out as 207 followed by two data bytes. The first byte is
    // echoed alone and the second is echoed with five zeros; "1234" gives 0x12 then 0x34. After 16
    // bytes (32 characters) the else branch steps over the two-character line break and counts a
    // row. Once q exceeds pageLength, 253 stores a page. With LED's pageLength of 3, a store
    // follows every 4 rows of 16 bytes, which is 64 bytes.
    for (size_t i = 0; i < length;) {
        if (r < 16) {
            EXPECT_EQ(sim.HandleFrame({207}), (Bytes{207, 9}));
            const auto first = static_cast<uint8_t>(v[i] * 16 + v[i + 1]);
            const auto second = static_cast<uint8_t>(v[i + 2] * 16 + v[i + 3]);
            EXPECT_EQ(sim.HandleFrame({first}), (Bytes{first}));
            EXPECT_EQ(sim.HandleFrame({second}), (Bytes{second, 0, 0, 0, 0, 0}));
            r += 2;
            i += 4;
        } else {
            ++q;
            r = 0;
            i += 2;
            if (q > pageLength) {
                EXPECT_EQ(sim.HandleFrame({253}), (Bytes{253, 9}));
                q = 0;
            }
        }
    }
    Bytes last;
    // A final store is sent only for rows left after the last store. For 5 LED lines, the fifth
    // row's break makes q 1, so 253 stores at 80 bytes. One line with no break never counts a row,
    // so nothing is stored. The caller checks this reply instead of Transfer.
    if (q > 0 && q <= pageLength) last = sim.HandleFrame({253});
    // 14 closes the card, and the reply is its echo followed by 9.
    EXPECT_EQ(sim.HandleFrame({14}), (Bytes{14, 9}));
    return last;
}

// stores lists the size of the card's data at each page store, as seen in CardPageStores.
struct TransferCase {
    const char* name;
    CardKind card;
    int pageLength;  // rows per page minus one, as the host counts
    int lines;
    bool finalBreak;
    std::vector<size_t> stores;
};

TEST(ProgramCardTest, DataAndPageStoresArriveAsTheFileHasThem) {
    const std::vector<TransferCase> cases = {
        {"LED, 8 lines", CardKind::Led, 3, 8, true, {64, 128}},
        {"LCD, 8 lines", CardKind::Lcd, 7, 8, true, {128}},
        {"LED, 5 lines: a final store", CardKind::Led, 3, 5, true, {64, 80}},
        {"LED, one line without a break", CardKind::Led, 3, 1, false, {}},
    };
    for (const TransferCase& c : cases) {
        // BuildPgd produces both the file text and the bytes it stands for, so file.bytes is
        // exactly what the card must end up holding.
        PgdRequest request;
        request.lines = c.lines;
        request.finalBreak = c.finalBreak;
        request.seed = 11;
        PgdFile file;
        std::string error;
        ASSERT_TRUE(BuildPgd(request, file, error)) << error;
        EscProfile p;
        p.card = c.card;
        EscSimulator sim(p);
        const Bytes last = Transfer(sim, file.text, c.pageLength);
        EXPECT_EQ(sim.CardData(), file.bytes) << c.name;
        EXPECT_EQ(sim.CardPageStores(), c.stores) << c.name;
        if (!last.empty()) {
            EXPECT_EQ(last, (Bytes{253, 9})) << c.name;
        }
    }
}

// The two bytes after 207 are taken as data even when they equal command codes (253, 14, 250,
// 235). Each pair is answered as data: the first byte is echoed alone and the second with five
// zeros. No 223 is sent here, so 207 works straight after 235.
TEST(ProgramCardTest, DataBytesAreDataWhateverTheirValue) {
    EscProfile p;
    p.card = CardKind::Led;
    EscSimulator sim(p);
    ASSERT_EQ(sim.HandleFrame({235}), (Bytes{235, 9}));
    EXPECT_EQ(sim.HandleFrame({207}), (Bytes{207, 9}));
    EXPECT_EQ(sim.HandleFrame({253}), (Bytes{253}));
    EXPECT_EQ(sim.HandleFrame({14}), (Bytes{14, 0, 0, 0, 0, 0}));
    EXPECT_EQ(sim.HandleFrame({207}), (Bytes{207, 9}));
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250}));
    EXPECT_EQ(sim.HandleFrame({235}).size(), 6u);
    EXPECT_EQ(sim.CardData(), (Bytes{253, 14, 250, 235}));
    EXPECT_TRUE(sim.CardPageStores().empty());
    // After the pair, commands again.
    EXPECT_EQ(sim.HandleFrame({253}), (Bytes{253, 9}));
    EXPECT_EQ(sim.CardPageStores(), (std::vector<size_t>{4}));
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250, 9}));
}

TEST(ProgramCardTest, OnlyOpeningIsUnderstoodOutsideTheLoader) {
    EscProfile p;
    p.card = CardKind::Lcd;
    EscSimulator sim(p);
    // Before an opening, these codes get an empty reply, while the poll 250 is still answered.
    for (uint8_t code : {223, 207, 253, 14}) {
        EXPECT_TRUE(sim.HandleFrame({code}).empty()) << int{code};
    }
    EXPECT_EQ(sim.HandleFrame({250}), (Bytes{250, 21}));
    ASSERT_EQ(sim.HandleFrame({235}), (Bytes{235, 9}));
    // The replies are not checked here; only the stored bytes below matter.
    sim.HandleFrame({207});
    sim.HandleFrame({1});
    sim.HandleFrame({2});
    ASSERT_EQ(sim.HandleFrame({14}), (Bytes{14, 9}));
    // After 14 closes the card, 207 is ignored again until a new 235.
    EXPECT_TRUE(sim.HandleFrame({207}).empty()) << "closed by 14";
    EXPECT_EQ(sim.CardData(), (Bytes{1, 2}));
    // A new opening starts a new transfer.
    ASSERT_EQ(sim.HandleFrame({235}), (Bytes{235, 9}));
    // Opening again discards the bytes kept from the earlier transfer.
    EXPECT_TRUE(sim.CardData().empty());
}

// A corrupted byte is kept and echoed as the card took it; a quiet card keeps
// its data and answers none of it.
TEST(ProgramCardTest, DataFaultsShowInTheEchoAndTheStoredBytes) {
    EscProfile p;
    p.card = CardKind::Led;
    Faults corrupt;
    // The value 2 picks the second data byte of the pair. Its kept and echoed value 0xCB is 0x34
    // with every bit inverted.
    corrupt.cardCorruptByte = 2;
    Faults quiet;
    quiet.cardQuietData = true;
    struct Case {
        const char* name;
        Faults faults;
        Bytes firstReply;
        Bytes secondReply;
        Bytes kept;
    };
    const Case cases[] = {
        {"corrupt second byte", corrupt, {0x12}, {0xCB, 0, 0, 0, 0, 0}, {0x12, 0xCB}},
        {"quiet", quiet, {}, {}, {0x12, 0x34}},
    };
    for (const Case& c : cases) {
        EscSimulator sim(p, c.faults);
        ASSERT_EQ(sim.HandleFrame({235}), (Bytes{235, 9})) << c.name;
        ASSERT_EQ(sim.HandleFrame({223}), (Bytes{223, 9})) << c.name;
        EXPECT_EQ(sim.HandleFrame({207}), (Bytes{207, 9})) << c.name;
        EXPECT_EQ(sim.HandleFrame({0x12}), c.firstReply) << c.name;
        EXPECT_EQ(sim.HandleFrame({0x34}), c.secondReply) << c.name;
        EXPECT_EQ(sim.CardData(), c.kept) << c.name;
    }
}

TEST(ProgramCardTest, ASilentCardNeverOpens) {
    EscProfile p;
    p.card = CardKind::Led;
    Faults f;
    // A silent card ignores 235 and 223 no matter how often they are sent, yet it still answers
    // the 249 poll.
    f.cardSilent = true;
    EscSimulator sim(p, f);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(sim.HandleFrame({235}).empty());
    EXPECT_TRUE(sim.HandleFrame({223}).empty());
    EXPECT_EQ(sim.HandleFrame({249}), (Bytes{249, 9})) << "still polled as a card";
}

TEST(ProgramCardTest, AnEscKnowsNothingOfTheCardCommands) {
    // A simulator with no card profile ignores 223 and 14. The two-byte frame starting with 235
    // goes to the ESC instead and is answered as a write, and no card data is kept.
    EscSimulator sim;
    EXPECT_TRUE(sim.HandleFrame({223}).empty());
    EXPECT_TRUE(sim.HandleFrame({14}).empty());
    EXPECT_EQ(sim.HandleFrame({235, 1}), (Bytes{235, 1, 3})) << "motor rotation write";
    EXPECT_TRUE(sim.CardData().empty());
}

}  // namespace
}  // namespace komba::sim
