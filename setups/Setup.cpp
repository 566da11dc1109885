#include "setups/Setup.h"

#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"

namespace komba {

namespace {

constexpr int kRotationNumber = 0;
constexpr char kRotationLabel[] = "Motor Rotation";

// Only clockwise and counter-clockwise are values the ESC takes back.
bool IsRotationValue(int rotation) { return rotation == 0 || rotation == 1; }

// The value of parameter n as the panel words it, and a dash where there are
// no words: an item the setup lacks, or an option
// (a team setting's 0, say) that has no text, so a comparison never shows a
// value as blank.
std::string ItemText(const EscSettings& s, int n) {
    if (s.optionCount[n] == 0) return "-";
    const std::string text = ValueText(n, s.current[n], s);
    return text.empty() ? "-" : text;
}

}  // namespace

Setup SetupFromSettings(const EscSettings& s, SetupValues which) {
    Setup setup;
    const bool held = which == SetupValues::Held;
    setup.options = held ? s.current : s.edited;
    setup.options[0] = 0;
    setup.optionCount = s.optionCount;
    setup.optionCount[0] = 0;
    setup.custom = held ? s.heldCustom : s.custom;
    setup.rotation = held ? s.heldRotation : s.rotation;
    setup.rotationOptionCount = s.rotationOptionCount;
    setup.esc.model = s.versionText;
    setup.esc.firmwareName = s.firmwareName;
    setup.esc.productId = s.productId;
    setup.esc.lotId1 = s.lotId1;
    setup.esc.lotId2 = s.lotId2;
    // A read always fills the defaults (an unrecognised code reads as option 1),
    // so a record without a single one never had them read.
    for (int n = 1; n <= kParameterCount; ++n) {
        if (s.defaults[n] != 0) setup.defaults.known = true;
    }
    if (setup.defaults.known) {
        setup.defaults.options = s.defaults;
        setup.defaults.options[0] = 0;
        setup.defaults.custom = s.customDefault;
        setup.defaults.rotation = s.rotationDefault;
    }
    return setup;
}

EscSettings SettingsOfSetup(const Setup& setup) {
    EscSettings s;
    s.current = setup.options;
    s.edited = setup.options;
    s.optionCount = setup.optionCount;
    s.custom = setup.custom;
    s.heldCustom = setup.custom;
    s.rotation = setup.rotation;
    s.heldRotation = setup.rotation;
    s.rotationText = RotationText(setup.rotation);
    s.rotationOptionCount = setup.rotationOptionCount;
    s.versionText = setup.esc.model;
    s.firmwareName = setup.esc.firmwareName;
    s.productId = static_cast<uint8_t>(setup.esc.productId);
    s.lotId1 = static_cast<uint8_t>(setup.esc.lotId1);
    s.lotId2 = static_cast<uint8_t>(setup.esc.lotId2);
    if (setup.defaults.known) {
        s.defaults = setup.defaults.options;
        s.customDefault = setup.defaults.custom;
        s.rotationDefault = setup.defaults.rotation;
    }
    return s;
}

ApplyReport ApplySetup(const Setup& setup, EscSettings& s) {
    ApplyReport report;
    for (int n = 1; n <= kParameterCount; ++n) {
        const int count = s.optionCount[n];
        // Neither side has the item: nothing to take and nothing lost.
        if (count == 0 && setup.optionCount[n] == 0) continue;
        const int option = setup.options[n];
        // The same option number means another value under another count, so a
        // setup read with other counts is never taken for this item.
        if (setup.optionCount[n] != count) {
            report.skipped.push_back(n);
            continue;
        }
        if (option < 1 || option > count) {
            report.unknown.push_back(n);
            continue;
        }
        s.edited[n] = option;
        // Cleared: the dial then follows the value, as after a defaults load.
        s.dialPosition[n] = 0;
        s.changed[n] = true;
        const ParameterInfo* info = FindParameter(n);
        if (info->customOffset >= 0) {
            const size_t at = static_cast<size_t>(info->customOffset);
            s.custom[at] = setup.custom[at];
            s.custom[at + 1] = setup.custom[at + 1];
        }
        report.applied.push_back(n);
    }
    // Every ESC turns both ways, whatever count it reports for its rotation (a
    // setup read from a file carries none): a setup's CW or CCW is always taken.
    if (IsRotationValue(setup.rotation)) {
        s.rotation = setup.rotation;
        s.rotationText = RotationText(s.rotation);
        report.rotationApplied = true;
    }
    if (!report.applied.empty() || report.rotationApplied) s.unsaved = true;
    return report;
}

std::vector<SetupDifference> CompareSetups(const Setup& left, const Setup& right) {
    const EscSettings a = SettingsOfSetup(left);
    const EscSettings b = SettingsOfSetup(right);
    std::vector<SetupDifference> differences;
    for (int n = 1; n <= kParameterCount; ++n) {
        const std::string leftText = ItemText(a, n);
        const std::string rightText = ItemText(b, n);
        const bool leftHas = a.optionCount[n] != 0;
        const bool rightHas = b.optionCount[n] != 0;
        if (!leftHas && !rightHas) continue;
        // Texts alone would hide an option this tool has no words for (both
        // empty), so the option numbers count as well.
        if (leftHas == rightHas && a.current[n] == b.current[n] && leftText == rightText) continue;
        differences.push_back({n, FindParameter(n)->label, leftText, rightText});
    }
    if (left.rotation != right.rotation) {
        differences.push_back({kRotationNumber, kRotationLabel, RotationText(left.rotation),
                               RotationText(right.rotation)});
    }
    return differences;
}

}  // namespace komba
