#pragma once
// Profile files: "key = value" lines, '#' comments, blank lines. Texts may be
// quoted ("..." with \", \\ and \xHH escapes); numbers are decimal or 0x hex.
#include <string>

#include "sim/EscProfile.h"

namespace komba::sim {

// Merges the keys found in `text` onto `out`. On an error `out` is left as it
// was and `error` names the line.
bool ParseProfile(const std::string& text, EscProfile& out, std::string& error);
bool LoadProfile(const std::string& path, EscProfile& out, std::string& error);
// Every key, so that parsing the result onto any profile gives `p` back.
std::string FormatProfile(const EscProfile& p);

// "ready", "waiting", "busy" and "none", "LED", "LCD", in any letter case.
bool ParseState(const std::string& text, EscState& out);
bool ParseCard(const std::string& text, CardKind& out);

}  // namespace komba::sim
