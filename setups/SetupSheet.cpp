#include "setups/SetupSheet.h"

#include <cctype>

#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"

namespace komba {

const char* const kSheetMark = "*";

namespace {

std::string OneLine(const std::string& text) {
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

// The record a defaults load would leave: the default options, and for an item
// whose default is its custom option, the custom value the ESC gives it then
// (as DEFAULT SETTING and CUSTOM take it).
EscSettings FactoryRecord(const Setup& setup) {
    EscSettings d = SettingsOfSetup(setup);
    for (int n = 1; n <= kParameterCount; ++n) {
        const ParameterInfo* p = FindParameter(n);
        const int option = setup.defaults.options[n];
        if (p->customCount != 0 && option == p->customCount && p->customDefaultPair != 0) {
            d.ResetCustom(n);
        }
        d.edited[n] = d.current[n] = option;
    }
    d.rotation = d.heldRotation = setup.defaults.rotation;
    return d;
}

}  // namespace

SheetContent SheetOfSetup(const Setup& setup) {
    SheetContent sheet;
    sheet.title = OneLine(setup.name);
    sheet.facts.push_back({"ESC model", OneLine(setup.esc.model)});
    sheet.facts.push_back({"Firmware", OneLine(setup.esc.firmwareName)});
    sheet.facts.push_back({"Date", OneLine(setup.when)});
    if (!setup.note.empty()) sheet.facts.push_back({"Note", OneLine(setup.note), true});

    const EscSettings shown = SettingsOfSetup(setup);
    const bool known = setup.defaults.known;
    const EscSettings factory = known ? FactoryRecord(setup) : shown;
    for (int n = 1; n <= kParameterCount; ++n) {
        if (setup.optionCount[n] == 0) continue;
        SheetItem item;
        item.number = n;
        item.label = FindParameter(n)->label;
        item.value = ShownValueText(n, setup.options[n], shown);
        if (known) {
            const std::string factoryText = ShownValueText(n, setup.defaults.options[n], factory);
            // The option numbers count as well as the words: two options this
            // tool has no words for read the same ("Unrecognised").
            item.differs =
                setup.options[n] != setup.defaults.options[n] || item.value != factoryText;
            if (item.differs) item.defaultValue = factoryText;
        }
        sheet.items.push_back(item);
    }
    SheetItem rotation;
    rotation.label = ParameterLabels({0});
    rotation.value = ShownRotationText(setup.rotation);
    if (known && setup.rotation != setup.defaults.rotation) {
        rotation.differs = true;
        rotation.defaultValue = ShownRotationText(setup.defaults.rotation);
    }
    sheet.items.push_back(rotation);

    // Without the defaults an unmarked item would read as "at its default",
    // which nobody knows: the legend says so instead.
    sheet.legend = known ? std::string(kSheetMark) +
                               " differs from the ESC's factory default (shown on the right)"
                         : "The ESC's factory defaults are not known for this setup (it was "
                           "kept or imported without them), so no item is marked.";
    return sheet;
}

std::optional<SheetFormat> SheetFormatOfFile(const std::string& path) {
    const size_t slash = path.find_last_of("/\\");
    const size_t dot = path.rfind('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) {
        return std::nullopt;
    }
    std::string extension = path.substr(dot + 1);
    for (char& c : extension) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (extension == "pdf") return SheetFormat::Pdf;
    if (extension == "png") return SheetFormat::Png;
    return std::nullopt;
}

}  // namespace komba
