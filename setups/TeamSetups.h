#pragma once
// A stored team setting seen as a setup: its items mapped onto the ESC's
// parameters, so the team page and `komba team` show, compare and apply it
// like the user's own setups.
#include "setups/Setup.h"
#include "teamsettings/TeamSettingList.h"

namespace komba {

// The parameter a team item column stands for (item1..item15), 0 for none
// (item6 is always 0 and stands for nothing).
int ParameterOfTeamItem(int item);

// The team setting as a setup named "<driver> <class> <date>", kind Saved, id
// 0; the option counts are those of `esc` (a team setting carries none).
Setup SetupOfTeamSetup(const TeamSetup& team, const EscSettings& esc);

// Read Setting of a team setup: the values of items 1 to 10 become unsent
// changes with their changed marks; an option outside the ESC's count is
// left alone and listed as skipped.
ApplyReport ApplyTeamSetup(const TeamSetup& team, EscSettings& s);

}  // namespace komba
