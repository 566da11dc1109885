#pragma once
// A setup as a file of its own, for the user to keep or hand on: the JSON that
// `read --json` writes, with the setup's name, note and kind. `komba setups
// export` / `import` and the window's Export and Import write and read it here,
// and each front end words the outcome for its user.
#include <string>

#include "setups/Setup.h"

namespace komba {

class SetupStore;

// A name is what the user types to find the setup again: one line of visible
// text, and not all digits (an id is looked up as digits). False with the
// reason in `error` (lower case, no full stop).
bool CheckSetupName(const std::string& name, std::string& error);

// A settings file the user names (a backup, an import): a small regular file,
// read within a time bound. False with the reason in `why`.
bool ReadSettingsFile(const std::string& path, std::string& text, std::string& why);

// The file's name without its folder and its extension.
std::string FileStem(const std::string& path);

// Writes `bytes` to `path` whole or not at all (a part file first, which then
// takes the name, replacing a file there). False with the reason in `why`.
bool WriteWholeFile(const std::string& path, const std::string& bytes, std::string& why);
// True when both paths name one existing file.
bool IsSameFile(const std::string& a, const std::string& b);

// The kind as a setup's file and `komba setups list` name it: "saved", "auto", "feed".
const char* SetupKindText(SetupKind kind);

// The setup as its file holds it.
std::string SetupFileText(const Setup& setup);

enum class ExportOutcome {
    Written,
    Exists,           // the file is there and `replace` was not given
    IsTheStore,       // the file is the setups store itself: never written over
    NotARegularFile,  // a FIFO, a device, a folder: replaced by nothing
    Failed,           // `why` says why
};

// Writes the setup's file whole or not at all (a part file first, which then
// takes the name).
ExportOutcome ExportSetupFile(const Setup& setup, const std::string& file, bool replace,
                              const std::string& storePath, std::string& why);

enum class ImportOutcome {
    Imported,
    Unreadable,  // `why`: the file cannot be read
    NotJson,     // `why`: where the text stops being JSON
    NotASetup,   // `why`: what a settings backup lacks
    BadName,     // `why`: what is wrong with the name (CheckSetupName)
    NameTaken,   // a saved setup has the name already
    Failed,      // the store's problem: `why`
};

struct ImportResult {
    ImportOutcome outcome = ImportOutcome::Failed;
    Setup setup;  // named; with its id once imported
    std::string why;
    bool nameGiven = false;  // the name was the caller's, not the file's
};

// Reads the file and keeps it in the store as a saved setup named `name`, else
// the name the export carried, else the file's stem. A file with a value out of
// range is refused as a whole.
ImportResult ImportSetupFile(SetupStore& store, const std::string& file, const std::string& name);

}  // namespace komba
