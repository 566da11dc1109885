/*
 * Builds the user-facing text for a port error by switching on its kind and filling in the port's
 * path or the system's detail. The parts that differ by operating system (the command-line option,
 * the programs that may hold a port, the whole permission advice) come from the platform's hint
 * functions. Kind None yields an empty string.
 */
#include "link/EscChannel.h"
#include "link/PortErrorHints.h"

namespace komba {

std::string DescribePortError(const PortError& e) {
    const std::string& p = e.path;
    switch (e.kind) {
        case PortErrorKind::None:
            return "";
        case PortErrorKind::NoPort:
            return std::string("No ESC port found: plug in the ESC's USB adapter (CP210x), or name "
                               "the port with ") +
                   PortOptionHint() + " (komba ports lists the adapters found).";
        case PortErrorKind::NotFound:
            return "The port " + p + " does not exist: check the cable and the port name "
                   "(komba ports lists the adapters found).";
        // The platform file supplies this entire text; on POSIX it names the group that owns the
        // tty.
        case PortErrorKind::PermissionDenied:
            return PermissionDeniedText(e);
        case PortErrorKind::Busy:
            return "The port " + p + " is in use by another program (" + PortHoldersHint() +
                   "): close that program and try again.";
        case PortErrorKind::NotSerial:
            return p + " is not a serial port.";
        case PortErrorKind::Vanished:
            return "The port " + p + " went away: the ESC's USB adapter was unplugged or failed.";
        case PortErrorKind::Io:
            return "The port " + p + " failed: " + e.detail + ".";
    }
    // Reached only for a kind value outside the enumerators listed, such as one cast from an
    // integer.
    return "";
}

}  // namespace komba
