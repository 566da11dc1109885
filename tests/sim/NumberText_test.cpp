#include "sim/NumberText.h"

#include <gtest/gtest.h>

#include <climits>
#include <optional>
#include <string>

namespace komba::sim {
namespace {

// The byte and count readers of escsim's and mkspg's command lines: decimal or
// "0x" hexadecimal, nothing else, and never above their type's range. A refused
// text leaves the output as it was.
TEST(NumberText, ByteAndCountRanges) {
    struct Case {
        std::string text;
        std::optional<int> byte;   // what ParseByteText gives, or refused
        std::optional<int> count;  // what ParseCountText gives, or refused
    };
    const Case cases[] = {
        {"0", 0, 0},
        {"255", 255, 255},
        {"0xFF", 255, 255},
        {"0xff", 255, 255},
        {"256", std::nullopt, 256},
        {"0x100", std::nullopt, 256},
        {"2147483647", std::nullopt, INT_MAX},
        {"2147483648", std::nullopt, std::nullopt},
        {"0x7FFFFFFF", std::nullopt, INT_MAX},
        {"0x80000000", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"-1", std::nullopt, std::nullopt},
        {"+1", std::nullopt, std::nullopt},
        {"1a", std::nullopt, std::nullopt},
        {" 1", std::nullopt, std::nullopt},
        {"0x", std::nullopt, std::nullopt},
        {"99999999999", std::nullopt, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("'" + c.text + "'");
        uint8_t byte = 77;
        EXPECT_EQ(ParseByteText(c.text, byte), c.byte.has_value());
        EXPECT_EQ(byte, c.byte.value_or(77));
        int count = -5;
        EXPECT_EQ(ParseCountText(c.text, count), c.count.has_value());
        EXPECT_EQ(count, c.count.value_or(-5));
    }
}

}  // namespace
}  // namespace komba::sim
