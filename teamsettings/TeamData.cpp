#include "teamsettings/TeamData.h"

#include <climits>

namespace komba {

int DriverIndex(const std::string& name) {
    static const char* const kDrivers[] = {"Vesk", "Dura", "Olen", "tavrik"};
    for (int i = 0; i < 4; ++i) {
        if (name == kDrivers[i]) return i;
    }
    return 0;
}

namespace {

// The value with its sign, stopped once it is past the int range on either side.
long long DecimalDigits(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        // Beyond INT_MIN's magnitude more digits change nothing: it saturates.
        if (value > -static_cast<long long>(INT_MIN)) break;
    }
    return negative ? -value : value;
}

}  // namespace

int DecimalValue(const std::string& text) {
    const long long value = DecimalDigits(text);
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

std::optional<int> DecimalCode(const std::string& text) {
    const long long value = DecimalDigits(text);
    if (value > INT_MAX || value < INT_MIN) return std::nullopt;
    return static_cast<int>(value);
}

}  // namespace komba
