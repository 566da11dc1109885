/*
 * Checks the text form of an EscProfile. FormatProfile's output must parse back through
 * ParseProfile into an equal profile. Named keys must land in fixed array slots and byte orders. A
 * bad line must give a "line N: ..." error and leave the target profile untouched. LoadProfile
 * must name the path when it fails and must read the profile files shipped with the simulator.
 * Scrambled builds a profile unlike DefaultProfile in every field, so a round trip cannot pass
 * just by leaving fields untouched.
 */
#include "sim/ProfileText.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace komba::sim {
namespace {

// Differs from DefaultProfile() in every field.
EscProfile Scrambled() {
    // The strings carry quotes, a backslash, a '#', a leading space and a control byte, so the
    // round trip has to quote and escape characters that the key = value syntax would otherwise
    // read as a comment, a quote or whitespace.
    EscProfile odd;
    odd.version = " \"q\" \\ #1\x01";
    odd.firmware = "DRIFT";
    odd.productId = 0x1B;
    odd.identityName = "Zel\"\x01on";
    odd.checksum1[0] = 0xcc;
    odd.checksum1[1] = 0xc1;
    odd.state = EscState::Busy;
    odd.card = CardKind::Lcd;
    odd.hasCustom = false;
    // Only indexes 1 to 16 are filled, with 7..112 in settings, 254..239 in defaults and 101..116
    // in counts. Index 0 keeps its default value.
    for (int i = 1; i <= 16; ++i) {
        odd.settings[i] = static_cast<uint8_t>(i * 7);
        odd.defaults[i] = static_cast<uint8_t>(255 - i);
        odd.counts[i] = static_cast<uint8_t>(100 + i);
    }
    // Fills 14 bytes of custom and 12 of customDefault, each with its own base value so no two of
    // the arrays can be swapped unnoticed.
    for (int i = 0; i < 14; ++i) odd.custom[i] = static_cast<uint8_t>(0xF0 + i);
    for (int i = 0; i < 12; ++i) odd.customDefault[i] = static_cast<uint8_t>(0x80 + i);
    odd.lotId1 = 1;
    odd.lotId2 = 2;
    odd.checksum2[0] = 3;
    odd.checksum2[1] = 4;
    odd.temperature = 200;
    odd.voltage = 5;
    odd.checksum1Echo = 0;
    odd.checksum2Echo = 0xff;
    odd.checksum1Mark = 0;
    odd.checksum2Mark = 7;
    odd.replyLead = 0;
    odd.cardData = CardData::Quiet;
    return odd;
}

// Each of the two profiles is formatted and then parsed onto the other one.
TEST(ProfileTextTest, FormatParsesBackToTheSameProfile) {
    const EscProfile odd = Scrambled();
    for (const EscProfile& p : {DefaultProfile(), odd}) {
        const std::string text = FormatProfile(p);
        // Onto a profile that differs everywhere, so every field must come from the text.
        EscProfile back = p.version == odd.version ? DefaultProfile() : odd;
        std::string error;
        ASSERT_TRUE(ParseProfile(text, back, error)) << error << "\n" << text;
        EXPECT_EQ(back, p) << text;
    }
}

// Worked byte orders: checksum2 "051a" splits into 0x05 then 0x1a. A 16-bit custom value is stored
// high byte first: 7000 is 0x1B58, so custom[4]=0x1B and custom[5]=0x58. Likewise 0x0102 gives
// customDefault[10]=1 and [11]=2, and 513 (0x0201) gives customDefault[0]=2 and [1]=1. The text
// also checks that trailing comments and surrounding spaces are stripped, that quotes are removed
// and that the lowercase "led" is accepted.
TEST(ProfileTextTest, KeysLandInTheirBytes) {
    const std::string text =
        "# comment\n"
        "\n"
        "version = V5.0-1   # trailing comment\n"
        "firmware = \"ROCK\"\n"
        "product_id = 0x1a\n"
        "identity_name = Zelvaron\n"
        "lot_id1 = 7\n"
        "checksum2 = 051a\n"
        "temperature = 0x1F\n"
        "state = Waiting\n"
        "card = led\n"
        "has_custom = 0\n"
        "settings.ABS = 11\n"
        "defaults.ThresholdVCellLiPoCutoff = 40\n"
        "counts.MotorRotation = 2\n"
        "settings.extra8 = 5\n"
        "custom.BoostStartRPM = 7000\n"
        "custom.NeturalRange = 9\n"
        "custom_second.BoostTimingAcceleration = 4\n"
        "custom_default.PercentDragBrake = 0x0102\n"
        "custom_default.BoostTimingAcceleration = 513\n";
    EscProfile p;
    std::string error;
    ASSERT_TRUE(ParseProfile(text, p, error)) << error;
    // Starts from a default-constructed profile like p, so any field the text does not name must
    // still hold its default after parsing.
    EscProfile expected;
    expected.version = "V5.0-1";
    expected.firmware = "ROCK";
    expected.productId = 0x1a;
    expected.identityName = "Zelvaron";
    expected.lotId1 = 7;
    expected.checksum2[0] = 0x05;
    expected.checksum2[1] = 0x1a;
    expected.temperature = 31;
    expected.state = EscState::Waiting;
    expected.card = CardKind::Led;
    expected.hasCustom = false;
    expected.settings[4] = 11;
    expected.defaults[1] = 40;
    expected.counts[12] = 2;
    expected.settings[8] = 5;
    expected.custom[4] = 0x1B;
    expected.custom[5] = 0x58;
    expected.custom[2] = 9;
    expected.custom[1] = 4;
    expected.customDefault[10] = 1;
    expected.customDefault[11] = 2;
    expected.customDefault[0] = 2;
    expected.customDefault[1] = 1;
    EXPECT_EQ(p, expected);
}

// Pairs an input text with the exact error message ParseProfile must report for it.
struct ErrorCase {
    std::string text;
    std::string error;
};

TEST(ProfileTextTest, ErrorsNameTheLineAndLeaveTheProfileAlone) {
    const std::vector<ErrorCase> cases = {
        {"version = ok\nbogus = 1\n", "line 2: unknown key 'bogus'"},
        {"settings.Nothing = 1", "line 1: unknown key 'settings.Nothing'"},
        {"custom.VTC3 = 1", "line 1: unknown key 'custom.VTC3'"},
        {"custom_second.ABS = 1", "line 1: unknown key 'custom_second.ABS'"},
        {"custom_default.NeturalRange = 1", "line 1: unknown key 'custom_default.NeturalRange'"},
        {"\n\ntemperature = 256", "line 3: bad value for 'temperature': '256'"},
        {"voltage = -1", "line 1: bad value for 'voltage': '-1'"},
        {"voltage = 0x", "line 1: bad value for 'voltage': '0x'"},
        {"voltage =", "line 1: bad value for 'voltage': ''"},
        {"custom.ABS = 65536", "line 1: bad value for 'custom.ABS': '65536'"},
        {"custom.NeturalRange = 256", "line 1: bad value for 'custom.NeturalRange': '256'"},
        {"checksum1 = 51a", "line 1: bad value for 'checksum1': '51a'"},
        {"checksum1 = 05g1", "line 1: bad value for 'checksum1': '05g1'"},
        {"state = sleeping", "line 1: bad value for 'state': 'sleeping'"},
        {"card = OLED", "line 1: bad value for 'card': 'OLED'"},
        {"has_custom = yes", "line 1: bad value for 'has_custom': 'yes'"},
        {"reply_lead = 256", "line 1: bad value for 'reply_lead': '256'"},
        {"reply_lead = command", "line 1: bad value for 'reply_lead': 'command'"},
        {"checksum1_mark = 0x100", "line 1: bad value for 'checksum1_mark': '0x100'"},
        {"checksum2_echo = -209", "line 1: bad value for 'checksum2_echo': '-209'"},
        {"card_data = loud", "line 1: bad value for 'card_data': 'loud'"},
        {"version = \"12345678901234\"", "line 1: bad value for 'version': '12345678901234'"},
        {"firmware = 12345678901", "line 1: bad value for 'firmware': '12345678901'"},
        {"identity_name = Zelvaron1", "line 1: bad value for 'identity_name': 'Zelvaron1'"},
        {"firmware = \"open", "line 1: bad value for 'firmware'"},
        {"firmware = \"a\" b", "line 1: bad value for 'firmware'"},
        {"firmware = \"\\q\"", "line 1: bad value for 'firmware'"},
        {"just words", "line 1: expected 'key = value'"},
    };
    // Each case parses into a fresh profile and only the message is compared here; that the
    // profile is left unchanged is checked after the loop.
    for (const ErrorCase& c : cases) {
        EscProfile p;
        std::string error;
        EXPECT_FALSE(ParseProfile(c.text, p, error)) << c.text;
        EXPECT_EQ(error, c.error) << c.text;
    }
    // Keys before the bad line are not applied either.
    EscProfile p;
    std::string error;
    EXPECT_FALSE(ParseProfile("voltage = 99\nfirmware = DRIFT\nbogus = 1\n", p, error));
    // This also requires a default-constructed EscProfile to equal DefaultProfile().
    EXPECT_EQ(p, DefaultProfile());
}

// The path must appear in the error so a user can tell which file failed.
TEST(ProfileTextTest, LoadReportsTheFile) {
    EscProfile p;
    std::string error;
    EXPECT_FALSE(LoadProfile("/nonexistent/x.esc", p, error));
    EXPECT_NE(error.find("/nonexistent/x.esc"), std::string::npos) << error;
}

TEST(ProfileTextTest, ShippedProfilesLoad) {
    // The directory comes from a compile-time macro, so the test reads the profile files in the
    // source tree.
    const std::string dir = KOMBA_SIM_PROFILES_DIR;
    EscProfile p;
    std::string error;
    ASSERT_TRUE(LoadProfile(dir + "/default.esc", p, error)) << error;
    EXPECT_EQ(p, DefaultProfile());
    // The file spells out every value itself.
    EscProfile other = Scrambled();
    ASSERT_TRUE(LoadProfile(dir + "/default.esc", other, error)) << error;
    EXPECT_EQ(other, DefaultProfile());

    // Only the firmware name is checked for drift.esc.
    EscProfile drift;
    ASSERT_TRUE(LoadProfile(dir + "/drift.esc", drift, error)) << error;
    EXPECT_EQ(drift.firmware, "DRIFT");
}

}  // namespace
}  // namespace komba::sim
