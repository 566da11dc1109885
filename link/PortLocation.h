#pragma once
// Where the ESC's port is. On Windows the port is known by its COM number; on
// POSIX systems by a device path. Discovery fills whichever the platform has; a
// failed discovery leaves the location as it was.
#include <string>

namespace komba {

struct PortLocation {
    int number = 0;    // COM port number where the platform has one, else the tty's index
    std::string path;  // device path to open; empty until discovery or the user gives one

    bool operator==(const PortLocation& o) const { return number == o.number && path == o.path; }
};

}  // namespace komba
