/*
 * Tests the editing side of EscSettings: adopting current or default values, toggling rotation,
 * storing and resetting custom values, and choosing the code each parameter writes back. Each test
 * builds a fresh EscSettings, fills its arrays directly or decodes a settings dump whose byte 12
 * carries the rotation, calls one edit method and checks edited, changed, dialPosition, unsaved
 * and the 14 custom bytes. Custom bytes are first filled with 0xEE, so any byte a call touches, or
 * fails to touch, shows up. The write-code tests seed heldCodes with 100 plus the dump position,
 * so a code echoed from the ESC can be told apart from one taken from the option table.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>

#include "settings/EscSettings.h"
#include "settings/ParameterCatalogue.h"

namespace komba {
namespace {

// Custom bytes of each parameter with a custom value, in the 245 reply order.
struct CustomSlot {
    int n;
    // Index of the first of the slot's two bytes in EscSettings::custom; the second is offset + 1.
    size_t offset;
    int customOption;  // also the full option count
    int defaultPair;   // 0 none
};

// Offsets step by two from 0 to 12, so the seven slots cover all 14 custom bytes.
const CustomSlot kSlots[] = {
    {14, 0, 9, 1}, {8, 2, 7, 0},   {12, 4, 9, 2},  {11, 6, 10, 3},
    {3, 8, 9, 4},  {5, 10, 12, 5}, {6, 12, 10, 6},
};

// Distinct values n + 20 show that each parameter is copied to its own index rather than shifted
// or shared.
TEST(EscSettingsEdit, AdoptCurrentCopiesEveryParameter) {
    EscSettings s;
    for (int n = 1; n <= kParameterCount; ++n) s.current[n] = n + 20;
    s.AdoptCurrent();
    for (int n = 1; n <= kParameterCount; ++n) EXPECT_EQ(s.edited[n], n + 20);
}

// Each decoded rotation either differs from the default being adopted or is unrecognised, so
// passing proves AdoptDefaults rewrites rotationText instead of keeping the decoded one.
TEST(EscSettingsEdit, AdoptDefaultsMarksEverythingAndKeepsRotationTextInStep) {
    struct Case {
        uint8_t rotationByte;  // of the settings dump
        int rotationDefault;
        const char* text;
    };
    const Case cases[] = {{2, 1, "CCW"}, {1, 0, "CW"}, {0, 1, "CCW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rotationByte));
        std::array<uint8_t, kDumpReplyLength> dump{};
        dump[12] = c.rotationByte;
        EscSettings s;
        s.DecodeSettings(dump.data());
        for (int n = 1; n <= kParameterCount; ++n) {
            s.defaults[n] = n + 1;
            s.dialPosition[n] = 4;
        }
        s.rotationDefault = c.rotationDefault;
        s.AdoptDefaults();
        for (int n = 1; n <= kParameterCount; ++n) {
            EXPECT_EQ(s.edited[n], n + 1);
            EXPECT_EQ(s.dialPosition[n], 0);
            EXPECT_TRUE(s.changed[n]);
        }
        EXPECT_EQ(s.rotation, c.rotationDefault);
        EXPECT_EQ(s.rotationText, c.text);
        EXPECT_TRUE(s.unsaved);
    }
}

TEST(EscSettingsEdit, ToggleRotation) {
    struct Case {
        uint8_t rotationByte;
        int rotation;
        const char* text;
    };
    // An unrecognised rotation (empty text) toggles to clockwise.
    const Case cases[] = {{0, 1, "CCW"}, {1, 0, "CW"}, {2, 0, "CW"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.rotationByte));
        std::array<uint8_t, kDumpReplyLength> dump{};
        dump[12] = c.rotationByte;
        EscSettings s;
        // The toggled results show that decoding maps byte 0 to clockwise (rotation 0) and byte 1
        // to counter-clockwise (rotation 1).
        s.DecodeSettings(dump.data());
        s.ToggleRotation();
        EXPECT_EQ(s.rotation, c.rotation);
        EXPECT_EQ(s.rotationText, c.text);
        EXPECT_TRUE(s.unsaved);
        // A second toggle must give the opposite value, so even the unrecognised byte 2 settles
        // into the 0/1 cycle after one toggle.
        s.ToggleRotation();
        EXPECT_EQ(s.rotation, 1 - c.rotation);
    }
}

TEST(EscSettingsEdit, CustomTextIsStoredInTheParameterBytes) {
    struct Case {
        int n;
        const char* text;
        size_t offset;
        uint8_t first;
        uint8_t second;
    };
    // Values are stored big-endian: 7000 is 0x1B58 and 15000 is 0x3A98. Parameters 14 and 8 put
    // their 8-bit value in the first byte and zero the second, while 3, 5, 6 and 11 zero the first
    // byte and put the value in the second.
    const Case cases[] = {
        {12, "7000RPM", 4, 0x1B, 0x58}, {12, "15000RPM", 4, 0x3A, 0x98},
        {5, " 7%", 10, 0, 7},           {5, "100%", 10, 0, 100},
        {3, "55%", 8, 0, 55},           {6, "80%", 12, 0, 80},
        {11, "20Deg", 6, 0, 20},        {11, "0Deg", 6, 0, 0},
        {8, "12%", 2, 12, 0},           {14, "60%", 0, 60, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " " + c.text);
        EscSettings s;
        s.custom.fill(0xEE);
        EXPECT_TRUE(s.ApplyCustomText(c.n, c.text));
        for (size_t i = 0; i < s.custom.size(); ++i) {
            const uint8_t expected = i == c.offset ? c.first : i == c.offset + 1 ? c.second : 0xEE;
            EXPECT_EQ(s.custom[i], expected) << "byte " << i;
        }
        // Only the parameter that was written is marked changed.
        for (int n = 1; n <= kParameterCount; ++n) EXPECT_EQ(s.changed[n], n == c.n) << n;
    }
}

TEST(EscSettingsEdit, CustomTextOutsideTheEditorIsRefused) {
    struct Case {
        int n;
        const char* text;
    };
    // Each text fails for its own reason: it is outside the parameter's range, it is not a plain
    // whole number (empty, bare %, -1%, 7%0, 1.5Deg, abc), or the parameter (1, 0, 15) has no
    // custom slot. 4294967303 is 2^32 + 7 and would wrap to an accepted 7 in 32 bits.
    const Case cases[] = {
        {12, "16000RPM"}, {12, "0RPM"},   {12, "abcRPM"}, {5, "101%"},        {5, ""},
        {5, "%"},         {5, "-1%"},     {5, "7%0"},     {5, "4294967303%"}, {3, "35%"},
        {3, "105%"},      {8, "1%"},      {8, "13%"},     {14, "61%"},        {6, "81%"},
        {11, "41Deg"},    {11, "1.5Deg"}, {1, "5%"},      {0, "5%"},          {15, "5%"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + " '" + c.text + "'");
        EscSettings s;
        s.custom.fill(0xEE);
        EXPECT_FALSE(s.ApplyCustomText(c.n, c.text));
        // SetCustomFromText gets the same refused text and must also leave custom and changed as
        // they were.
        s.SetCustomFromText(c.n, c.text);
        std::array<uint8_t, 14> untouched;
        untouched.fill(0xEE);
        EXPECT_EQ(s.custom, untouched);
        for (int n = 1; n <= kParameterCount; ++n) EXPECT_FALSE(s.changed[n]) << n;
    }
}

TEST(EscSettingsEdit, ResetCustomTakesTheDefaultPair) {
    for (const CustomSlot& slot : kSlots) {
        SCOPED_TRACE(slot.n);
        EscSettings s;
        // customDefault[i] = i + 1 makes pair k hold 2k - 1 and 2k; for parameter 12 (pair 2),
        // custom bytes 4 and 5 become 3 and 4.
        for (size_t i = 0; i < s.customDefault.size(); ++i) {
            s.customDefault[i] = static_cast<uint8_t>(i + 1);
        }
        s.custom.fill(0xEE);
        // Starting from option 1 and dial 5 shows that ResetCustom selects the custom option and
        // clears the dial position.
        s.edited[slot.n] = 1;
        s.dialPosition[slot.n] = 5;
        s.ResetCustom(slot.n);
        EXPECT_EQ(s.edited[slot.n], slot.customOption);
        EXPECT_EQ(s.dialPosition[slot.n], 0);
        EXPECT_TRUE(s.changed[slot.n]);
        // Pair k of the defaults is bytes 2k-1 and 2k of the 212 reply.
        const uint8_t first =
            slot.defaultPair ? static_cast<uint8_t>(2 * slot.defaultPair - 1) : 0xEE;
        const uint8_t second = slot.defaultPair ? static_cast<uint8_t>(2 * slot.defaultPair) : 0xEE;
        // Parameter 8 has no default pair, so its bytes keep 0xEE even though edited and changed
        // are still updated.
        EXPECT_EQ(s.custom[slot.offset], first);
        EXPECT_EQ(s.custom[slot.offset + 1], second);
    }
}

TEST(EscSettingsEdit, ResetCustomIgnoresParametersWithoutCustomValue) {
    // These are the parameters with no custom slot, plus 0 and 15 outside the catalogue; none may
    // alter edited or set a changed flag.
    for (int n : {0, 1, 2, 4, 7, 9, 10, 13, 15}) {
        EscSettings s;
        s.edited.fill(2);
        s.ResetCustom(n);
        ParamArray unchanged;
        unchanged.fill(2);
        EXPECT_EQ(s.edited, unchanged) << n;
        EXPECT_EQ(s.changed, ParamFlags{}) << n;
    }
}

TEST(EscSettingsEdit, IsCustomNeedsFullCountAndCustomOption) {
    struct Case {
        int n;
        int count;
        int edited;
        bool custom;
    };
    // Both conditions must hold: optionCount must equal the parameter's full count (12 for 5, 7
    // for 8, 9 for 14), and edited must equal it too. Parameters 4 and 1 are never custom, even
    // when both values match.
    const Case cases[] = {
        {5, 12, 12, true}, {5, 11, 12, false}, {5, 12, 11, false}, {3, 9, 9, true},
        {6, 10, 10, true}, {8, 7, 7, true},    {8, 6, 7, false},   {11, 10, 10, true},
        {12, 9, 9, true},  {14, 9, 9, true},   {14, 10, 9, false}, {4, 11, 11, false},
        {1, 4, 4, false},  {0, 0, 0, false},   {15, 0, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EscSettings s;
        // Nothing is written for 0 and 15, so they reach IsCustom's range check with untouched
        // arrays.
        if (c.n >= 1 && c.n <= kParameterCount) {
            s.optionCount[c.n] = c.count;
            s.edited[c.n] = c.edited;
        }
        EXPECT_EQ(s.IsCustom(c.n), c.custom);
    }
}

TEST(EscSettingsEdit, CustomValueAndBytes) {
    EscSettings s;
    // Parameter 12 reads 0x11 0x94 at offset 4 as 4500, and parameter 6 reads 0x01 0x02 at offset
    // 12 as 258. Parameters 14 and 8 read only their first byte, 30 and 5.
    s.custom = {30, 9, 5, 7, 0x11, 0x94, 0, 20, 0, 55, 0x00, 0x23, 0x01, 0x02};
    struct Case {
        int n;
        int value;
        uint8_t first;
        uint8_t second;
    };
    // The 8-bit values ignore their second byte but still send it.
    const Case cases[] = {
        {14, 30, 30, 9}, {8, 5, 5, 7},     {12, 4500, 0x11, 0x94}, {11, 20, 0, 20},
        {3, 55, 0, 55},  {5, 35, 0, 0x23}, {6, 258, 1, 2},         {1, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        // Parameter 1 has no slot, so it gets value 0 and bytes {0, 0}.
        EXPECT_EQ(s.CustomValue(c.n), c.value);
        EXPECT_EQ(s.CustomBytes(c.n), (std::array<uint8_t, 2>{c.first, c.second}));
    }
}

TEST(EscSettingsEdit, WriteCode) {
    struct Case {
        int n;
        int edited;
        int count;  // 0: the ESC does not have the parameter
        int code;
    };
    // The ESC reported 100 + its dump position for every byte: an option the
    // record cannot name (0, or beyond the count) writes that code back.
    const Case cases[] = {
        {2, 1, 6, 38},    {2, 2, 6, 40},    {2, 3, 6, 42},   {2, 4, 6, 44},  {2, 5, 6, 46},
        {2, 6, 6, 47},    {2, 0, 6, 101},   {2, 7, 6, 101},  {2, 7, 0, 38},  {1, 0, 4, 103},
        {1, 1, 4, 0},     {1, 4, 4, 3},     {1, 5, 4, 103},  {1, 4, 3, 103}, {5, 12, 12, 11},
        {5, 12, 11, 104}, {14, 9, 9, 8},    {14, 0, 0, 113}, {0, 5, 4, 0},   {15, 5, 4, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.n) + "/" + std::to_string(c.edited) + " of " +
                     std::to_string(c.count));
        EscSettings s;
        // With heldCodes[i] = 100 + i, the echoed codes name their dump byte: 101 for parameter 2,
        // 103 for parameter 1 and 113 for parameter 14.
        for (size_t i = 0; i < s.heldCodes.size(); ++i) s.heldCodes[i] = uint8_t(100 + i);
        if (c.n >= 1 && c.n <= kParameterCount) {
            s.edited[c.n] = c.edited;
            s.optionCount[c.n] = c.count;
        }
        EXPECT_EQ(s.WriteCode(c.n), c.code);
        // In every case KeepsEscCode is true exactly when the held code was chosen, which here
        // means a code of 100 or more.
        EXPECT_EQ(s.KeepsEscCode(c.n), c.code >= 100);
    }
}

TEST(EscSettingsEdit, RotationWriteCode) {
    EscSettings s;
    // Rotations 0 and 1 write themselves; any other value, here 4, writes back the held rotation
    // code 2 and reports it as kept.
    s.heldCodes[kRotationDumpByte] = 2;
    const struct {
        int rotation;
        uint8_t code;
        bool kept;
    } cases[] = {{0, 0, false}, {1, 1, false}, {4, 2, true}};
    for (const auto& c : cases) {
        s.rotation = c.rotation;
        EXPECT_EQ(s.RotationWriteCode(), c.code) << c.rotation;
        EXPECT_EQ(s.KeepsEscRotation(), c.kept) << c.rotation;
    }
}

TEST(EscSettingsEdit, ClearEditMarks) {
    EscSettings s;
    s.changed.fill(true);
    s.dialPosition.fill(3);
    s.unsaved = true;
    s.edited.fill(4);
    // ClearEditMarks resets the edit marks (changed flags, dial positions and unsaved) but keeps
    // the edited values.
    s.ClearEditMarks();
    EXPECT_EQ(s.changed, ParamFlags{});
    EXPECT_EQ(s.dialPosition, ParamArray{});
    EXPECT_FALSE(s.unsaved);
    EXPECT_EQ(s.edited[5], 4);
}

}  // namespace
}  // namespace komba
