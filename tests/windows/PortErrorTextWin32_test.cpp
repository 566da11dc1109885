// Every port error text as the user reads it on Windows, word for word: the texts are
// shared between the platforms and only the hints differ, so a change to the
// shared part must show up here (and in the Linux twin of this table).
#include <gtest/gtest.h>

#include <string>

#include "link/EscChannel.h"

namespace komba {
namespace {

TEST(PortErrorText, EveryKindReadsAsOnWindows) {
    struct Case {
        PortErrorKind kind;
        const char* expected;
    };
    const Case cases[] = {
        {PortErrorKind::None, ""},
        {PortErrorKind::NoPort,
         "No ESC port found: plug in the ESC's USB adapter (CP210x), or name the port with "
         "--port COMn (komba ports lists the adapters found)."},
        {PortErrorKind::NotFound,
         "The port COM77 does not exist: check the cable and the port name "
         "(komba ports lists the adapters found)."},
        {PortErrorKind::PermissionDenied, "Access to COM77 was refused: Input/output error."},
        {PortErrorKind::Busy,
         "The port COM77 is in use by another program (a terminal program or another "
         "configuration tool): close that program and try again."},
        {PortErrorKind::NotSerial, "COM77 is not a serial port."},
        {PortErrorKind::Vanished,
         "The port COM77 went away: the ESC's USB adapter was unplugged or "
         "failed."},
        {PortErrorKind::Io, "The port COM77 failed: Input/output error."},
    };
    for (const Case& c : cases) {
        PortError e;
        e.kind = c.kind;
        e.path = "COM77";
        e.detail = "Input/output error";
        EXPECT_EQ(DescribePortError(e), c.expected) << static_cast<int>(c.kind);
    }
}

}  // namespace
}  // namespace komba
