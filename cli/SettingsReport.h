#pragma once
// The settings record as the command-line tool prints it (table or JSON), and
// the edits `send` applies to it.
#include <string>

#include "cli/Options.h"
#include "settings/EscSettings.h"
#include "setups/Json.h"

namespace komba {

JsonValue SettingsToJson(const EscSettings& s);
std::string IdentificationText(const EscSettings& s);
std::string ParametersTable(const EscSettings& s);

// A backup written by `read --json`, applied to the edited values. Refused (false,
// nothing changed) when the file's option counts do not match this ESC's.
bool ApplyBackup(EscSettings& s, const JsonValue& backup, std::string& error);

// --defaults, then --set, --custom and --rotation; false (record unchanged) on the
// first edit this ESC cannot take.
bool ApplyEdits(EscSettings& s, const CliOptions& o, std::string& error);

}  // namespace komba
