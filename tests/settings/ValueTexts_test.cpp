/*
 * Tests the texts shown for option values, custom values and live readings. OptionText is checked
 * cell by cell and at the point where each parameter's list ends. ValueText is checked against
 * settings decoded from a built 245 reply, so a custom option shows the decoded number instead of
 * the word Custom. The live-reading helpers are checked for formatting and rounding.
 */
#include "settings/ValueTexts.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "settings/EscSettings.h"

namespace komba {
namespace {

TEST(OptionText, Cells) {
    struct Case {
        int parameter;
        int option;
        const char* text;
    };
    // Parameters or options out of range, including negative ones, give an empty text.
    const Case cases[] = {
        {1, 1, "Forward With Brake 'No Reverse'"},
        {1, 2, "Forward / Reverse With Brake"},
        {1, 3, "Forward with reverse"},
        {1, 4, "Forward with reverse after 'Full Stop'"},
        {2, 1, "2.6V/Cell"},
        {2, 6, "No Protection"},
        {3, 1, "OFF"},
        {3, 9, "Custom"},
        {4, 9, "Level 9"},
        {5, 1, "8%"},
        {5, 11, "100%"},
        {5, 12, "Custom"},
        {6, 1, "0%"},
        {6, 10, "Custom"},
        {7, 1, "20%"},
        {7, 9, "100%"},
        {8, 6, "12%"},
        {9, 1, "Enable '95 C Cut off'"},
        {9, 2, "Disable"},
        {10, 1, "3/0.1s"},
        {10, 7, "Instant"},
        {11, 2, "115K"},
        {11, 10, "Custom"},
        {12, 1, "3000 RPM"},
        {12, 8, "10000 RPM"},
        {13, 1, "0s"},
        {13, 9, "0.8s"},
        {14, 1, "= Drag Brake"},
        {14, 2, "0%"},
        {14, 9, "Custom"},
        {0, 1, ""},
        {15, 1, ""},
        {-1, 1, ""},
        {5, 13, ""},
        {5, -1, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parameter) + "/" + std::to_string(c.option));
        EXPECT_EQ(OptionText(c.parameter, c.option), c.text);
    }
}

TEST(OptionText, ListsEndWhereTheTableEnds) {
    // Number of texts per parameter; options past them, and option 0, are empty
    // (throttle punch 10-11, neutral range 7 and turbo slope 8-9 among them).
    const int lengths[kParameterCount + 1] = {0, 4, 6, 9, 9, 12, 10, 9, 6, 2, 7, 10, 9, 9, 9};
    for (int n = 1; n <= kParameterCount; ++n) {
        SCOPED_TRACE(n);
        EXPECT_EQ(OptionText(n, 0), "");
        for (int option = 1; option <= lengths[n]; ++option) {
            EXPECT_NE(OptionText(n, option), "") << option;
        }
        // Options are checked up to 12, the longest list any parameter has.
        for (int option = lengths[n] + 1; option <= 12; ++option) {
            EXPECT_EQ(OptionText(n, option), "") << option;
        }
    }
}

// A 245 reply with custom values present and the given bytes set.
EscSettings WithCustomReply(std::vector<std::pair<size_t, uint8_t>> bytes) {
    std::array<uint8_t, kCustomReplyLength> reply{};
    // Setting byte 1 to 1 is what marks the custom values as present.
    reply[1] = 1;
    // at() throws std::out_of_range for an index past the reply, so a wrong offset in a case fails
    // loudly instead of writing past the array.
    for (const auto& [at, value] : bytes) reply.at(at) = value;
    EscSettings s;
    s.DecodeCustom(reply.data());
    return s;
}

TEST(ValueText, CustomOptionsShowTheirValue) {
    struct Case {
        int parameter;
        int option;
        std::vector<std::pair<size_t, uint8_t>> reply245;
        const char* text;
    };
    // Custom texts differ by parameter: some use "Custom:" and some "Custom", and parameter 11
    // shows no unit. 65535RPM shows the 16-bit value is not clamped to the editor's range.
    // Non-custom options fall back to OptionText, while option 0 and options past the list, such
    // as 8 for parameter 8, give an empty text.
    const Case cases[] = {
        {5, 12, {{10, 0x00}, {11, 0x23}}, "Custom: 35%"},
        {12, 9, {{4, 0x11}, {5, 0x94}}, "Custom 4500RPM"},
        {3, 9, {{8, 0}, {9, 55}}, "Custom: 55%"},
        {6, 10, {{12, 0}, {13, 15}}, "Custom: 15%"},
        {11, 10, {{6, 0}, {7, 20}}, "Custom 20"},
        {14, 9, {{2, 30}}, "Custom 30%"},
        {8, 7, {{3, 5}}, "Custom: 5%"},
        {12, 9, {{4, 0xFF}, {5, 0xFF}}, "Custom 65535RPM"},
        {5, 11, {{10, 0x00}, {11, 0x23}}, "100%"},
        {14, 1, {{2, 30}}, "= Drag Brake"},
        {1, 1, {}, "Forward With Brake 'No Reverse'"},
        {5, 0, {}, ""},
        {8, 8, {{3, 5}}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.parameter) + "/" + std::to_string(c.option));
        EXPECT_EQ(ValueText(c.parameter, c.option, WithCustomReply(c.reply245)), c.text);
    }
}

TEST(LiveTexts, TemperatureVoltageChecksum) {
    struct Temperature {
        uint8_t celsius;
        const char* monitor;
        const char* read;
    };
    // Celsius is shown with one decimal and Fahrenheit is rounded to whole degrees: 1 C is 33.8 F,
    // shown as 34, and 37 C is 98.6 F, shown as 99.
    const Temperature temperatures[] = {
        {25, "25.0 C / 77 F", "25.0"},     {0, "0.0 C / 32 F", "0.0"},
        {1, "1.0 C / 34 F", "1.0"},        {37, "37.0 C / 99 F", "37.0"},
        {255, "255.0 C / 491 F", "255.0"},
    };
    for (const Temperature& t : temperatures) {
        EXPECT_EQ(TemperatureMonitorText(t.celsius), t.monitor);
        EXPECT_EQ(TemperatureReadText(t.celsius), t.read);
    }
    // Voltage arrives in tenths, so 74 becomes 7.4 and 255 becomes 25.5.
    const std::pair<uint8_t, const char*> voltages[] = {
        {0, "0.0"}, {1, "0.1"}, {74, "7.4"}, {126, "12.6"}, {255, "25.5"}};
    for (const auto& [tenths, text] : voltages) EXPECT_EQ(VoltageText(tenths), text);

    struct Checksum {
        uint8_t first;
        uint8_t second;
        const char* text;
    };
    // Each checksum byte is printed as two lowercase, zero-padded hex digits, first byte first.
    const Checksum checksums[] = {
        {0x05, 0x1A, "051a"}, {0xCC, 0xC1, "ccc1"}, {0, 0, "0000"}, {0xFF, 0x0F, "ff0f"}};
    for (const Checksum& c : checksums) EXPECT_EQ(ChecksumText(c.first, c.second), c.text);
}

}  // namespace
}  // namespace komba
