/*
 * Checks ParseImageText, which reads a firmware image text into a FirmwareImage and returns a
 * status with a reason. The texts come from the shared builder: a two-digit type byte, a
 * 4096-character header, the body in hex, a space and a 16-character trailer. A body of n bytes
 * therefore gives a text of 4115 + 2n characters. A table of cases pins which texts are accepted,
 * with their block count and last record length, and which are refused as not an image or as a
 * file problem. The plain tests then check the kept fields, the record accessors, and that a
 * refusal empties an image filled earlier.
 */
#include "firmware/FirmwareImage.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>

#include "tests/firmware/ImageTextBuilder.h"

namespace komba {
namespace {

using test::kTestTrailer;
using test::MakeBlocksBody;
using test::MakeImageText;

// Every body built here uses seed 5 and type byte 0x3C, so the cases differ only in block count,
// last record length and padding.
std::string Text(int blocks, uint8_t last, bool pad = false) {
    return MakeImageText(MakeBlocksBody(blocks, last, 5, pad), 0x3C, kTestTrailer);
}

// Takes the text by value, so the caller's string is left as it was; `at` must lie inside the
// text.
std::string WithCharAt(std::string text, size_t at, char c) {
    text[at] = c;
    return text;
}

// 120 blocks padded to a text of `chars` characters (an odd count: the body is even).
std::string TextOfLength(size_t chars) {
    std::vector<uint8_t> body = MakeBlocksBody(120, 9, 5, true);
    // A body of b bytes makes 4115 + 2b characters, so (50009 - 4115) / 2 = 22947 bytes gives
    // exactly 50009 characters. The 120 padded blocks take 21360 of those bytes, and 0xEE fills
    // the rest.
    body.resize((chars - 4098 - 17) / 2, 0xEE);
    return MakeImageText(body, 0x3C, kTestTrailer);
}

// One row of the parse table; blocks and lastLength are what the image must hold afterwards, and
// both are zero for every refused text.
struct ParseCase {
    const char* name;
    std::string text;
    ImageStatus status;
    int blocks;
    int lastLength;
};

// Lets gtest print a failing case by its name instead of dumping its whole text.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseImage : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseImage, StatusAndBlocks) {
    const ParseCase& c = GetParam();
    FirmwareImage image;
    ImageParseResult result = ParseImageText(c.text, image);
    EXPECT_EQ(result.status, c.status) << result.reason;
    EXPECT_EQ(image.blockCount, c.blocks);
    EXPECT_EQ(image.lastLength, c.lastLength);
    // Ok carries no reason; any refusal must give one and leave the image's bytes empty.
    if (c.status == ImageStatus::Ok) {
        EXPECT_TRUE(result.reason.empty());
    } else {
        EXPECT_FALSE(result.reason.empty());
        EXPECT_TRUE(image.bytes.empty());
    }
}

// Limits the rows pin: 23 is the largest record length, since 153 + 2 + 23 fills the 178-byte
// block and 24 is refused. A block below the 120th with length 23 means more blocks follow, so a
// body ending there is refused. Texts of 0 and 17 characters are not images, while 18 already
// count as a file problem. Position 4101 lies in the second body byte, since the body hex starts
// at 4098.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseImage,
    ::testing::Values(
        ParseCase{"ThreeBlocks", Text(3, 10), ImageStatus::Ok, 3, 10},
        ParseCase{"OneBlockEmptyLastRecord", Text(1, 0), ImageStatus::Ok, 1, 0},
        ParseCase{"PaddedLastBlock", Text(4, 7, true), ImageStatus::Ok, 4, 7},
        ParseCase{"HundredTwentyBlocks", Text(120, 23), ImageStatus::Ok, 120, 23},
        ParseCase{"HundredTwentyBlocksShortLast", Text(120, 4), ImageStatus::Ok, 120, 4},
        // Blocks 1..119 full: block 120 is the last whatever follows it.
        ParseCase{"BlockAfterTheHundredTwentiethIgnored", Text(121, 3), ImageStatus::Ok, 120,
                  23},
        ParseCase{"LowerCaseHex",
                  [] {
                      std::string t = Text(2, 6);
                      // Lower-cases all but the last 17 characters (the space and the trailer), so
                      // only the type byte, header and body hex change case.
                      std::transform(t.begin(), t.end() - 17, t.begin(),
                                     [](char c) { return char(std::tolower(c)); });
                      return t;
                  }(),
                  ImageStatus::Ok, 2, 6},
        ParseCase{"SkippedHeaderNotParsed", WithCharAt(Text(2, 6), 300, 'x'), ImageStatus::Ok, 2,
                  6},
        ParseCase{"TrailerTailNotInterpreted",
                  MakeImageText(MakeBlocksBody(2, 6), 1, "A55A-not hex!!!!"), ImageStatus::Ok,
                  2, 6},
        ParseCase{"LongestText", TextOfLength(50009), ImageStatus::Ok, 120, 9},
        ParseCase{"TooLong", TextOfLength(50011), ImageStatus::FileProblem, 0, 0},
        ParseCase{"Empty", "", ImageStatus::NotAnImage, 0, 0},
        ParseCase{"SeventeenCharacters", " " + kTestTrailer, ImageStatus::NotAnImage, 0, 0},
        ParseCase{"NoTypeByte", "0 " + kTestTrailer, ImageStatus::FileProblem, 0, 0},
        ParseCase{"HeaderCutShort", "3C000000 " + kTestTrailer, ImageStatus::FileProblem, 0, 0},
        ParseCase{"MissingSpace", WithCharAt(Text(3, 10), Text(3, 10).size() - 17, '0'),
                  ImageStatus::FileProblem, 0, 0},
        ParseCase{"OddBody", [] { return Text(3, 10).insert(4098, "A"); }(),
                  ImageStatus::FileProblem, 0, 0},
        ParseCase{"NonHexInBody", WithCharAt(Text(3, 10), 4101, 'g'), ImageStatus::FileProblem,
                  0, 0},
        ParseCase{"NonHexTypeByte", WithCharAt(Text(3, 10), 1, 'x'), ImageStatus::FileProblem,
                  0, 0},
        ParseCase{"NonHexChecksum", MakeImageText(MakeBlocksBody(2, 6), 1, "A5Z5000000000000"),
                  ImageStatus::FileProblem, 0, 0},
        ParseCase{"ShortTrailerField", MakeImageText(MakeBlocksBody(2, 6), 1, "A55A"),
                  ImageStatus::FileProblem, 0, 0},
        ParseCase{"EmptyBody", MakeImageText({}, 1, kTestTrailer), ImageStatus::FileProblem, 0,
                  0},
        ParseCase{"BodyEndsBeforeFirstLength",
                  MakeImageText(std::vector<uint8_t>(154, 0x17), 1, kTestTrailer),
                  ImageStatus::FileProblem, 0, 0},
        ParseCase{"BodyEndsInsideLastRecord",
                  [] {
                      std::vector<uint8_t> body = MakeBlocksBody(3, 10);
                      // Dropping the final byte leaves the last short record one byte shorter than
                      // its length byte of 10 promises.
                      body.pop_back();
                      return MakeImageText(body, 1, kTestTrailer);
                  }(),
                  ImageStatus::FileProblem, 0, 0},
        ParseCase{"BodyEndsAfterFullBlocks",
                  [] {
                      // Three padded blocks with length 23 are all full, so the parser expects a
                      // fourth block that never comes.
                      std::vector<uint8_t> body = MakeBlocksBody(3, 23, 5, true);
                      return MakeImageText(body, 1, kTestTrailer);
                  }(),
                  ImageStatus::FileProblem, 0, 0},
        ParseCase{"LastRecordTooLong", Text(2, 24), ImageStatus::FileProblem, 0, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// Guards TextOfLength's arithmetic, so the LongestText and TooLong cases really sit at 50009 and
// 50011 characters.
TEST(ParseImage, LimitTextsHaveTheirLength) {
    EXPECT_EQ(TextOfLength(50009).size(), 50009u);
    EXPECT_EQ(TextOfLength(50011).size(), 50011u);
}

TEST(ParseImage, KeepsBodyTypeAndExpectedChecksum) {
    std::vector<uint8_t> body = MakeBlocksBody(3, 10);
    FirmwareImage image;
    // The trailer mixes upper and lower case; its first four characters give the expected checksum
    // bytes 0xC3 and 0xE1, and the whole string is kept as written.
    ASSERT_EQ(ParseImageText(MakeImageText(body, 0x3C, "c3E1ffff00001111"), image).status,
              ImageStatus::Ok);
    EXPECT_EQ(image.bytes, body);
    EXPECT_EQ(image.typeByte, 0x3C);
    EXPECT_EQ(image.trailer, "c3E1ffff00001111");
    EXPECT_EQ(image.expectedChecksum[0], 0xC3);
    EXPECT_EQ(image.expectedChecksum[1], 0xE1);
}

TEST(ParseImage, RecordsLieInTheBody) {
    std::vector<uint8_t> body = MakeBlocksBody(3, 10);
    FirmwareImage image;
    ASSERT_EQ(ParseImageText(MakeImageText(body, 1, kTestTrailer), image).status,
              ImageStatus::Ok);
    for (int b = 1; b <= 3; ++b) {
        ASSERT_NE(image.LongRecord(b), nullptr);
        ASSERT_NE(image.ShortRecord(b), nullptr);
        // Block b starts at (b - 1) * 178: the long record is its first 153 bytes, and the short
        // record follows with its length in byte 1.
        auto block = body.begin() + (b - 1) * 178;
        EXPECT_TRUE(std::equal(block, block + 153, image.LongRecord(b))) << "block " << b;
        EXPECT_TRUE(std::equal(block + 153, block + 153 + image.ShortRecordLength(b),
                               image.ShortRecord(b)))
            << "block " << b;
        EXPECT_EQ(image.ShortRecord(b)[1], b == 3 ? 10 : 23);
    }
    // A short record's length is its length byte plus 2: 23 + 2 = 25 for a full block, and 10 + 2
    // = 12 for the last one.
    EXPECT_EQ(image.ShortRecordLength(1), 25u);
    EXPECT_EQ(image.ShortRecordLength(3), 12u);
    // The last short record ends exactly at the end of the kept bytes.
    EXPECT_EQ(image.ShortRecord(3) + 12, image.bytes.data() + image.bytes.size());
    // Block numbers are 1-based and bounded by blockCount, so 0, -1 and 4 of three blocks give
    // null and zero.
    for (int outside : {0, 4, -1}) {
        EXPECT_EQ(image.LongRecord(outside), nullptr);
        EXPECT_EQ(image.ShortRecord(outside), nullptr);
        EXPECT_EQ(image.ShortRecordLength(outside), 0u);
    }
}

TEST(ParseImage, RefusalLeavesNoEarlierImage) {
    FirmwareImage image;
    ASSERT_EQ(ParseImageText(Text(3, 10), image).status, ImageStatus::Ok);
    // Length 30 is over the limit of 23, so the second parse fails and must wipe the image the
    // first parse filled.
    EXPECT_EQ(ParseImageText(Text(2, 30), image).status, ImageStatus::FileProblem);
    EXPECT_TRUE(image.bytes.empty());
    EXPECT_EQ(image.blockCount, 0);
    EXPECT_EQ(image.LongRecord(1), nullptr);
}

}  // namespace
}  // namespace komba
