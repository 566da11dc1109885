#pragma once
// The texts under which option numbers and live values are shown.
#include <cstdint>
#include <string>

namespace komba {

class EscSettings;

std::string OptionText(int parameter, int option);
// OptionText, with the custom value appended to "Custom" where the parameter has one.
std::string ValueText(int parameter, int option, const EscSettings& settings);

std::string TemperatureMonitorText(uint8_t celsius);  // "%.1f C / %.0f F"
std::string TemperatureReadText(uint8_t celsius);     // "%.1f"
std::string VoltageText(uint8_t tenths);              // "%.1f"
std::string ChecksumText(uint8_t first, uint8_t second);  // e.g. "051a"

}  // namespace komba
