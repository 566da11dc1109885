// The test-firmware files: the image text read back the way the host parses it,
// the card text line by line, the checksum, and the mkspg program around them.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "sim/EscLoader.h"
#include "sim/FirmwareChecksum.h"
#include "sim/MkspgOptions.h"
#include "sim/TestFirmware.h"
#include "tests/support/EscsimProcess.h"

namespace komba::sim {
namespace {

using Bytes = std::vector<uint8_t>;

// Returns 0 to 15 for a hex digit in either case and -1 for anything else, so a caller can reject
// bad text with one sign test.
int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Hex pairs to bytes; false on anything that is not a pair of hex digits.
bool Unhex(const std::string& text, Bytes& out) {
    // An odd length cannot split into pairs and is refused before out is cleared; a bad digit
    // found later leaves out holding the bytes decoded up to that point.
    if (text.size() % 2 != 0) return false;
    out.clear();
    for (size_t i = 0; i < text.size(); i += 2) {
        const int hi = HexValue(text[i]);
        const int lo = HexValue(text[i + 1]);
        if (hi < 0 || lo < 0) return false;
        // For example, "aB" gives 10 * 16 + 11 = 171.
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    return true;
}

// The host's block count: the first block whose short-record byte 1 is not 23,
// looking at blocks 1 to 119; 120 when all of them hold 23.
int BlockCount(const Bytes& body, int& last) {
    // n keeps the maximum only if the loop never breaks.
    int n = kMaxImageBlocks;
    for (int b = 1; b < kMaxImageBlocks; ++b) {
        // Byte 1 of block b's short record lies after b - 1 whole blocks and the long record. A
        // probe past the end of the body also ends the count. Example: for 3 blocks with last 20,
        // blocks 1 and 2 hold 23 there and block 3 holds 20, so n = 3.
        const size_t at = (b - 1) * kImageBlockSize + kLongRecordSize + 1;
        if (at >= body.size() || body[at] != kShortRecordData) {
            n = b;
            break;
        }
    }
    // The probe is read again at the block the count stopped on, so the caller can compare it with
    // the requested last value; -1 marks a probe beyond the body.
    const size_t at = (n - 1) * kImageBlockSize + kLongRecordSize + 1;
    last = at < body.size() ? body[at] : -1;
    return n;
}

// One image request and what reading it back must give: the block count, the byte at the final
// block's probe, the type byte and an optional prefix byte.
struct SpgCase {
    int blocks;
    int last;
    uint8_t type;
    std::optional<uint8_t> prefix;
};

TEST(TestFirmwareTest, ImageTextsParseBackToTheirBody) {
    // Cases cover one block, a short final block, a prefix with an uncommon type, a full image
    // whose final probe also holds 23, and a full image with a short last block.
    const std::vector<SpgCase> cases = {
        {1, 0, 1, {}},
        {3, 20, 1, {}},
        {2, 22, 0xAB, 0xD7},
        {kMaxImageBlocks, 23, 0, {}},
        {kMaxImageBlocks, 4, 2, 0x1A},
    };
    for (const SpgCase& c : cases) {
        const std::string name = std::to_string(c.blocks) + "/" + std::to_string(c.last);
        SpgRequest request;
        request.blocks = c.blocks;
        request.last = c.last;
        request.type = c.type;
        request.prefixPid = c.prefix;
        SpgFile file;
        std::string error;
        ASSERT_TRUE(BuildSpg(request, file, error)) << name << ": " << error;

        // All blocks but the last are whole; the last holds the long record, two more bytes and
        // c.last bytes. For {3, 20} that is 2 * kImageBlockSize + kLongRecordSize + 22.
        const size_t bodySize = (c.blocks - 1) * kImageBlockSize + kLongRecordSize + 2 + c.last;
        ASSERT_EQ(file.body.size(), bodySize) << name;
        const std::string& text = file.text;
        // Two type digits, the skipped characters, two digits per body byte, a single space, then
        // the trailer; the space sits 17 characters from the end, so the trailer is the last 16.
        const size_t length = 2 + kImageSkippedChars + 2 * bodySize + 1 + kImageTrailerChars;
        ASSERT_EQ(text.size(), length) << name;
        EXPECT_LE(text.size(), 50010u) << name << ": beyond the host's reading buffer";
        EXPECT_EQ(text.find(' '), length - 17) << name << ": the one space";
        // Only lowercase hex and the space may appear; an uppercase digit fails here even though
        // Unhex would read it.
        EXPECT_EQ(text.find_first_not_of("0123456789abcdef "), std::string::npos) << name;

        Bytes bytes;
        // The first pair is the type byte; a requested prefix fills the first two skipped
        // characters.
        ASSERT_TRUE(Unhex(text.substr(0, 2), bytes));
        EXPECT_EQ(bytes[0], c.type) << name;
        if (c.prefix) {
            ASSERT_TRUE(Unhex(text.substr(2, 2), bytes));
            EXPECT_EQ(bytes[0], *c.prefix) << name;
        }
        ASSERT_TRUE(Unhex(text.substr(2 + kImageSkippedChars, 2 * bodySize), bytes)) << name;
        EXPECT_EQ(bytes, file.body) << name;
        // The 16 trailer characters decode to 8 bytes, and only the first two are checked, against
        // file.trailer and a fresh checksum of the body.
        ASSERT_TRUE(Unhex(text.substr(length - 16), bytes)) << name;
        ASSERT_EQ(bytes.size(), 8u);
        EXPECT_EQ(bytes[0], file.trailer[0]) << name;
        EXPECT_EQ(bytes[1], file.trailer[1]) << name;
        EXPECT_EQ(file.trailer, FirmwareChecksum(file.body)) << name;

        int last = -1;
        // The host-style count must find the block count and final byte each image was built with.
        EXPECT_EQ(BlockCount(file.body, last), c.blocks) << name;
        EXPECT_EQ(last, c.last) << name;
    }
}

// Both bytes must differ, so a reader that compares only one trailer byte still sees a mismatch.
TEST(TestFirmwareTest, ABadChecksumDiffersInBothBytes) {
    SpgRequest request;
    request.blocks = 2;
    request.badChecksum = true;
    SpgFile file;
    std::string error;
    ASSERT_TRUE(BuildSpg(request, file, error)) << error;
    const std::array<uint8_t, 2> good = FirmwareChecksum(file.body);
    EXPECT_NE(file.trailer[0], good[0]);
    EXPECT_NE(file.trailer[1], good[1]);
    Bytes trailer;
    // The first four trailer characters must spell the bad pair actually stored in file.trailer.
    ASSERT_TRUE(Unhex(file.text.substr(file.text.size() - 16, 4), trailer));
    EXPECT_EQ(trailer, (Bytes{file.trailer[0], file.trailer[1]}));
}

TEST(TestFirmwareTest, TheSeedDecidesTheContent) {
    SpgRequest request;
    request.blocks = 2;
    SpgFile a, b, c;
    std::string error;
    ASSERT_TRUE(BuildSpg(request, a, error));
    ASSERT_TRUE(BuildSpg(request, b, error));
    request.seed = 2;
    ASSERT_TRUE(BuildSpg(request, c, error));
    // The same request gives identical text both times, while changing only the seed changes the
    // body bytes.
    EXPECT_EQ(a.text, b.text);
    EXPECT_NE(a.body, c.body);
}

TEST(TestFirmwareTest, OutOfRangeImagesAreRefused) {
    struct Case {
        int blocks;
        int last;
    };
    // Refused: zero blocks, one past the maximum, a last value below 0 or above 23, and 23 on 119
    // blocks, where BlockCount would not stop at the image's final block.
    for (const Case& c : {Case{0, 20}, Case{121, 20}, Case{3, -1}, Case{3, 24}, Case{119, 23}}) {
        SpgRequest request;
        request.blocks = c.blocks;
        request.last = c.last;
        SpgFile file;
        std::string error;
        EXPECT_FALSE(BuildSpg(request, file, error)) << c.blocks << "/" << c.last;
        // Each refusal must also give a reason.
        EXPECT_FALSE(error.empty());
    }
}

TEST(TestFirmwareTest, ChecksumIsTheCcittCrc) {
    const std::string check = "123456789";
    // "123456789" gives 0x29B1, the usual check value of the CCITT CRC that starts at 0xFFFF, and
    // an empty body returns that start value; the high byte comes first.
    EXPECT_EQ(FirmwareChecksum(Bytes(check.begin(), check.end())),
              (std::array<uint8_t, 2>{0x29, 0xB1}));
    EXPECT_EQ(FirmwareChecksum({}), (std::array<uint8_t, 2>{0xFF, 0xFF}));
    // Records in the wrong order must not pass.
    EXPECT_NE(FirmwareChecksum({1, 2, 3, 4}), FirmwareChecksum({3, 4, 1, 2}));
}

TEST(TestFirmwareTest, CardTextsAreLinesOf32HexDigits) {
    for (bool finalBreak : {true, false}) {
        PgdRequest request;
        request.lines = 3;
        request.finalBreak = finalBreak;
        PgdFile file;
        std::string error;
        ASSERT_TRUE(BuildPgd(request, file, error)) << error;
        // Each line is 32 hex digits for 16 bytes plus CR LF, 34 characters: three lines make 102,
        // or 100 without the final break.
        EXPECT_EQ(file.text.size(), finalBreak ? 102u : 100u);
        ASSERT_EQ(file.bytes.size(), 48u);
        for (size_t line = 0; line < 3; ++line) {
            const size_t at = line * 34;
            Bytes bytes;
            ASSERT_TRUE(Unhex(file.text.substr(at, 32), bytes)) << line;
            EXPECT_EQ(bytes, Bytes(file.bytes.begin() + line * 16,
                                   file.bytes.begin() + line * 16 + 16));
            if (line < 2 || finalBreak) {
                EXPECT_EQ(file.text.substr(at + 32, 2), "\r\n");
            }
        }
    }
    // Zero lines and one past kMaxCardLines are refused; the longest card file must still fit
    // within the host's 50010 characters.
    for (int lines : {0, kMaxCardLines + 1}) {
        PgdRequest request;
        request.lines = lines;
        PgdFile file;
        std::string error;
        EXPECT_FALSE(BuildPgd(request, file, error)) << lines;
    }
    PgdRequest most;
    most.lines = kMaxCardLines;
    PgdFile file;
    std::string error;
    ASSERT_TRUE(BuildPgd(most, file, error));
    EXPECT_LE(file.text.size(), 50010u);
}

// Splits on runs of whitespace with no quoting, so no argument in these cases can hold a space.
std::vector<std::string> Words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> words;
    for (std::string w; in >> w;) words.push_back(w);
    return words;
}

// Numbers may be written in 0x hex, flags with no value set booleans, and the one bare word is the
// output path; --card takes the card fields and accepts lowercase lcd.
TEST(MkspgOptionsTest, ImageAndCardCommandLines) {
    MkspgOptions o;
    std::string error;
    ASSERT_TRUE(ParseMkspgOptions(
        Words("--blocks 120 --last 23 --type 0x02 --seed 99 --bad-checksum --prefix 0xd8 x.spg"),
        o, error))
        << error;
    EXPECT_FALSE(o.card);
    EXPECT_EQ(o.image.blocks, 120);
    EXPECT_EQ(o.image.last, 23);
    EXPECT_EQ(o.image.type, 2);
    EXPECT_EQ(o.image.seed, 99u);
    EXPECT_TRUE(o.image.badChecksum);
    EXPECT_EQ(o.image.prefixPid, std::optional<uint8_t>(0xD8));
    EXPECT_EQ(o.output, "x.spg");

    MkspgOptions c;
    ASSERT_TRUE(
        ParseMkspgOptions(Words("--card lcd --lines 8 --no-final-break c.pgd"), c, error))
        << error;
    EXPECT_TRUE(c.card);
    EXPECT_EQ(c.cardKind, CardKind::Lcd);
    EXPECT_EQ(c.cardFile.lines, 8);
    EXPECT_FALSE(c.cardFile.finalBreak);
    EXPECT_EQ(c.output, "c.pgd");
}

TEST(MkspgOptionsTest, BadCommandLinesAreRefused) {
    // Each line breaks one rule: a missing or repeated output, a non-number or negative count, a
    // type above one byte, an option of the other file kind, an unknown card kind or option, or an
    // option missing its value.
    const std::vector<std::string> cases = {
        "x.spg",                                  // neither --blocks nor --card
        "--blocks 3",                             // no output
        "--blocks 3 a.spg b.spg",                 // two outputs
        "--blocks x a.spg",
        "--blocks -3 a.spg",
        "--type 256 --blocks 3 a.spg",
        "--blocks 3 --lines 4 a.spg",             // card option on an image
        "--card LED --lines 2 --blocks 3 a.pgd",  // image option on a card file
        "--card LED --lines 2 --bad-checksum a.pgd",
        "--card OLED --lines 2 a.pgd",
        "--card LED a.pgd",                       // no --lines
        "--blocks 3 --bogus a.spg",
        "--blocks",
    };
    for (const std::string& args : cases) {
        MkspgOptions o;
        std::string error;
        EXPECT_FALSE(ParseMkspgOptions(Words(args), o, error)) << args;
        EXPECT_FALSE(error.empty()) << args;
    }
}

// The program: its file is what the library builds; bad requests write nothing.
using test::TempDir;

// Runs the built mkspg in a child with its output sent to /dev/null and returns its exit code. It
// returns -1 when fork or wait fails or the child did not exit normally; the child exits 126 when
// it cannot redirect and 127 when execv returns, since execv returns only on failure.
int RunMkspg(const std::vector<std::string>& args) {
    const pid_t pid = fork();
    if (pid == 0) {
        // execv takes non-const pointers, and the list must end with the null pointer added below.
        std::vector<char*> argv{const_cast<char*>(KOMBA_MKSPG_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        if (freopen("/dev/null", "w", stdout) == nullptr) _exit(126);
        if (freopen("/dev/null", "w", stderr) == nullptr) _exit(126);
        execv(argv[0], argv.data());
        _exit(127);
    }
    int status = 0;
    // A negative pid means fork failed and there is no child to wait for.
    if (pid < 0 || waitpid(pid, &status, 0) != pid) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path) {
    // Binary mode keeps the card's CR LF pairs as written, so the comparison is byte for byte.
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

TEST(MkspgTest, WritesTheFilesTheLibraryBuilds) {
    TempDir temp;
    ASSERT_FALSE(temp.path().empty());
    // The path holds a space, so the program must take it whole as one argument.
    const std::string spg = temp.path() + "/s-test V30.spg";
    ASSERT_EQ(RunMkspg({"--blocks", "4", "--last", "9", "--seed", "5", spg}), 0);
    SpgRequest request;
    request.blocks = 4;
    request.last = 9;
    request.seed = 5;
    SpgFile expected;
    std::string error;
    ASSERT_TRUE(BuildSpg(request, expected, error));
    // The written file must equal the text the library builds from the same request.
    EXPECT_EQ(ReadFile(spg), expected.text);

    const std::string pgd = temp.path() + "/KOMBA LED V12.pgd";
    ASSERT_EQ(RunMkspg({"--card", "LED", "--lines", "8", pgd}), 0);
    PgdRequest card;
    card.lines = 8;
    PgdFile cardFile;
    ASSERT_TRUE(BuildPgd(card, cardFile, error));
    EXPECT_EQ(ReadFile(pgd), cardFile.text);

    const std::string refused = temp.path() + "/refused.spg";
    // Exit 2 marks a refused request, both for a range error and for a missing value, and nothing
    // is created; exit 1 marks a valid request whose file could not be written.
    EXPECT_EQ(RunMkspg({"--blocks", "121", refused}), 2);
    EXPECT_EQ(RunMkspg({"--blocks"}), 2);
    EXPECT_FALSE(std::filesystem::exists(refused));
    EXPECT_EQ(RunMkspg({"--blocks", "2", temp.path() + "/no/such/dir/x.spg"}), 1);
}

}  // namespace
}  // namespace komba::sim
