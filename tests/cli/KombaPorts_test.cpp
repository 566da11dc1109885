// `komba ports` and port discovery over a sysfs tree laid out in a temp folder.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "tests/cli/KombaRun.h"
#include "tests/discovery/FakeSysfs.h"
#include "tests/support/EscsimProcess.h"

namespace komba {
namespace {

using test::KombaResult;
using test::RunKomba;

// Points komba's port discovery at the fake sysfs tree and a device folder. The folder need not
// exist when only the listed paths are checked.
std::map<std::string, std::string> Roots(const FakeSysfs& sys, const std::string& dev) {
    return {{"KOMBA_SYSFS_ROOT", sys.root().string()}, {"KOMBA_DEV_ROOT", dev}};
}

// Only the two cp210x bridges with VID 10C4 are listed. The FTDI adapter, the ACM device, the
// platform UART and the virtual console are all left out. ttyUSB2 comes before ttyUSB10 even
// though it sorts after it as text.
TEST(KombaPorts, ListsTheBridgesAndTheDiscoveryReport) {
    FakeSysfs sys;
    ASSERT_FALSE(sys.root().empty());
    sys.AddUsbSerial("ttyUSB10", "1-3", "cp210x", "10c4", "ea70", std::nullopt);
    sys.AddUsbSerial("ttyUSB2", "1-2", "cp210x", "10c4", "ea60", std::string("0001"));
    sys.AddUsbSerial("ttyUSB0", "1-4", "ftdi_sio", "0403", "6001", std::string("FT1"));
    sys.AddAcm("ttyACM0", "1-5");
    sys.AddPlatformUart("ttyS0");
    sys.AddVirtualConsole("tty1");

    KombaResult r = RunKomba({"ports"}, Roots(sys, "/devroot"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out,
              "VID 10C4  PID EA60  serial 0001                  /devroot/ttyUSB2\n"
              "VID 10C4  PID EA70  serial (none)                /devroot/ttyUSB10\n"
              "\n"
              "Discovery report:\n"
              "Found Device: VID=10C4, PID=EA60           Serial Num=0001"
              "This device is on COM Port: 2\n"
              "Found Device: VID=10C4, PID=EA70           Serial Num="
              "This device is on COM Port: 10\n");
    // A successful listing writes nothing to stderr.
    EXPECT_TRUE(r.err.empty()) << r.err;
}

// With no bridge, the report header still follows, with no device lines under it.
TEST(KombaPorts, NoBridge) {
    FakeSysfs sys;
    ASSERT_FALSE(sys.root().empty());
    sys.AddPlatformUart("ttyS0");
    KombaResult r = RunKomba({"ports"}, Roots(sys, "/devroot"));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, "No CP210x bridge found.\n\nDiscovery report:\n");
}

// The device folder's ttyUSB0 is a link to escsim's port, so `read` without --port reaches the
// simulated ESC through the discovered bridge.
TEST(KombaPorts, DiscoveredBridgeLeadsToTheEsc) {
    test::EscsimProcess esc(KOMBA_ESCSIM_PATH, {});
    ASSERT_TRUE(esc.ok());
    FakeSysfs sys;
    ASSERT_FALSE(sys.root().empty());
    sys.AddUsbSerial("ttyUSB0", "1-2", "cp210x", "10c4", "ea60", std::string("0001"));
    test::TempDir dev;
    std::filesystem::create_symlink(esc.path(), dev.File("ttyUSB0"));

    KombaResult r = RunKomba({"read"}, Roots(sys, dev.path()));
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("Firmware:     MOD1 (profile 1)"), std::string::npos) << r.out;
}

TEST(KombaPorts, NothingDiscoveredEndsWithAdvice) {
    FakeSysfs sys;
    ASSERT_FALSE(sys.root().empty());
    // An empty sysfs tree with a one-second timeout must end with status 2 and advice, in under
    // three seconds.
    KombaResult r = RunKomba({"--timeout", "1", "read"}, Roots(sys, "/devroot"));
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("No ESC port found"), std::string::npos) << r.err;
    EXPECT_LT(r.seconds, 3.0);
}

}  // namespace
}  // namespace komba
