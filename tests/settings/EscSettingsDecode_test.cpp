/*
 * Checks the EscSettings decoders that turn raw ESC replies into settings, defaults, option
 * counts, custom values, identifiers, the version marker and text, a firmware profile and checksum
 * words. Each reply is built at its exact length, with zeros except where a case places bytes. The
 * expected option for each byte value comes from the range tables and case lists here.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "settings/EscSettings.h"

namespace komba {
namespace {

// Replies are exactly as long as the ESC sends them, so a decoder that reads past
// its reply shows up under AddressSanitizer.
std::vector<uint8_t> Reply(size_t length, std::vector<std::pair<size_t, uint8_t>> bytes = {}) {
    // Zero-filled reply with chosen bytes set. at() throws if a case places a byte past the
    // reply's length.
    std::vector<uint8_t> reply(length, 0);
    for (const auto& [at, value] : bytes) reply.at(at) = value;
    return reply;
}

// Writes text bytes starting at position at. The text must fit inside the reply, or at() throws.
std::vector<uint8_t> TextReply(size_t length, size_t at, const std::string& text) {
    std::vector<uint8_t> reply(length, 0);
    for (size_t i = 0; i < text.size(); ++i) reply.at(at + i) = static_cast<uint8_t>(text[i]);
    return reply;
}

// Dump position and code ranges of every parameter but the cut-off: settings codes
// 0..codeMax give 1..codeMax+1 (else 0), default codes min..max give min+1..max+1
// (else 1).
struct RangeRow {
    int n;
    size_t byte;
    int codeMax;
    int defaultMin;
    int defaultMax;
};

// For example, parameter 1 is read from byte 3. Settings code 2 gives option 3 and code 4 gives 0,
// while default code 0 falls outside 1..3 and gives 1, and default code 3 gives 4.
const RangeRow kRanges[] = {
    {1, 3, 3, 1, 3},   {3, 6, 8, 1, 7},  {4, 7, 10, 1, 8},  {5, 4, 11, 1, 8},  {6, 5, 9, 1, 8},
    {7, 9, 8, 1, 8},   {8, 11, 6, 1, 5}, {9, 10, 1, 1, 1},  {10, 16, 8, 1, 7}, {11, 14, 9, 0, 8},
    {12, 15, 8, 0, 7}, {13, 2, 8, 1, 8}, {14, 13, 9, 0, 8},
};

// What an all-zero dump decodes to: option 1 everywhere but the cut-off.
int ZeroDumpOption(int n) { return n == 2 ? 0 : 1; }

// Puts each code from 0 to 255 into one parameter's byte with every other byte zero. It checks
// that parameter's option and default, and that no other parameter's option moved off its
// zero-dump value.
TEST(EscSettingsDecode, EveryCodeOfEveryParameterDecodesByItsRange) {
    for (const RangeRow& row : kRanges) {
        for (int code = 0; code <= 255; ++code) {
            SCOPED_TRACE("parameter " + std::to_string(row.n) + " code " + std::to_string(code));
            const auto reply = Reply(kDumpReplyLength, {{row.byte, static_cast<uint8_t>(code)}});
            EscSettings s;
            s.DecodeSettings(reply.data());
            s.DecodeDefaults(reply.data());
            EXPECT_EQ(s.current[row.n], code <= row.codeMax ? code + 1 : 0);
            const bool inDefaults = code >= row.defaultMin && code <= row.defaultMax;
            EXPECT_EQ(s.defaults[row.n], inDefaults ? code + 1 : 1);
            // Only current options are compared for the other parameters; their defaults are not
            // checked.
            for (int m = 1; m <= kParameterCount; ++m) {
                if (m == row.n) continue;
                EXPECT_EQ(s.current[m], ZeroDumpOption(m)) << "parameter " << m;
            }
        }
    }
}

// The cut-off at byte 1 takes only codes 38, 40, 42, 44, 46 and 47, as options 1 to 6. Any other
// code gives 0 in the settings and 1 in the defaults.
TEST(EscSettingsDecode, CutoffIsReadFromCharacterCodes) {
    struct Case {
        uint8_t code;
        int settingsOption;
        int defaultOption;
    };
    const Case cases[] = {
        {38, 1, 1}, {40, 2, 2}, {42, 3, 3}, {44, 4, 4}, {46, 5, 5}, {47, 6, 6},  {0, 0, 1},
        {1, 0, 1},  {39, 0, 1}, {41, 0, 1}, {45, 0, 1}, {48, 0, 1}, {255, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        const auto reply = Reply(kDumpReplyLength, {{1, c.code}});
        EscSettings s;
        s.DecodeSettings(reply.data());
        s.DecodeDefaults(reply.data());
        EXPECT_EQ(s.current[2], c.settingsOption);
        EXPECT_EQ(s.defaults[2], c.defaultOption);
    }
}

// Byte 12 gives rotation 0 or 1 with its text. Any other code gives rotation 4 with empty text and
// default 0. Byte 8 codes 0 to 8 give code + 1, and other codes give 0, with a default of 1.
TEST(EscSettingsDecode, RotationAndByteEight) {
    struct Case {
        uint8_t code;
        int rotation;
        const char* text;
        int rotationDefault;
        int extra8;
        int extra8Default;
    };
    const Case cases[] = {
        {0, 0, "CW", 0, 1, 1}, {1, 1, "CCW", 1, 2, 2}, {2, 4, "", 0, 3, 3},
        {8, 4, "", 0, 9, 9},   {9, 4, "", 0, 0, 1},    {255, 4, "", 0, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.code));
        // Both bytes carry the same code, so one reply checks rotation and byte 8 together.
        const auto reply = Reply(kDumpReplyLength, {{12, c.code}, {8, c.code}});
        EscSettings s;
        s.DecodeSettings(reply.data());
        s.DecodeDefaults(reply.data());
        EXPECT_EQ(s.rotation, c.rotation);
        EXPECT_EQ(s.rotationText, c.text);
        EXPECT_EQ(s.rotationDefault, c.rotationDefault);
        EXPECT_EQ(s.extra8, c.extra8);
        EXPECT_EQ(s.extra8Default, c.extra8Default);
    }
}

TEST(EscSettingsDecode, AllZeroDumpGivesFirstOptionsAndUnknownCutoff) {
    const auto reply = Reply(kDumpReplyLength);
    EscSettings s;
    // Pre-filled with 7 so every parameter has to be written by the decoder to pass.
    s.current.fill(7);
    s.DecodeSettings(reply.data());
    for (int n = 1; n <= kParameterCount; ++n) EXPECT_EQ(s.current[n], ZeroDumpOption(n)) << n;
    EXPECT_EQ(s.rotation, 0);
    EXPECT_EQ(s.rotationText, "CW");
}

// Byte i holds 100 + i, so each count reads back as 100 plus the position it came from. The
// cut-off, from byte 1, reads 101, and the rotation count, from byte 12, reads 112.
TEST(EscSettingsDecode, OptionCountsComeFromTheDumpPositions) {
    auto reply = Reply(kDumpReplyLength);
    for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(100 + i);
    EscSettings s;
    s.DecodeOptionCounts(reply.data());
    for (const RangeRow& row : kRanges) EXPECT_EQ(s.optionCount[row.n], 100 + row.byte) << row.n;
    EXPECT_EQ(s.optionCount[2], 101);
    EXPECT_EQ(s.rotationOptionCount, 112);
}

// With byte 1 at 1, bytes 2, 3 and 4 go to custom 0, 2 and 4, leaving custom 1 and 3 at zero, and
// bytes 5 to 13 go to custom 5 to 13. For example, byte 2 holds 0xA2, which lands in custom[0].
TEST(EscSettingsDecode, CustomValuesFollowTheReplyOrder) {
    auto reply = Reply(14);  // the read flow asks for 14 bytes
    reply[1] = 1;
    for (size_t i = 2; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(0xA0 + i);
    EscSettings s;
    s.DecodeCustom(reply.data());
    const std::array<uint8_t, 14> expected = {0xA2, 0,    0xA3, 0,    0xA4, 0xA5, 0xA6,
                                              0xA7, 0xA8, 0xA9, 0xAA, 0xAB, 0xAC, 0xAD};
    EXPECT_EQ(s.custom, expected);
}

// Byte 1 at zero clears all 14 custom bytes, even though later bytes hold 0x55 and custom held
// 0x77.
TEST(EscSettingsDecode, NoCustomValuesClearsEveryCustomByte) {
    auto reply = Reply(kCustomReplyLength);
    for (size_t i = 2; i < reply.size(); ++i) reply[i] = 0x55;
    EscSettings s;
    s.custom.fill(0x77);
    s.DecodeCustom(reply.data());
    EXPECT_EQ(s.custom, (std::array<uint8_t, 14>{}));
}

// Bytes 1 to 12 give the custom defaults, and bytes 1 to 15 give the identifiers. Byte 13 is also
// the product id, split into its high nibble 13 and low nibble 9. Bytes 14 and 15 are the two lot
// ids.
TEST(EscSettingsDecode, DefaultCustomValuesAndIdentifiers) {
    auto reply = Reply(kDumpReplyLength);
    for (size_t i = 0; i < reply.size(); ++i) reply[i] = static_cast<uint8_t>(i);
    reply[13] = 0xD9;  // Solvanta line, SCR variant
    reply[14] = 0x21;
    reply[15] = 0x42;
    EscSettings s;
    s.DecodeCustomDefaults(reply.data());
    const std::array<uint8_t, 12> pairs = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(s.customDefault, pairs);
    const std::array<uint8_t, 15> ids = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 0xD9, 0x21, 0x42};
    EXPECT_EQ(s.identifiers, ids);
    EXPECT_EQ(s.productId, 0xD9);
    EXPECT_EQ(s.productIdHigh, 13);
    EXPECT_EQ(s.productIdLow, 9);
    EXPECT_EQ(s.lotId1, 0x21);
    EXPECT_EQ(s.lotId2, 0x42);
}

// The byte after the last dash in the reply decides the marker: '0' gives 35 and '1' gives 0. With
// no dash the marker keeps its earlier value. A dash in the reply's last byte gives 0 here.
TEST(EscSettingsDecode, VersionMarkerFollowsTheLastDash) {
    struct Case {
        const char* name;
        size_t at;
        std::string text;
        int before;
        int expected;
    };
    const Case cases[] = {
        {"dash zero", 1, "SOL-0123", 0, 35},
        {"dash one", 1, "SOL-1123", 35, 0},
        {"later dash wins", 1, "A-0B-1", 0, 0},
        {"later dash zero wins", 1, "A-1B-0", 0, 35},
        {"byte zero is scanned", 0, "-0", 0, 35},
        {"no dash keeps 35", 1, "SOL0123", 35, 35},
        {"no dash keeps 0", 1, "SOL0123", 0, 0},
        {"dash in last byte has nothing after it", 12, "-0-", 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = TextReply(kVersionReplyLength, c.at, c.text);
        EscSettings s;
        s.versionMarker = c.before;
        s.DecodeVersionMarker(reply.data());
        EXPECT_EQ(s.versionMarker, c.expected);
    }
}

// The text is built from bytes 1 to 13 with spaces dropped and stops at a 0 byte. Bytes 0 and 14
// are never used, as the X and Z show, and an all-zero reply replaces the old text with an empty
// one.
TEST(EscSettingsDecode, VersionTextIsBytesOneToThirteenWithoutSpaces) {
    struct Case {
        const char* name;
        std::string reply;  // 15 bytes from byte 0
        std::string expected;
    };
    const Case cases[] = {
        {"spaces dropped, ends excluded", "XS V 1.2 - 0 1Z", "SV1.2-01"},
        {"text ends at a 0 byte", std::string("XAB\0CD", 6), "AB"},
        {"nothing received", std::string(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const auto reply = TextReply(kVersionReplyLength, 0, c.reply);
        EscSettings s;
        s.versionText = "old";
        s.DecodeVersionText(reply.data());
        EXPECT_EQ(s.versionText, c.expected);
    }
}

// Matching is done on the raw bytes from byte 1 and is case-sensitive. A leading space or
// lowercase name keeps profile 8, and ROC alone does not match. SCR0 gives 9, or 3 in internal
// mode. The stored name drops spaces and is at most 10 characters.
TEST(EscSettingsDecode, FirmwareNameSelectsTheProfile) {
    struct Case {
        std::string name;  // from byte 1
        bool internal;
        int expectedProfile;  // profile starts at 8
        std::string expectedName;
    };
    const Case cases[] = {
        {"DRIFT", false, 2, "DRIFT"},
        {"DRI", false, 2, "DRI"},
        {"ROC", false, 8, "ROC"},
        {"ROCK", false, 7, "ROCK"},
        {"MOD0", false, 5, "MOD0"},
        {"MOD1 V2  3", false, 1, "MOD1V23"},
        {"MOD2", false, 4, "MOD2"},
        {"STO0", false, 3, "STO0"},
        {"STO1", false, 6, "STO1"},
        {"SCR0", false, 9, "SCR0"},
        {"SCR0", true, 3, "SCR0"},
        {"STO0", true, 3, "STO0"},
        {"rock", false, 8, "rock"},
        {" MOD1", false, 8, "MOD1"},
        {"ABCDEFGHIJKL", false, 8, "ABCDEFGHIJ"},
        {"", false, 8, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.name + "'");
        const auto reply = TextReply(kNameReplyLength, 1, c.name);
        EscSettings s;
        s.profile = 8;
        s.DecodeFirmwareName(reply.data(), c.internal);
        EXPECT_EQ(s.profile, c.expectedProfile);
        EXPECT_EQ(s.firmwareName, c.expectedName);
    }
}

// A reply counts only for commands 208 and 209, when byte 0 echoes the command and byte 3 is 1.
// Bytes 1 and 2 then become four lowercase hex digits in the first or second text. A second word
// of ccc1 also sets profile 9, or 3 in internal mode. Rejected replies change nothing.
TEST(EscSettingsDecode, ChecksumWords) {
    struct Case {
        const char* name;
        uint8_t command;
        std::vector<uint8_t> reply;
        bool internal;
        bool valid;
        const char* first;   // checksum1Text afterwards
        const char* second;  // checksum2Text afterwards
        int profile;         // profile starts at 2
    };
    const Case cases[] = {
        {"first word", 208, {208, 0x05, 0x1A, 1}, false, true, "051a", "old2", 2},
        {"second word", 209, {209, 0x12, 0x34, 1}, false, true, "old1", "1234", 2},
        {"ccc1 outside internal mode", 209, {209, 0xCC, 0xC1, 1}, false, true, "old1", "ccc1", 9},
        {"ccc1 in internal mode", 209, {209, 0xCC, 0xC1, 1}, true, true, "old1", "ccc1", 3},
        {"ccc1 as first word", 208, {208, 0xCC, 0xC1, 1}, false, true, "ccc1", "old2", 2},
        {"wrong echo", 208, {209, 0x05, 0x1A, 1}, false, false, "old1", "old2", 2},
        {"byte 3 not 1", 209, {209, 0xCC, 0xC1, 0}, false, false, "old1", "old2", 2},
        {"not a checksum command", 207, {207, 0x05, 0x1A, 1}, false, false, "old1", "old2", 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EscSettings s;
        s.checksum1Text = "old1";
        s.checksum2Text = "old2";
        s.profile = 2;
        EXPECT_EQ(s.DecodeChecksum(c.command, c.reply.data(), c.internal), c.valid);
        EXPECT_EQ(s.checksum1Text, c.first);
        EXPECT_EQ(s.checksum2Text, c.second);
        EXPECT_EQ(s.profile, c.profile);
    }
}

}  // namespace
}  // namespace komba
