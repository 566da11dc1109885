/*
 * Reads unsigned decimal or "0x" hexadecimal numbers with an upper limit, and narrows them to a
 * byte or an int.
 */
#include "sim/NumberText.h"

#include <climits>

namespace komba::sim {

bool ParseUnsignedText(const std::string& text, long max, long& out) {
    // Ten characters at most, "0x" included, so hex has up to 8 digits. Checking against `max`
    // after every digit keeps the value from overflowing. "0x" alone is read as decimal and fails
    // at 'x'.
    if (text.empty() || text.size() > 10) return false;
    int base = 10;
    size_t i = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    long value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
        if (digit >= base) return false;
        value = value * base + digit;
        // Example with max 255: "300" fails at its third digit, and "0xFF" gives 255.
        if (value > max) return false;
    }
    out = value;
    return true;
}

bool ParseByteText(const std::string& text, uint8_t& out) {
    long v = 0;
    if (!ParseUnsignedText(text, 255, v)) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

bool ParseCountText(const std::string& text, int& out) {
    long v = 0;
    if (!ParseUnsignedText(text, INT_MAX, v)) return false;
    out = static_cast<int>(v);
    return true;
}

}  // namespace komba::sim
