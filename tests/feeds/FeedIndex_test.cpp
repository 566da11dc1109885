#include "feeds/FeedIndex.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "feeds/FeedUrl.h"
#include "settings/ParameterCatalogue.h"

namespace komba {
namespace {

using Setups = std::vector<komba::Setup>;

// A setup as an ESC reads it: every item at an option within its count, the
// brake strength on its custom option with a value the editor offers.
komba::Setup Sample(const std::string& name) {
    komba::Setup s;
    s.name = name;
    s.note = "dry, high grip\nsecond line: \"quoted\" \\ and ünïcode";
    s.when = "2026-05-01 12:00:00";
    s.esc.model = "V4.1-0";
    s.esc.firmwareName = "MOD1";
    for (int n = 1; n <= kParameterCount; ++n) {
        s.optionCount[n] = MostOptions(n) < 4 ? MostOptions(n) : 4;
        s.options[n] = s.optionCount[n] == 0 ? 0 : 1 + n % s.optionCount[n];
    }
    const ParameterInfo* brake = FindParameter(5);
    s.optionCount[5] = s.options[5] = brake->customCount;
    s.custom[static_cast<size_t>(brake->customOffset) + 1] = 35;
    s.rotation = 1;
    s.rotationOptionCount = 2;
    return s;
}

TEST(FeedIndex, WhatIsWrittenReadsBackTheSame) {
    const Setups setups = {Sample("Carpet"), Sample("Wet track")};
    const FeedReading r = ReadFeedIndex(WriteFeedIndex("Club", "2026-05-02 08:00:00", setups));
    ASSERT_EQ(FeedProblem::None, r.problem) << r.why;
    EXPECT_EQ("Club", r.title);
    EXPECT_EQ(kFeedFormatVersion, r.version);
    ASSERT_EQ(2u, r.setups.size());
    for (size_t i = 0; i < setups.size(); ++i) {
        EXPECT_EQ(setups[i].name, r.setups[i].name);
        EXPECT_EQ(setups[i].note, r.setups[i].note);
        EXPECT_EQ(setups[i].when, r.setups[i].when);
        EXPECT_EQ(setups[i].esc.model, r.setups[i].esc.model);
        EXPECT_EQ(setups[i].esc.firmwareName, r.setups[i].esc.firmwareName);
        EXPECT_EQ(setups[i].options, r.setups[i].options);
        EXPECT_EQ(setups[i].optionCount, r.setups[i].optionCount);
        EXPECT_EQ(setups[i].custom, r.setups[i].custom);
        EXPECT_EQ(setups[i].rotation, r.setups[i].rotation);
        EXPECT_EQ(setups[i].rotationOptionCount, r.setups[i].rotationOptionCount);
        EXPECT_EQ(SetupKind::Fetched, r.setups[i].kind);
    }
}

// Spacing is the host's or an editor's business; the digest covers the values.
TEST(FeedIndex, ReformattedIndexStillPassesItsDigests) {
    std::string text = WriteFeedIndex("Club", "", {Sample("Carpet")});
    // Between members and array elements only: no string here holds ", \"" or "[".
    std::string spread;
    for (size_t i = 0; i < text.size(); ++i) {
        spread += text[i];
        if ((text[i] == ',' && text.compare(i + 1, 2, " \"") == 0) || text[i] == '[') {
            spread += "\n\t ";
        }
    }
    ASSERT_NE(text, spread);
    EXPECT_EQ(FeedProblem::None, ReadFeedIndex(spread).problem) << ReadFeedIndex(spread).why;
}

// Any one value changed behind the digest's back is caught, whichever it is.
TEST(FeedIndex, EveryValueIsCoveredByItsDigest) {
    const std::string text = WriteFeedIndex("Club", "", {Sample("Carpet")});
    const size_t setupAt = text.find("\"setup\"");
    ASSERT_NE(std::string::npos, setupAt);
    int changed = 0;
    for (size_t at = text.find(':', setupAt); at != std::string::npos; at = text.find(',', at + 1)) {
        // The first digit after each separator, turned into another digit.
        const size_t digit = text.find_first_of("0123456789", at);
        if (digit == std::string::npos || text.find_first_of(",]}", at + 1) < digit) continue;
        std::string tampered = text;
        tampered[digit] = tampered[digit] == '1' ? '2' : '1';
        const FeedReading r = ReadFeedIndex(tampered);
        EXPECT_NE(FeedProblem::None, r.problem) << "byte " << digit;
        ++changed;
    }
    EXPECT_GT(changed, 40);
    std::string renamed = text;
    renamed.replace(renamed.find("\"Carpet\""), 8, "\"Carpes\"");
    EXPECT_EQ(FeedProblem::BadDigest, ReadFeedIndex(renamed).problem);
}

TEST(FeedIndex, RefusesWhatItCannotTakeWhole) {
    const std::string good = WriteFeedIndex("Club", "", {Sample("Carpet")});
    std::string older = good;
    older.replace(older.find("\"version\": 1"), 12, "\"version\": 0");
    std::string tooMany = "{\"format\": \"komba-feed\", \"version\": 1, \"setups\": [";
    for (size_t i = 0; i <= kMaxFeedSetups; ++i) tooMany += i ? ", {}" : "{}";
    tooMany += "]}";
    struct Case {
        const char* what;
        std::string text;
        FeedProblem problem;
    };
    const std::vector<Case> cases = {
        {"empty", "", FeedProblem::NotJson},
        {"cut short", good.substr(0, good.size() - 3), FeedProblem::NotJson},
        {"an array", "[]", FeedProblem::NotAFeed},
        {"version zero", older, FeedProblem::NotAFeed},
        {"setups not a list",
         "{\"format\": \"komba-feed\", \"version\": 1, \"setups\": {}}", FeedProblem::NotAFeed},
        {"too many setups", tooMany, FeedProblem::TooLarge},
        {"too large", std::string(kMaxFeedBytes + 1, ' '), FeedProblem::TooLarge},
        {"newer", "{\"format\": \"komba-feed\", \"version\": 7}", FeedProblem::NewerFormat},
    };
    for (const Case& c : cases) {
        const FeedReading r = ReadFeedIndex(c.text);
        EXPECT_EQ(c.problem, r.problem) << c.what << ": " << r.why;
        EXPECT_TRUE(r.setups.empty()) << c.what;
        EXPECT_FALSE(r.why.empty()) << c.what;
    }
}

TEST(FeedIndex, NamesAFeedMayCarry) {
    struct Case {
        const char* name;
        bool taken;
    };
    const Case cases[] = {{"Wet track", true},     {"Tom's 1:10 mod", true}, {"", false},
                          {" lead", false},        {"trail ", false},        {"a/b", false},
                          {"..\\x", false},        {"say \"hi\"", false},    {"12345", false},
                          {"tab\there", false},    {"bell\x07", false},      {"del\x7f", false},
                          {"ünïcode", true}};
    for (const Case& c : cases) {
        std::string why;
        EXPECT_EQ(c.taken, CheckFeedName(c.name, why)) << c.name << ": " << why;
    }
    std::string why;
    EXPECT_FALSE(CheckFeedName(std::string(101, 'x'), why));
}

TEST(FeedUrl, AFolderStandsForItsIndex) {
    struct Case {
        const char* given;
        const char* index;  // "" refused
        const char* host;
    };
    const Case cases[] = {
        {"http://club.example", "http://club.example/komba-feed.json", "club.example"},
        {"http://club.example/", "http://club.example/komba-feed.json", "club.example"},
        {"https://h.example:8443/team/setups", "https://h.example:8443/team/setups/komba-feed.json",
         "h.example:8443"},
        {"http://127.0.0.1:8000/feed.json", "http://127.0.0.1:8000/feed.json", "127.0.0.1:8000"},
        {"HTTP://x.example/a/?v=2", "HTTP://x.example/a/komba-feed.json?v=2", "x.example"},
        {"http://user:secret@x.example/", "http://user:secret@x.example/komba-feed.json",
         "x.example"},
        {"ftp://x.example/", "", ""},
        {"file:///etc/passwd", "", ""},
        {"club.example/feed", "", ""},
        {"http:///nohost", "", ""},
        {"http://x.example/a b", "", "x.example"},
    };
    for (const Case& c : cases) {
        std::string index, why;
        const bool taken = FeedIndexUrl(c.given, index, why);
        EXPECT_EQ(std::string(c.index).empty(), !taken) << c.given << ": " << why;
        if (taken) {
            EXPECT_EQ(c.index, index) << c.given;
        }
        EXPECT_EQ(c.host, FeedHost(c.given)) << c.given;
    }
}

}  // namespace
}  // namespace komba
