#pragma once
// The settings record as `read --json` writes it: what a backup and an
// exported setup hold, read back by `send --from` and by an import.
#include "settings/EscSettings.h"
#include "settings/Json.h"

namespace komba {

JsonValue SettingsToJson(const EscSettings& s);

}  // namespace komba
