// The port lookups on the system registry itself (wine's, under the tests).
// Each test writes its own keys, under ids no real bridge has, and removes them.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "link/discovery/RegistryLookup.h"
#include "link/discovery/WindowsRegistry_win32.h"

namespace komba {
namespace {

constexpr const char* kUsb = "SYSTEM\\CurrentControlSet\\Enum\\USB\\";

// Keys written for one test; deleted, with everything below them, at its end.
class ScratchKeys {
public:
    ~ScratchKeys() {
        for (const std::string& root : roots_) RegDeleteTreeA(HKEY_LOCAL_MACHINE, root.c_str());
    }
    void Root(const std::string& path) { roots_.push_back(path); }
    void Set(const std::string& path, const std::string& name, const std::string& value) {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_WRITE,
                                  nullptr, &key, nullptr),
                  ERROR_SUCCESS)
            << path;
        if (!name.empty()) {
            ASSERT_EQ(RegSetValueExA(key, name.c_str(), 0, REG_SZ,
                                     reinterpret_cast<const BYTE*>(value.c_str()),
                                     static_cast<DWORD>(value.size() + 1)),
                      ERROR_SUCCESS);
        }
        RegCloseKey(key);
    }

private:
    std::vector<std::string> roots_;
};

TEST(RegistryWin32, TheSystemVersionChoosesLookupA) {
    // Every NT system since 2000 reports major version 5 or 6 to a program
    // that declares no newer one.
    EXPECT_EQ(ChooseRegistryLookup(SystemVersion()), RegistryLookupKind::kA);
}

TEST(RegistryWin32, LookupAFindsCompositeThenSingleFunctionKey) {
    struct Case {
        const char* what;
        const char* composite;  // PortName under the composite key, null: no key
        const char* single;     // PortName under the single-function key, null: no key
        const char* serial;     // as the device reports it
        const char* keySerial;  // as it is written in the key names
        int port;
    };
    const std::vector<Case> cases = {
        {"composite", "COM12", nullptr, "AB12", "AB12", 12},
        {"single function", nullptr, "COM12", "AB12", "AB12", 12},
        {"composite first", "COM12", "COM7", "AB12", "AB12", 12},
        {"space in serial", "COM5", nullptr, "AB 12", "AB_12", 5},
        {"key without value", "", nullptr, "AB12", "AB12", -1},
        {"no key", nullptr, nullptr, "AB12", "AB12", -1},
        {"other serial", "COM12", "COM7", "XY99", "AB12", -1},
    };
    uint16_t product = 0x7A00;
    for (const Case& c : cases) {
        ++product;  // each case under ids of its own
        char device[40];
        std::snprintf(device, sizeof device, "Vid_fe01&Pid_%04x", product);
        ScratchKeys keys;
        if (c.composite != nullptr) {
            const std::string key = std::string(kUsb) + device + "&Mi_00";
            keys.Root(key);
            const bool withValue = *c.composite != '\0';
            keys.Set(key + "\\" + c.keySerial + "_00\\Device Parameters",
                     withValue ? "PortName" : "", c.composite);
        }
        if (c.single != nullptr) {
            const std::string key = std::string(kUsb) + device;
            keys.Root(key);
            keys.Set(key + "\\" + c.keySerial + "\\Device Parameters", "PortName", c.single);
        }
        WindowsRegistry registry;
        EXPECT_EQ(RegistryLookupA(registry, 0xFE01, product, c.serial), c.port) << c.what;
    }
}

TEST(RegistryWin32, LookupBWalksTheNumberedKeysUntilOneIsMissing) {
    const std::string base = "Enum\\SLABCR\\guid\\";
    const std::string wanted = "USB\\VID_FE02&PID_7B01&MI_00\\AB_12_00";
    struct Case {
        const char* what;
        std::vector<std::pair<int, std::string>> devices;  // key number, CRLowerDeviceID
        int port;
    };
    // A device id longer than the first read's buffer is read again at its size.
    const std::string longId = "USB\\VID_FE02&PID_7B02&MI_00\\" + std::string(300, 'Q') + "_00";
    const std::vector<Case> cases = {
        {"first key", {{0, wanted}}, 20},
        {"third key", {{0, "USB\\OTHER"}, {1, longId}, {2, wanted}}, 22},
        {"gap ends the walk", {{0, "USB\\OTHER"}, {2, wanted}}, -1},
        {"no match", {{0, "USB\\OTHER"}, {1, longId}}, -1},
    };
    for (const Case& c : cases) {
        ScratchKeys keys;
        keys.Root("Enum\\SLABCR");
        for (const auto& [number, id] : c.devices) {
            char name[8];
            std::snprintf(name, sizeof name, "%.4d", number);
            keys.Set(base + name, "CRLowerDeviceID", id);
            keys.Set(base + name, "Portname", "COM" + std::to_string(20 + number));
        }
        WindowsRegistry registry;
        // Lower case and a space in the serial, as lookup B upper-cases it.
        EXPECT_EQ(RegistryLookupB(registry, 0xFE02, 0x7B01, "ab 12"), c.port) << c.what;
    }
}

TEST(RegistryWin32, LongValuesReportTheSizeTheyNeed) {
    ScratchKeys keys;
    const std::string key = std::string(kUsb) + "Vid_fe03&Pid_7c01";
    keys.Root(key);
    keys.Set(key, "PortName", "COM123456789");
    WindowsRegistry registry;
    auto opened = registry.OpenLocalMachine(key + "\\");
    ASSERT_NE(opened, nullptr);
    std::string value = "old";
    size_t needed = 0;
    EXPECT_EQ(opened->QueryString("PortName", 5, value, needed), RegistryRead::kMoreData);
    EXPECT_EQ(needed, 13u);
    EXPECT_EQ(value, "old");
    EXPECT_EQ(opened->QueryString("PortName", needed, value, needed), RegistryRead::kOk);
    EXPECT_EQ(value, "COM123456789");
    EXPECT_EQ(opened->QueryString("Missing", 100, value, needed), RegistryRead::kFailed);
    EXPECT_EQ(registry.OpenLocalMachine(key + "\\Absent\\"), nullptr);
}

}  // namespace
}  // namespace komba
