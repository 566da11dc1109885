#pragma once
// The fixed facts of the fourteen parameters: labels, keys, dump positions,
// write commands, custom rules and the dial mapping.
#include <cstdint>
#include <string>
#include <vector>

namespace komba {

struct ParameterInfo {
    int number;               // 1..14
    const char* label;        // first label, e.g. "Brake Strength"
    const char* altLabel;     // second label or nullptr
    const char* key;          // TeamSetting key, e.g. "ABS"
    int dumpByte;             // position in the 216/210/211 replies
    uint8_t writeCommand;     // e.g. 227
    int customCount;          // option count at which the last option is custom; 0 none
    int customOffset;         // index into EscSettings::custom of the first custom byte; -1 none
    bool custom16;            // two-byte custom value (else one value byte and a second byte)
    int customDefaultPair;    // 1..6 pair in customDefault, 0 none
    // Code ranges of the dumps; the voltage cut-off is decoded from character codes
    // instead and leaves these at 0.
    int codeMax;              // 216: codes 0..codeMax give options 1..codeMax+1
    int defaultCodeMin;       // 210: codes min..max give options min+1..max+1, else 1
    int defaultCodeMax;
};

// The motor rotation and the unshown byte 8 sit in the same dumps.
constexpr int kRotationDumpByte = 12;
constexpr uint8_t kRotationWriteCommand = 235;
constexpr int kExtra8DumpByte = 8;

// Parameter n (1..14) or nullptr.
const ParameterInfo* FindParameter(int n);
// Parameter by TeamSetting key (case-insensitive) or decimal number text; nullptr if none.
const ParameterInfo* FindParameterByKey(const std::string& key);

// The labels of parameters 1..14 (0: the motor rotation), joined with ", ";
// numbers outside them are left out. For messages that list items.
std::string ParameterLabels(const std::vector<int>& numbers);

// Option number of a code in the settings dump (0 when unrecognised) and in the
// defaults dump (1 when unrecognised). Parameter numbers outside 1..14 give 0.
int SettingsOption(int n, uint8_t code);
int DefaultOption(int n, uint8_t code);
// The most options parameter n can have on any ESC: the codes its settings
// dump can name, or its custom option; 0 for numbers outside 1..14.
int MostOptions(int n);
// The voltage cut-off's character code for an option; 38 for anything unknown.
uint8_t CutoffCode(int option);

// Dial mapping of the settings panel.
int OptionToDial(int option, int count);
int DialToOption(int position, int count);

// The values the custom editor of a parameter offers: first..last by step, each
// shown with format.
struct CustomEditorRange {
    int first;
    int last;
    int step;
    const char* format;
};
const CustomEditorRange* FindCustomEditor(int n);  // nullptr when n has none

// The custom editor: the list of texts offered for parameter n and the entry
// preselected for its stored value v. Empty list when n has no custom editor.
std::vector<std::string> CustomEditorEntries(int n);
// Always an index into the list (a stored value outside it selects the nearest
// end), or -1 when n has no custom editor.
int CustomEditorPreselection(int n, int v);
// Reads an editor entry back: spaces and the unit suffix ("%", "Deg", "RPM") are
// dropped and the rest must be a plain decimal number.
bool ParseCustomEntry(const std::string& text, int& value);

}  // namespace komba
