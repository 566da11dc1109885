#include "link/discovery/SysfsBridges.h"

#include <gtest/gtest.h>

#include "link/discovery/PortDiscovery.h"
#include "tests/discovery/FakeSysfs.h"

namespace komba {
namespace {

class SysfsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_FALSE(sysfs.root().empty());
        // Ttys that are not CP210x bridges, present in every tree.
        sysfs.AddUsbSerial("ttyUSB1", "1-4", "ftdi_sio", "0403", "6001", std::string("FT1"));
        sysfs.AddAcm("ttyACM0", "1-3");
        sysfs.AddPlatformUart("ttyS0");
        sysfs.AddVirtualConsole("tty0");
    }

    std::unique_ptr<PortFinder> Finder() { return MakePlatformPortFinder(sysfs.root(), "/dev"); }

    PortLocation Port(int number, const std::string& path) {
        PortLocation location;
        location.number = number;
        location.path = path;
        return location;
    }

    FakeSysfs sysfs;
};

TEST_F(SysfsTest, NoBridgeAmongOtherTtys) {
    PortLocation location = Port(3, "/dev/ttyUSB3");
    auto finder = Finder();

    EXPECT_FALSE(finder->Discover(location));

    EXPECT_EQ(location, Port(3, "/dev/ttyUSB3"));
    EXPECT_EQ(finder->Report(), "");
    EXPECT_TRUE(finder->Bridges().empty());
}

TEST_F(SysfsTest, MissingTreeFindsNothing) {
    PortLocation location = Port(1, "/dev/ttyUSB1");
    auto finder = MakePlatformPortFinder((sysfs.root() / "absent").string(), "/dev");
    EXPECT_FALSE(finder->Discover(location));
    EXPECT_EQ(location, Port(1, "/dev/ttyUSB1"));
}

TEST_F(SysfsTest, OneBridgeMapsToItsTty) {
    sysfs.AddUsbSerial("ttyUSB0", "1-2", "cp210x", "10c4", "ea60", std::string("0001"));
    PortLocation location;
    auto finder = Finder();

    EXPECT_TRUE(finder->Discover(location));

    EXPECT_EQ(location, Port(0, "/dev/ttyUSB0"));
    EXPECT_EQ(finder->Report(),
              "Found Device: VID=10C4, PID=EA60           Serial Num=0001"
              "This device is on COM Port: 0\n");
    std::vector<BridgeInfo> bridges = finder->Bridges();
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0].vendorId, 0x10C4);
    EXPECT_EQ(bridges[0].productId, 0xEA60);
    EXPECT_EQ(bridges[0].serial, "0001");
    EXPECT_TRUE(bridges[0].hasPort);
    EXPECT_EQ(bridges[0].port, Port(0, "/dev/ttyUSB0"));
}

TEST_F(SysfsTest, TwoBridgesInNaturalOrderAndLastWins) {
    sysfs.AddUsbSerial("ttyUSB10", "1-5", "cp210x", "10c4", "ea60", std::string("B"));
    sysfs.AddUsbSerial("ttyUSB2", "1-2", "cp210x", "10c4", "ea70", std::string("A"));
    PortLocation location;
    auto finder = Finder();

    EXPECT_TRUE(finder->Discover(location));

    EXPECT_EQ(location, Port(10, "/dev/ttyUSB10"));
    EXPECT_EQ(finder->Report(),
              "Found Device: VID=10C4, PID=EA70           Serial Num=A"
              "This device is on COM Port: 2\n"
              "Found Device: VID=10C4, PID=EA60           Serial Num=B"
              "This device is on COM Port: 10\n");
    std::vector<BridgeInfo> bridges = finder->Bridges();
    ASSERT_EQ(bridges.size(), 2u);
    EXPECT_EQ(bridges[0].port.path, "/dev/ttyUSB2");
    EXPECT_EQ(bridges[1].port.path, "/dev/ttyUSB10");
}

TEST_F(SysfsTest, BridgesSharingSerialEachKeepTheirTty) {
    sysfs.AddUsbSerial("ttyUSB0", "1-1", "cp210x", "10c4", "ea60", std::string("0001"));
    sysfs.AddUsbSerial("ttyUSB3", "1-2", "cp210x", "10c4", "ea60", std::string("0001"));
    auto finder = Finder();

    std::vector<BridgeInfo> bridges = finder->Bridges();

    ASSERT_EQ(bridges.size(), 2u);
    EXPECT_EQ(bridges[0].port, Port(0, "/dev/ttyUSB0"));
    EXPECT_EQ(bridges[1].port, Port(3, "/dev/ttyUSB3"));
    PortLocation location;
    EXPECT_TRUE(finder->Discover(location));
    EXPECT_EQ(location, Port(3, "/dev/ttyUSB3"));
}

TEST_F(SysfsTest, BridgeWithoutSerialFileHasEmptySerial) {
    sysfs.AddUsbSerial("ttyUSB4", "1-2", "cp210x", "10c4", "ea60", std::nullopt);
    auto finder = Finder();
    std::vector<BridgeInfo> bridges = finder->Bridges();
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0].serial, "");
    EXPECT_EQ(bridges[0].port, Port(4, "/dev/ttyUSB4"));
}

TEST_F(SysfsTest, LongSerialIsCutAndStillFound) {
    sysfs.AddUsbSerial("ttyUSB0", "1-2", "cp210x", "10c4", "ea60", std::string(80, 'S'));
    auto finder = Finder();
    std::vector<BridgeInfo> bridges = finder->Bridges();
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0].serial, std::string(63, 'S'));
    EXPECT_TRUE(bridges[0].hasPort);
}

TEST_F(SysfsTest, BridgeWithUnreadableIdsYieldsNoPort) {
    sysfs.AddUsbSerial("ttyUSB0", "1-2", "cp210x", "10c4", "ea60", std::string("0001"));
    sysfs.Remove("devices/pci0000:00/0000:00:14.0/usb1/1-2/idProduct");
    PortLocation location = Port(7, "/dev/ttyUSB7");
    auto finder = Finder();

    EXPECT_FALSE(finder->Discover(location));

    EXPECT_EQ(location, Port(7, "/dev/ttyUSB7"));
    EXPECT_EQ(finder->Report(), "This device is on COM Port: -1\n");
    EXPECT_TRUE(finder->Bridges().empty());
}

struct IdText {
    const char* text;
    bool ok;
    uint16_t id;
};

void PrintTo(const IdText& c, std::ostream* os) { *os << '"' << c.text << '"'; }

class SysfsIdTest : public ::testing::TestWithParam<IdText> {};

TEST_P(SysfsIdTest, ReadsFourHexDigits) {
    FakeSysfs sysfs;
    sysfs.AddUsbSerial("ttyUSB0", "1-2", "cp210x", GetParam().text, "ea60", std::nullopt);
    uint16_t vendor = 0;
    uint16_t product = 0;
    EXPECT_EQ(ReadSysfsIds(sysfs.UsbDevice("1-2"), vendor, product), GetParam().ok);
    if (GetParam().ok) {
        EXPECT_EQ(vendor, GetParam().id);
        EXPECT_EQ(product, 0xEA60);
    }
}

INSTANTIATE_TEST_SUITE_P(Texts, SysfsIdTest,
                         ::testing::Values(IdText{"10c4", true, 0x10C4},
                                           IdText{"10C4", true, 0x10C4}, IdText{"0", true, 0},
                                           IdText{"ffff", true, 0xFFFF}, IdText{"", false, 0},
                                           IdText{"10c4a", false, 0}, IdText{"xy12", false, 0},
                                           IdText{" 10c", false, 0}));

TEST(SysfsScanTest, DeviceDirectoryIsUsbDeviceOfThePort) {
    FakeSysfs sysfs;
    sysfs.AddUsbSerial("ttyUSB0", "1-2", "cp210x", "10c4", "ea60", std::nullopt);
    std::vector<SysfsBridge> bridges = ScanSysfsBridges(sysfs.root().string());
    ASSERT_EQ(bridges.size(), 1u);
    EXPECT_EQ(bridges[0].tty, "ttyUSB0");
    EXPECT_EQ(std::filesystem::canonical(bridges[0].usbDevice),
              std::filesystem::canonical(sysfs.UsbDevice("1-2")));
}

}  // namespace
}  // namespace komba
