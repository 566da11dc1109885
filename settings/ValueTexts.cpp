/*
 * Maps option numbers and raw readings to display text. OptionText indexes a fixed table by
 * parameter and option; ValueText builds on it, appending the stored custom value to "Custom"
 * through a per-parameter format; ShownValueText builds on ValueText, turning an empty text for an
 * option outside the ESC's count into "Unrecognised". The reading formatters print temperatures,
 * voltages and checksums with snprintf into small fixed buffers.
 */
#include "settings/ValueTexts.h"

#include <cstdio>

#include "settings/EscSettings.h"

namespace komba {

namespace {

// The longest row, parameter 5, has twelve texts; shorter rows are padded with null pointers by
// aggregate initialisation.
constexpr int kMaxOptions = 12;

// Row n-1 lists the texts of options 1.. of parameter n; a null entry ends the row.
const char* const kOptionTexts[kParameterCount][kMaxOptions] = {
    {"Forward With Brake 'No Reverse'", "Forward / Reverse With Brake", "Forward with reverse",
     "Forward with reverse after 'Full Stop'"},
    {"2.6V/Cell", "2.8V/Cell", "3.0V/Cell", "3.2V/Cell", "3.4V/Cell", "No Protection"},
    {"OFF", "40%", "50%", "60%", "70%", "80%", "90%", "100%", "Custom"},
    {"Level 1", "Level 2", "Level 3", "Level 4", "Level 5", "Level 6", "Level 7", "Level 8",
     "Level 9"},
    {"8%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%", "Custom"},
    {"0%", "10%", "20%", "30%", "40%", "50%", "60%", "70%", "80%", "Custom"},
    {"20%", "30%", "40%", "50%", "60%", "70%", "80%", "90%", "100%"},
    {"2%", "4%", "6%", "8%", "10%", "12%"},
    {"Enable '95 C Cut off'", "Disable"},
    {"3/0.1s", "6/0.1s", "12/0.1s", "18/0.1s", "24/0.1s", "30/0.1s", "Instant"},
    {"OFF", "115K", "120K", "125K", "130K", "135K", "140K", "145K", "150K", "Custom"},
    {"3000 RPM", "4000 RPM", "5000 RPM", "6000 RPM", "7000 RPM", "8000 RPM", "9000 RPM",
     "10000 RPM", "Custom"},
    {"0s", "0.1s", "0.2s", "0.3s", "0.4s", "0.5s", "0.6s", "0.7s", "0.8s"},
    {"= Drag Brake", "0%", "10%", "20%", "30%", "40%", "50%", "60%", "Custom"},
};

// How "Custom" is shown with its value, per parameter; nullptr where it is not.
const char* CustomFormat(int parameter) {
    // For a custom value of 45: parameter 3 shows "Custom: 45%", 11 "Custom 45", 12 "Custom 45RPM"
    // and 14 "Custom 45%".
    switch (parameter) {
        case 3:
        case 5:
        case 6:
            return "%s: %d%%";
        case 11:
            return "%s %d";
        case 12:
            return "%s %dRPM";
        case 14:
            return "%s %d%%";
        default:
            return nullptr;
    }
}

// The neutral range's custom option has no text of its own; it shows its value
// the way boost timing and the brakes do.
constexpr int kNeutralRange = 8;
// Row 8 has six texts, so option 7 lies past its end and OptionText gives an empty string for it.
constexpr int kNeutralCustomOption = 7;

std::string Format(const char* format, const char* text, int value) {
    char buffer[64];
    // Output longer than 63 characters is cut short by snprintf.
    std::snprintf(buffer, sizeof buffer, format, text, value);
    return buffer;
}

}  // namespace

std::string OptionText(int parameter, int option) {
    if (parameter < 1 || parameter > kParameterCount) return "";
    // Within 1..12, an option past a row's last text reads a null entry and also gives an empty
    // string.
    if (option < 1 || option > kMaxOptions) return "";
    const char* text = kOptionTexts[parameter - 1][option - 1];
    return text != nullptr ? text : "";
}

std::string ValueText(int parameter, int option, const EscSettings& settings) {
    if (parameter == kNeutralRange && option == kNeutralCustomOption) {
        return Format("%s: %d%%", "Custom", settings.CustomValue(parameter));
    }
    std::string text = OptionText(parameter, option);
    const char* format = CustomFormat(parameter);
    // Any other option, or a parameter with no format, keeps its plain text.
    if (format == nullptr || text != "Custom") return text;
    return Format(format, text.c_str(), settings.CustomValue(parameter));
}

std::string TemperatureMonitorText(uint8_t celsius) {
    const float c = celsius;
    // For example, 25 gives "25.0 C / 77 F".
    const float f = c * 9.0f / 5.0f + 32.0f;
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.1f C / %.0f F", c, f);
    return buffer;
}

std::string TemperatureReadText(uint8_t celsius) {
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "%.1f", static_cast<float>(celsius));
    return buffer;
}

std::string VoltageText(uint8_t tenths) {
    char buffer[16];
    // For example, 126 gives "12.6".
    std::snprintf(buffer, sizeof buffer, "%.1f", tenths * 0.1f);
    return buffer;
}

std::string ChecksumText(uint8_t first, uint8_t second) {
    char buffer[8];
    // Two lowercase hex digits per byte, first byte first.
    std::snprintf(buffer, sizeof buffer, "%02x%02x", first, second);
    return buffer;
}

namespace {
constexpr char kUnrecognised[] = "Unrecognised";
}  // namespace

std::string ShownValueText(int parameter, int option, const EscSettings& settings) {
    std::string text = ValueText(parameter, option, settings);
    if (!text.empty() || parameter < 1 || parameter > kParameterCount) return text;
    const int count = settings.optionCount[parameter];
    // With count 9, option 10 gives "Unrecognised"; when the count is 0, only options below 1 do,
    // since an unknown count bounds nothing.
    if (option < 1 || (count > 0 && option > count)) return kUnrecognised;
    // An empty text for an option within the count stays empty.
    return text;
}

std::string ShownRotationText(int rotation) {
    const std::string text = RotationText(rotation);
    return text.empty() ? kUnrecognised : text;
}

}  // namespace komba
