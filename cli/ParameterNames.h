#pragma once
// The names a racer may give a parameter on the command line (--set KEY=...,
// --custom KEY=...), and the nearest ones when a name is not known.
#include <string>
#include <vector>

#include "settings/ParameterCatalogue.h"

namespace komba {

// The parameter `name` names: its number 1 to 14, its key ("ABS") or one of its
// panel labels ("Brake Strength"), in any case; spaces, dashes and underscores
// in a key or label are not looked at ("brake-strength", "throttle_punch",
// "Throttle Punch", "turbo slope"). nullptr when it names none.
const ParameterInfo* FindParameterByName(const std::string& name);

// Up to three parameters whose key or labels come closest to `name` (by edit
// distance, or containing it), nearest first; empty when none is close.
std::vector<const ParameterInfo*> NearestParameters(const std::string& name);

// "unknown parameter 'NAME' (a number 1 to 14, a key or a label); did you mean
// Brake Strength (ABS)?"
std::string UnknownParameterText(const std::string& name);

}  // namespace komba
