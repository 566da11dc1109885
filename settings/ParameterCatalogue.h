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
};

// Parameter n (1..14) or nullptr.
const ParameterInfo* FindParameter(int n);
// Parameter by TeamSetting key (case-insensitive) or decimal number text; nullptr if none.
const ParameterInfo* FindParameterByKey(const std::string& key);

// Dial mapping of the settings panel.
int OptionToDial(int option, int count);
int DialToOption(int position, int count);

// The custom editor: the list of texts offered for parameter n and the entry
// preselected for its stored value v. Empty list when n has no custom editor.
std::vector<std::string> CustomEditorEntries(int n);
int CustomEditorPreselection(int n, int v);

}  // namespace komba
