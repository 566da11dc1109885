#pragma once
// The texts under which option numbers and live values are shown.
#include <cstdint>
#include <string>

namespace komba {

class EscSettings;

std::string OptionText(int parameter, int option);
// OptionText, with the custom value appended to "Custom" where the parameter has one.
std::string ValueText(int parameter, int option, const EscSettings& settings);
// What the panel, the dial and `komba read` show: ValueText, or "Unrecognised"
// for an option that is none this ESC offers (a code komba does not know), so
// it is never taken for an empty setting.
std::string ShownValueText(int parameter, int option, const EscSettings& settings);
// The rotation the same way: "CW", "CCW" or "Unrecognised".
std::string ShownRotationText(int rotation);

std::string TemperatureMonitorText(uint8_t celsius);  // "%.1f C / %.0f F"
std::string TemperatureReadText(uint8_t celsius);     // "%.1f"
std::string VoltageText(uint8_t tenths);              // "%.1f"
std::string ChecksumText(uint8_t first, uint8_t second);  // e.g. "051a"

}  // namespace komba
