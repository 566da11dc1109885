#include "link/PortErrorHints.h"

namespace komba {

const char* PortOptionHint() { return "--port COMn"; }

const char* PortHoldersHint() { return "a terminal program or another configuration tool"; }

// Windows has no group to join; the system's own text is the best advice.
std::string PermissionDeniedText(const PortError& e) {
    return "Access to " + e.path + " was refused: " + e.detail + ".";
}

}  // namespace komba
