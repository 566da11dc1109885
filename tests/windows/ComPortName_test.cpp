// How port names become device paths, and how bridges are named by their
// device instance ids.
#include <gtest/gtest.h>

#include "link/discovery/ComPortName_win32.h"
#include "link/discovery/SetupApiBridges_win32.h"

namespace komba {
namespace {

TEST(ComDevicePath, EveryPortGoesThroughTheDeviceNamespace) {
    struct Case {
        PortLocation port;
        std::string path;
    };
    const std::vector<Case> cases = {
        {{3, ""}, "\\\\.\\COM3"},
        {{12, ""}, "\\\\.\\COM12"},  // two digits: only reachable through the prefix
        {{0, ""}, ""},               // nothing discovered, nothing given
        {{0, "COM12"}, "\\\\.\\COM12"},
        {{0, "com7"}, "\\\\.\\COM7"},
        {{0, "COM007"}, "\\\\.\\COM7"},
        {{5, "COM12"}, "\\\\.\\COM12"},  // the user's name wins over the number
        {{0, "\\\\.\\COM4"}, "\\\\.\\COM4"},
        {{0, "CNCA0"}, "\\\\.\\CNCA0"},
        {{0, "COM0"}, "\\\\.\\COM0"},  // not a COM number: kept as a device name
        {{0, "COM99999"}, "\\\\.\\COM99999"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ComDevicePath(c.port), c.path) << c.port.number << " " << c.port.path;
    }
    EXPECT_EQ(ComPortName(12), "COM12");
}

TEST(DeviceInstanceId, GivesIdsAndSerialNumber) {
    struct Case {
        std::string id;
        bool ok;
        uint16_t vendor;
        uint16_t product;
        std::string serial;
    };
    const std::vector<Case> cases = {
        {"USB\\VID_10C4&PID_EA60\\0001", true, 0x10C4, 0xEA60, "0001"},
        {"usb\\vid_10c4&pid_ea60\\ab_12", true, 0x10C4, 0xEA60, "ab_12"},
        // An interface of a composite bridge carries the serial number with its suffix.
        {"USB\\VID_10C4&PID_EA70&MI_00\\AB12_00", true, 0x10C4, 0xEA70, "AB12"},
        {"USB\\VID_10C4&PID_EA60\\", false, 0, 0, ""},
        {"FTDIBUS\\VID_0403+PID_6001\\0000", false, 0, 0, ""},
        {"USB\\VID_10G4&PID_EA60\\0001", false, 0, 0, ""},
        {"USB\\VID_10C4\\0001", false, 0, 0, ""},
    };
    for (const Case& c : cases) {
        InstanceIds ids;
        ASSERT_EQ(ParseDeviceInstanceId(c.id, ids), c.ok) << c.id;
        if (!c.ok) continue;
        EXPECT_EQ(ids.vendorId, c.vendor) << c.id;
        EXPECT_EQ(ids.productId, c.product) << c.id;
        EXPECT_EQ(ids.serial, c.serial) << c.id;
    }
}

}  // namespace
}  // namespace komba
