#pragma once
// The parts of a port error's text that depend on the operating system. The rest of
// each text is the same everywhere and lives once, in PortErrorText.cpp; each
// platform file (PortErrorHints_posix.cpp / _win32.cpp) supplies only these.
#include <string>

#include "link/EscChannel.h"

namespace komba {

// How the user names a port on the command line: "--port PATH" or "--port COMn".
const char* PortOptionHint();
// The programs that usually hold a port, for the "in use" text.
const char* PortHoldersHint();
// What to do when the system refuses the port: on Linux, the group to join.
std::string PermissionDeniedText(const PortError& error);

}  // namespace komba
