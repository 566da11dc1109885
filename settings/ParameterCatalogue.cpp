/*
 * Holds the fixed table of the fourteen parameters and the lookups built on it. Parameters can be
 * found by number or by key, ESC codes turn into option numbers and back, and options map to panel
 * dial positions. The custom editor's values are listed, parsed and preselected here too.
 * Per-number lookups return a null, zero, negative or empty result for a number the tables lack
 * instead of indexing past them. Parameter 2 is handled apart throughout: its options map through
 * a six-code list rather than code plus one.
 */
#include "settings/ParameterCatalogue.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <iterator>

namespace komba {

namespace {

// Columns: number, labels, key, dump byte, write command; custom count, offset into
// EscSettings::custom (the 245 reply order), 16-bit, default pair; 216 code max; 210
// code min and max.
const ParameterInfo kParameters[] = {
    {1, "Running Mode", nullptr, "Runningmode", 3, 226, 0, -1, false, 0, 3, 1, 3},
    {2, "Voltage Cutoff", "Threshold V/Cell Lipo Cut Off", "ThresholdVCellLiPoCutoff", 1, 236, 0,
     -1, false, 0, 0, 0, 0},
    {3, "Boost Timing", "Phase Advance Control - PAC 3.0", "PAC3", 6, 229, 9, 8, true, 4, 8, 1, 7},
    {4, "Throttle Punch", "Vector Throttle Curve - VTC 3.0", "VTC3", 7, 230, 0, -1, false, 0, 10, 1,
     8},
    {5, "Brake Strength", "Percentage Braking - ABS", "ABS", 4, 227, 12, 10, true, 5, 11, 1, 8},
    {6, "Drag Brake", "Percent Drag Brake", "PercentDragBrake", 5, 228, 10, 12, true, 6, 9, 1, 8},
    {7, "Throttle Percent Reverse", nullptr, "ThrottlePercentReverse", 9, 232, 0, -1, false, 0, 8,
     1, 8},
    {8, "Neutral Range", nullptr, "NeturalRange", 11, 234, 7, 2, false, 0, 6, 1, 5},
    {9, "OverHeat Protection", "Over Heat Protection", "OverHeatProtection", 10, 233, 0, -1, false,
     0, 1, 1, 1},
    {10, "Turbo Slope", "Supercharger Slope Rate", "SuperchargerSlopeRate", 16, 239, 0, -1, false,
     0, 8, 1, 7},
    {11, "Turbo Timing", "Supercharger Timing", "SuperchargerTiming", 14, 224, 10, 6, true, 3, 9, 0,
     8},
    {12, "Boost Start RPM", nullptr, "BoostStartRPM", 15, 238, 9, 4, true, 2, 8, 0, 7},
    {13, "Turbo Delay", "Supercharger Delay", "SuperchargerDelay", 2, 225, 0, -1, false, 0, 8, 1,
     8},
    {14, "Initial Brake", "Boost Timing Acceleration", "BoostTimingAcceleration", 13, 237, 9, 0,
     false, 1, 9, 0, 8},
};

constexpr int kCutoffOptions = 6;
// Option i is kCutoffCodes[i-1]; for example, code 42 is option 3.
const uint8_t kCutoffCodes[kCutoffOptions] = {38, 40, 42, 44, 46, 47};

// Dial positions of options 1..c for counts c = 1..10.
const int kDialOfOption[10][10] = {
    {10},
    {5, 10},
    {3, 7, 10},
    {3, 5, 7, 10},
    {2, 4, 6, 8, 10},
    {1, 3, 5, 7, 9, 10},
    {1, 2, 4, 6, 8, 9, 10},
    {1, 2, 3, 5, 7, 8, 9, 10},
    {1, 2, 3, 4, 5, 6, 7, 8, 10},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
};

// Options of dial positions 1..10 for counts c = 1..10.
const int kOptionOfDial[10][10] = {
    {1, 1, 1, 1, 1, 1, 1, 1, 1, 1},  {1, 1, 1, 1, 1, 2, 2, 2, 2, 2}, {1, 1, 1, 2, 2, 2, 2, 3, 3, 3},
    {1, 1, 1, 2, 2, 3, 3, 4, 4, 4},  {1, 1, 2, 2, 3, 3, 4, 4, 5, 5}, {1, 2, 2, 3, 3, 4, 4, 5, 5, 6},
    {1, 2, 3, 3, 4, 4, 5, 5, 6, 7},  {1, 2, 3, 4, 4, 5, 5, 6, 7, 8}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 9},
    {1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
};

// Counts outside 1..10 have the custom option 12 at position -1.
constexpr int kCustomDialPosition = -1;
// Counts outside 1 to 10 put options 2 to 11 at positions 1 to 10 and this option at
// kCustomDialPosition.
constexpr int kWideCustomOption = 12;

struct EditorEntry {
    int n;
    CustomEditorRange range;
};

// Each entry gives the first value, last value, step and printf format. For example, parameter 12
// lists 15 entries, from 1000RPM to 15000RPM.
const EditorEntry kEditors[] = {
    {3, {40, 100, 5, "%d%%"}}, {5, {0, 100, 1, "%2d%%"}}, {6, {0, 80, 1, "%d%%"}},
    {8, {2, 12, 1, "%d%%"}},   {11, {0, 40, 1, "%dDeg"}}, {12, {1000, 15000, 1000, "%dRPM"}},
    {14, {0, 60, 1, "%d%%"}},
};

bool EqualsIgnoreCase(const std::string& a, const char* b) {
    size_t i = 0;
    for (; i < a.size() && b[i] != '\0'; ++i) {
        if (std::tolower(static_cast<unsigned char>(a[i])) !=
            std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    // A match needs both strings to end together, so a mere prefix never matches.
    return i == a.size() && b[i] == '\0';
}

bool EndsWith(const std::string& s, const std::string& suffix) {
    return s.size() >= suffix.size() &&
           s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

}  // namespace

const ParameterInfo* FindParameter(int n) {
    if (n < 1 || n > static_cast<int>(std::size(kParameters))) return nullptr;
    // Rows are in number order, so row n-1 is parameter n. Reordering the table would break every
    // lookup.
    return &kParameters[n - 1];
}

const ParameterInfo* FindParameterByKey(const std::string& key) {
    for (const ParameterInfo& info : kParameters) {
        if (EqualsIgnoreCase(key, info.key)) return &info;
    }
    // Otherwise a one- or two-digit number such as "5" or "05" names a parameter, and stoi cannot
    // overflow on it.
    if (key.empty() || key.size() > 2) return nullptr;
    if (!std::all_of(key.begin(), key.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return nullptr;
    }
    return FindParameter(std::stoi(key));
}

int SettingsOption(int n, uint8_t code) {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr) return 0;
    if (n == 2) {
        for (int i = 0; i < kCutoffOptions; ++i) {
            if (kCutoffCodes[i] == code) return i + 1;
        }
        // A code missing from the cut-off list is unknown and gives option 0.
        return 0;
    }
    // For example, parameter 4 has codeMax 10: code 10 is option 11 and code 11 is 0.
    return code <= info->codeMax ? code + 1 : 0;
}

int DefaultOption(int n, uint8_t code) {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr) return 0;
    if (n == 2) {
        // 38 is option 1 either way; unknown codes fall back to it too.
        int option = SettingsOption(2, code);
        return option == 0 ? 1 : option;
    }
    // The default window is per parameter; for parameter 11 it is codes 0 to 8. A code outside it
    // gives option 1.
    if (code >= info->defaultCodeMin && code <= info->defaultCodeMax) return code + 1;
    return 1;
}

int MostOptions(int n) {
    const ParameterInfo* info = FindParameter(n);
    if (info == nullptr) return 0;
    if (n == 2) return kCutoffOptions;
    // For example, parameter 5 has codeMax 11, giving 12 options, and customCount 12, so the
    // result is 12.
    return std::max(info->codeMax + 1, info->customCount);
}

uint8_t CutoffCode(int option) {
    // An invalid option writes the first cut-off code.
    if (option < 1 || option > kCutoffOptions) return kCutoffCodes[0];
    return kCutoffCodes[option - 1];
}

int OptionToDial(int option, int count) {
    if (count >= 1 && count <= 10) {
        if (option < 1 || option > count) return 0;
        // For example, with count 3, option 2 sits at position 7.
        return kDialOfOption[count - 1][option - 1];
    }
    // Option 1 gives 0, the same position DialToOption turns back into option 1.
    if (option >= 2 && option <= 11) return option - 1;
    if (option == kWideCustomOption) return kCustomDialPosition;
    return 0;
}

int DialToOption(int position, int count) {
    if (count >= 1 && count <= 10) {
        if (position < 1 || position > 10) return 0;
        // For example, with count 3, position 5 gives option 2.
        return kOptionOfDial[count - 1][position - 1];
    }
    if (position >= 0 && position <= 10) return position + 1;
    if (position == kCustomDialPosition) return kWideCustomOption;
    return 0;
}

const CustomEditorRange* FindCustomEditor(int n) {
    for (const EditorEntry& entry : kEditors) {
        if (entry.n == n) return &entry.range;
    }
    return nullptr;
}

std::vector<std::string> CustomEditorEntries(int n) {
    std::vector<std::string> entries;
    const CustomEditorRange* range = FindCustomEditor(n);
    if (range == nullptr) return entries;
    // The list includes `last` only when the step lands on it, as it does for every entry in
    // kEditors.
    for (int v = range->first; v <= range->last; v += range->step) {
        char text[32];
        std::snprintf(text, sizeof text, range->format, v);
        entries.emplace_back(text);
    }
    return entries;
}

int CustomEditorPreselection(int n, int v) {
    const CustomEditorRange* range = FindCustomEditor(n);
    if (range == nullptr) return -1;
    int index = 0;
    switch (n) {
        case 3:
            // For example, 55 gives index 3. A value from 1 to 39 gives a negative index, which
            // the clamp raises to 0.
            index = v <= 0 ? 0 : (v - 40) / 5;
            break;
        case 8:
            index = v - 2;
            break;
        case 12:
            // For example, 7000 gives index 6.
            index = v / 1000 - 1;
            break;
        default:  // 5, 6, 11, 14 list every value from 0
            index = v;
            break;
    }
    // A value the ESC stored outside the list still selects an entry of it.
    const int last = (range->last - range->first) / range->step;
    // For example, for parameter 8, a stored 15 gives index 13, which is clamped to 10.
    return std::clamp(index, 0, last);
}

bool ParseCustomEntry(const std::string& text, int& value) {
    std::string digits;
    for (char c : text) {
        // Spaces are dropped anywhere, so " 7%" becomes "7%".
        if (c != ' ') digits += c;
    }
    // Only the first unit found at the end is removed.
    for (const char* unit : {"%", "Deg", "RPM"}) {
        if (EndsWith(digits, unit)) {
            digits.resize(digits.size() - std::char_traits<char>::length(unit));
            break;
        }
    }
    // Nine digits at most always fit in an int.
    if (digits.empty() || digits.size() > 9) return false;
    if (!std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; })) {
        return false;
    }
    int parsed = 0;
    auto result = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
    if (result.ec != std::errc() || result.ptr != digits.data() + digits.size()) return false;
    value = parsed;
    return true;
}

std::string ParameterLabels(const std::vector<int>& numbers) {
    std::string text;
    for (int n : numbers) {
        const ParameterInfo* p = FindParameter(n);
        // Number 0 stands for the motor rotation, and any other unknown number is skipped.
        if (n != 0 && p == nullptr) continue;
        text += std::string(text.empty() ? "" : ", ") + (n == 0 ? "Motor Rotation" : p->label);
    }
    return text;
}

}  // namespace komba
