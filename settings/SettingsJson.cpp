/*
 * Turns a settings record into one JSON object: identity and live readings, the rotation with its
 * held code and default, the raw custom and customDefault bytes, then a "parameters" array with
 * one object per parameter in number order. Each entry pairs the catalogue's key and label with
 * the record's edited, current and default options, the ESC's option count, the raw code from the
 * dump and the display text of the edited option.
 */
#include "settings/SettingsJson.h"

#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"

namespace komba {

namespace {

// One JSON number per byte, in order; n of 0 gives an empty array.
JsonValue NumberArray(const uint8_t* bytes, size_t n) {
    JsonValue a = JsonValue::Array();
    for (size_t i = 0; i < n; ++i) a.Add(JsonValue::Number(bytes[i]));
    return a;
}

}  // namespace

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
        // "option" is the edited value and "current" the one the ESC was last known to hold; the
        // two can differ after an edit.
        o.Set("option", JsonValue::Number(s.edited[n]));
        o.Set("current", JsonValue::Number(s.current[n]));
        o.Set("default", JsonValue::Number(s.defaults[n]));
        o.Set("count", JsonValue::Number(s.optionCount[n]));
        // The ESC's own code: what an unknown option stands for.
        o.Set("code", JsonValue::Number(s.heldCodes[p->dumpByte]));
        // The text follows the edited option, with the custom value appended where that option is
        // "Custom".
        o.Set("text", JsonValue::String(ValueText(n, s.edited[n], s)));
        params.Add(std::move(o));
    }
    j.Set("parameters", std::move(params));
    return j;
}

}  // namespace komba
