#pragma once
// What a printed setup sheet says: its title, the facts of the ESC, and every
// item with its value as the panel words it, the items that differ from the
// ESC's factory defaults marked. Decided here, in plain C++; the sheet library
// only draws it (as PDF or PNG), so what the sheet says is testable without Qt.
#include <optional>
#include <string>
#include <vector>

#include "setups/Setup.h"

namespace komba {

// The mark beside an item that differs from the factory default.
extern const char* const kSheetMark;

struct SheetFact {
    std::string label;  // "ESC model", "Firmware", "Date", "Note"
    std::string text;
    bool wraps = false;  // may run over several lines (the note); the others take one
};

struct SheetItem {
    int number = 0;  // 1..14; 0 for the motor rotation
    std::string label;
    std::string value;         // as the panel shows it
    bool differs = false;      // from the factory default (never when it is not known)
    std::string defaultValue;  // the factory default's text, for the items that differ
};

struct SheetContent {
    std::string title;  // the setup's name
    std::vector<SheetFact> facts;
    std::vector<SheetItem> items;  // the ESC's items in parameter order, the rotation last
    // What the mark means, or why no item carries one.
    std::string legend;
};

// The sheet of a setup. Items the ESC does not have (no options) are left out:
// they hold no value. Texts are one line each with control characters shown as
// '?' (names and notes come from users and from files).
SheetContent SheetOfSetup(const Setup& setup);

enum class SheetFormat { Pdf, Png };

// By the file name's extension, in any case: ".pdf" or ".png"; nothing for any
// other (the caller names the two).
std::optional<SheetFormat> SheetFormatOfFile(const std::string& path);

}  // namespace komba
