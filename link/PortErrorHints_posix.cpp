#include <grp.h>
#include <sys/stat.h>

#include <cstring>

#include "link/PortErrorHints.h"

namespace komba {

namespace {

// The group that owns the tty, which the user has to join; "dialout" when the
// owner is unknown or root (the usual udev default).
std::string GroupOf(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return "dialout";
    const group* g = ::getgrgid(st.st_gid);
    if (g == nullptr || g->gr_name == nullptr || std::strcmp(g->gr_name, "root") == 0) {
        return "dialout";
    }
    return g->gr_name;
}

}  // namespace

const char* PortOptionHint() { return "--port PATH"; }

const char* PortHoldersHint() { return "a terminal program, ModemManager or brltty may hold it"; }

std::string PermissionDeniedText(const PortError& e) {
    const std::string group = GroupOf(e.path);
    return "Permission denied on " + e.path + ": your user may not use this serial port. Join "
           "the '" + group + "' group (sudo usermod -aG " + group +
           " $USER, then log out and in again) or add a udev rule for the adapter.";
}

}  // namespace komba
