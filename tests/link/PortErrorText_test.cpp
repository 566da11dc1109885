// Every port error text as the user reads it on Linux, word for word: the texts are
// shared between the platforms and only the hints differ, so a change to the
// shared part must show up here (and in the Windows twin of this table).
#include <gtest/gtest.h>

#include <string>

#include "link/EscChannel.h"

namespace komba {
namespace {

TEST(PortErrorText, EveryKindReadsAsOnLinux) {
    struct Case {
        PortErrorKind kind;
        const char* expected;
    };
    const Case cases[] = {
        {PortErrorKind::None, ""},
        {PortErrorKind::NoPort,
         "No ESC port found: plug in the ESC's USB adapter (CP210x), or name the port with "
         "--port PATH (komba ports lists the adapters found)."},
        {PortErrorKind::NotFound,
         "The port /dev/komba-missing does not exist: check the cable and the port name "
         "(komba ports lists the adapters found)."},
        // An unknown owner: the usual group is named.
        {PortErrorKind::PermissionDenied,
         "Permission denied on /dev/komba-missing: your user may not use this serial port. "
         "Join the 'dialout' group (sudo usermod -aG dialout $USER, then log out and in "
         "again) or add a udev rule for the adapter."},
        {PortErrorKind::Busy,
         "The port /dev/komba-missing is in use by another program (a terminal program, "
         "ModemManager or brltty may hold it): close that program and try again."},
        {PortErrorKind::NotSerial, "/dev/komba-missing is not a serial port."},
        {PortErrorKind::Vanished,
         "The port /dev/komba-missing went away: the ESC's USB adapter was unplugged or "
         "failed."},
        {PortErrorKind::Io, "The port /dev/komba-missing failed: Input/output error."},
    };
    for (const Case& c : cases) {
        PortError e;
        e.kind = c.kind;
        e.path = "/dev/komba-missing";
        e.detail = "Input/output error";
        EXPECT_EQ(DescribePortError(e), c.expected) << static_cast<int>(c.kind);
    }
}

}  // namespace
}  // namespace komba
