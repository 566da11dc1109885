#pragma once
// `komba setups publish|follow|unfollow|feeds|fetch`: sharing setups through a
// feed that a static web host serves.
#include <cstdio>

#include "cli/Options.h"

namespace komba {

// True for the actions above.
bool IsFeedAction(const CliOptions& o);

// Runs one of them; the exit status (0 done, 1 failed with its message).
int RunFeedCommand(const CliOptions& o, std::FILE* out, std::FILE* err);

}  // namespace komba
