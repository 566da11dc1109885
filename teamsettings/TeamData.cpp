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

int DecimalValue(const std::string& text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > INT_MAX) break;  // saturates below; more digits change nothing
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

}  // namespace komba
