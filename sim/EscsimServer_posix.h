#pragma once
// The escsim program's body: serves an EscSimulator on a pseudo-terminal (or a
// given device) until SIGTERM/SIGINT or an exitOn fault.
#include "sim/EscProfile.h"
#include "sim/EscsimOptions.h"

namespace komba::sim {

// Returns the process exit code: 0 after a signal or an exitOn fault, 1 when the
// terminal fails, 2 when a file named on the command line cannot be used.
int RunEscsim(const EscsimOptions& options, const EscProfile& profile);

}  // namespace komba::sim
