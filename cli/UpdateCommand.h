#pragma once
// `komba check-update team|firmware`: the update check of the online-update page.
#include <cstdio>
#include <string>

#include "cli/Options.h"

namespace komba {

// Runs the check against --url, or the description on --update-host /
// KOMBA_UPDATE_HOST; returns the exit status of Commands.h.
int RunUpdateCommand(const CliOptions& options, const std::string& assetFolder, std::FILE* err);

}  // namespace komba
