/*
 * Turns ESC settings into the JSON that `read --json` writes and into the text of the
 * identification block and the parameter table. It also applies either such a JSON backup or the
 * command line's --set, --custom, --defaults and rotation edits. ApplyBackup reads back the
 * "parameters", "custom" and "rotation" members that SettingsToJson writes. Both appliers work on
 * a copy and assign it only after every check has passed, so a failing call leaves the settings as
 * they were and reports why in error. Per-parameter values are indexed by parameter number 1 to
 * 14.
 */
#include "cli/SettingsReport.h"

#include <cmath>
#include <cstdio>

#include "cli/ParameterNames.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"

namespace komba {

namespace {

// One JSON number per byte, in order.
JsonValue NumberArray(const uint8_t* bytes, size_t n) {
    JsonValue a = JsonValue::Array();
    for (size_t i = 0; i < n; ++i) a.Add(JsonValue::Number(bytes[i]));
    return a;
}

// True only for a present number that is integral and below 1e6 in size; NaN fails the range test
// too. Example: 2.5 gives out 2, and 2.0 differs from 2.5, so false; out may be written even when
// false is returned.
bool IntMember(const JsonValue& o, const char* key, int& out) {
    const JsonValue* v = o.Find(key);
    // Range first: converting a double that does not fit an int is undefined.
    if (v == nullptr || !v->IsNumber() || !(std::fabs(v->number()) < 1e6)) return false;
    out = static_cast<int>(v->number());
    return static_cast<double>(out) == v->number();
}

}  // namespace

// One object per parameter in number order, with the catalogue's key and label beside this ESC's
// edited, current and default options and its option count; ApplyBackup reads back number, count
// and option.
JsonValue SettingsToJson(const EscSettings& s) {
    JsonValue j = JsonValue::Object();
    j.Set("version", JsonValue::String(s.versionText));
    j.Set("versionMarker", JsonValue::Number(s.versionMarker));
    j.Set("firmwareName", JsonValue::String(s.firmwareName));
    j.Set("profile", JsonValue::Number(s.profile));
    j.Set("productId", JsonValue::Number(s.productId));
    j.Set("lotId1", JsonValue::Number(s.lotId1));
    j.Set("lotId2", JsonValue::Number(s.lotId2));
    j.Set("checksum1", JsonValue::String(s.checksum1Text));
    j.Set("checksum2", JsonValue::String(s.checksum2Text));
    j.Set("temperature", JsonValue::String(s.temperatureText));
    j.Set("voltage", JsonValue::String(s.voltageText));
    j.Set("rotation", JsonValue::Number(s.rotation));
    j.Set("rotationText", JsonValue::String(s.rotationText));
    j.Set("rotationCode", JsonValue::Number(s.heldCodes[kRotationDumpByte]));
    // The factory default of the rotation, beside the parameters' "default".
    j.Set("rotationDefault", JsonValue::Number(s.rotationDefault));
    j.Set("custom", NumberArray(s.custom.data(), s.custom.size()));
    j.Set("customDefault", NumberArray(s.customDefault.data(), s.customDefault.size()));
    JsonValue params = JsonValue::Array();
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo* p = FindParameter(n);
        JsonValue o = JsonValue::Object();
        o.Set("number", JsonValue::Number(n));
        o.Set("key", JsonValue::String(p->key));
        o.Set("label", JsonValue::String(p->label));
        // "option" is the edited value, not the current one, and is the value ApplyBackup
        // restores.
        o.Set("option", JsonValue::Number(s.edited[n]));
        o.Set("current", JsonValue::Number(s.current[n]));
        o.Set("default", JsonValue::Number(s.defaults[n]));
        o.Set("count", JsonValue::Number(s.optionCount[n]));
        // The ESC's own code: what an unknown option stands for.
        o.Set("code", JsonValue::Number(s.heldCodes[p->dumpByte]));
        o.Set("text", JsonValue::String(ValueText(n, s.edited[n], s)));
        params.Add(std::move(o));
    }
    j.Set("parameters", std::move(params));
    return j;
}

// Six lines in a fixed layout; snprintf stops at the 512-byte buffer.
std::string IdentificationText(const EscSettings& s) {
    // A checksum word the ESC marked invalid has no text: a dash holds its place.
    auto word = [](const std::string& text) { return text.empty() ? std::string("-") : text; };
    char buf[512];
    std::snprintf(buf, sizeof buf,
                  "Version:      %s\n"
                  "Firmware:     %s (profile %d)\n"
                  "Product id:   %u (family %u, variant %u)   lot %u/%u\n"
                  "Checksums:    %s %s\n"
                  "Temperature:  %s\n"
                  "Voltage:      %s V\n",
                  s.versionText.c_str(), s.firmwareName.c_str(), s.profile, s.productId,
                  s.productIdHigh, s.productIdLow, s.lotId1, s.lotId2, word(s.checksum1Text).c_str(),
                  word(s.checksum2Text).c_str(), s.temperatureText.c_str(), s.voltageText.c_str());
    return buf;
}

namespace {

// Padded columns leave blanks at the end of a line whose last column is empty.
void AddLine(std::string& out, const char* line) {
    std::string text(line);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    out += text + "\n";
}

}  // namespace

// Fixed columns under a header: number, then key and label padded to 26, option as edited/count,
// then the shown value. A closing row gives the motor rotation, which has no number or option.
std::string ParametersTable(const EscSettings& s) {
    std::string out = " No  Key                        Parameter                  Option  Value\n";
    char line[256];
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo* p = FindParameter(n);
        // A parameter this ESC lacks (zero options) shows a dash and a note instead of an option.
        if (s.optionCount[n] == 0) {
            std::snprintf(line, sizeof line, " %2d  %-26s %-26s   -     (not on this ESC)\n", n,
                          p->key, p->label);
        } else {
            char option[16];
            // Example: option 3 of 5 prints "3/5".
            std::snprintf(option, sizeof option, "%d/%d", s.edited[n], s.optionCount[n]);
            const std::string value = ShownValueText(n, s.edited[n], s);
            std::snprintf(line, sizeof line, " %2d  %-26s %-26s %-7s %s\n", n, p->key, p->label,
                          option, value.c_str());
        }
        AddLine(out, line);
    }
    const std::string rotation = ShownRotationText(s.rotation);
    std::snprintf(line, sizeof line, "     %-26s %-26s %-7s %s\n", "MotorRotation",
                  "Motor Rotation", "", rotation.c_str());
    AddLine(out, line);
    return out;
}

// Checks the whole backup: exactly 14 parameter objects, each number 1..14 given once, each count
// equal to this ESC's, and each option inside 1..count; then the optional custom bytes and
// rotation. Only parameters whose option differs from the edited one are marked changed.
bool ApplyBackup(EscSettings& s, const JsonValue& backup, std::string& error) {
    const JsonValue* params = backup.IsObject() ? backup.Find("parameters") : nullptr;
    // A non-object backup or a list of any other length is refused before any entry is read.
    if (params == nullptr || !params->IsArray() || params->items().size() != kParameterCount) {
        error = "not a settings backup: it needs the 14 \"parameters\" that `read --json` writes";
        return false;
    }
    // Edits go into next, so an error after some entries leaves s untouched.
    EscSettings next = s;
    ParamFlags seen{};
    for (const JsonValue& p : params->items()) {
        int number = 0, count = 0, option = 0;
        if (!p.IsObject() || !IntMember(p, "number", number) || !IntMember(p, "count", count) ||
            !IntMember(p, "option", option) || number < 1 || number > kParameterCount) {
            error = "a parameter of the backup lacks its number, count or option";
            return false;
        }
        // Fourteen entries are not enough: a parameter given twice leaves another out.
        if (seen[number]) {
            error = "the backup lists parameter " + std::to_string(number) + " twice";
            return false;
        }
        seen[number] = true;
        // Matching option counts are the test for the same kind of ESC: one differing count for
        // any parameter and nothing is written.
        if (count != s.optionCount[number]) {
            char text[256];
            std::snprintf(text, sizeof text,
                          "the backup was made on an ESC of another kind: %s has %d options "
                          "there and %d on this ESC; nothing was written",
                          FindParameter(number)->label, count, s.optionCount[number]);
            error = text;
            return false;
        }
        if (count > 0 && (option < 1 || option > count)) {
            // A backup of this same ESC holds what it reported, a code komba does
            // not know among it: that item keeps what the ESC has (the send says
            // so). Any other value outside the count is no value to write.
            if (option == s.current[number]) continue;
            error = std::string("the backup's option for ") + FindParameter(number)->label +
                    " is outside 1.." + std::to_string(count);
            return false;
        }
        // A parameter with zero options keeps its value; one whose option equals the edited one is
        // not flagged, and unsaved stays as it was.
        if (count > 0 && option != next.edited[number]) {
            next.edited[number] = option;
            next.changed[number] = true;
            next.unsaved = true;
        }
    }
    // "custom" is optional; when present it must match the size of next.custom, each entry an
    // integer 0..255.
    const JsonValue* custom = backup.Find("custom");
    if (custom != nullptr) {
        if (!custom->IsArray() || custom->items().size() != next.custom.size()) {
            error = "the backup's \"custom\" must hold 14 bytes";
            return false;
        }
        for (size_t i = 0; i < next.custom.size(); ++i) {
            const JsonValue& b = custom->items()[i];
            // The range test runs before the int cast, so the cast only sees values that fit; 3.5
            // fails the integral test.
            if (!b.IsNumber() || b.number() < 0 || b.number() > 255 ||
                b.number() != static_cast<double>(static_cast<int>(b.number()))) {
                error = "the backup's \"custom\" must hold 14 bytes";
                return false;
            }
            next.custom[i] = static_cast<uint8_t>(b.number());
        }
    }
    int rotation = 0;
    // A missing rotation, or any value other than 0 or 1, keeps the current rotation without an
    // error.
    if (IntMember(backup, "rotation", rotation) && (rotation == 0 || rotation == 1)) {
        if (rotation != next.rotation) next.unsaved = true;
        next.rotation = rotation;
        next.rotationText = RotationText(rotation);
    }
    s = next;
    return true;
}

// Applies the command line's edits on a copy in a fixed order: factory defaults first, so --set
// and --custom override them, then each --set, each --custom, then rotation. The first bad edit
// stops with error and s unchanged.
bool ApplyEdits(EscSettings& s, const CliOptions& o, std::string& error) {
    EscSettings next = s;
    if (o.defaults) next.AdoptDefaults();
    for (const auto& set : o.sets) {
        const ParameterInfo* p = FindParameterByName(set.first);
        if (p == nullptr) {
            error = "unknown parameter '" + set.first + "'";
            return false;
        }
        // optionCount is per ESC; zero means the parameter is absent on this one.
        const int count = next.optionCount[p->number];
        if (count == 0) {
            error = std::string("this ESC does not have ") + p->label;
            return false;
        }
        if (set.second < 1 || set.second > count) {
            error = std::string(p->label) + " takes an option from 1 to " + std::to_string(count);
            return false;
        }
        next.edited[p->number] = set.second;
        // The dial position is derived from the option and the count by OptionToDial and kept
        // beside the option.
        next.dialPosition[p->number] = OptionToDial(set.second, count);
        next.changed[p->number] = true;
        next.unsaved = true;
    }
    for (const auto& c : o.customs) {
        const ParameterInfo* p = FindParameterByName(c.first);
        if (p == nullptr) {
            error = "unknown parameter '" + c.first + "'";
            return false;
        }
        if (p->customCount == 0) {
            error = std::string(p->label) + " has no custom value";
            return false;
        }
        // A custom value is accepted only when this ESC's option count for the parameter equals
        // the catalogue's customCount.
        if (next.optionCount[p->number] != p->customCount) {
            error = std::string("this ESC offers no custom value for ") + p->label;
            return false;
        }
        const std::vector<std::string> entries = CustomEditorEntries(p->number);
        const std::string* chosen = nullptr;
        // Every entry is parsed and compared; if several parse to the same value the last one is
        // chosen, and its text, not the number, is what gets stored.
        for (const std::string& e : entries) {
            int value = 0;
            if (ParseCustomEntry(e, value) && value == c.second) chosen = &e;
        }
        if (chosen == nullptr) {
            // The message gives the first and last entries as the range.
            error = std::string("the custom value of ") + p->label + " must be one of " +
                    entries.front() + " ... " + entries.back();
            return false;
        }
        // The parameter's custom bytes are reset before the chosen entry's text is set into them.
        next.ResetCustom(p->number);
        next.SetCustomFromText(p->number, *chosen);
        next.unsaved = true;
    }
    if (!o.rotation.empty()) {
        // "CCW" gives 1, and any other non-empty text, such as "CW", gives 0.
        next.rotation = o.rotation == "CCW" ? 1 : 0;
        next.rotationText = RotationText(next.rotation);
        next.unsaved = true;
    }
    s = next;
    return true;
}

}  // namespace komba
