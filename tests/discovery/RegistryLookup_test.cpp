#include "link/discovery/RegistryLookup.h"

#include <gtest/gtest.h>

#include "link/discovery/MemoryRegistry.h"

namespace komba {
namespace {

const std::string kUsb = "SYSTEM\\CurrentControlSet\\Enum\\USB\\";

struct Value {
    std::string key;
    std::string name;
    std::string data;
};

struct LookupACase {
    const char* name;
    std::vector<Value> registry;
    std::string serial;
    int port;
    std::string lastKeyTried;
};

void PrintTo(const LookupACase& c, std::ostream* os) { *os << c.name; }

class LookupATest : public ::testing::TestWithParam<LookupACase> {};

TEST_P(LookupATest, FindsPortName) {
    const LookupACase& c = GetParam();
    MemoryRegistry registry;
    for (const Value& v : c.registry) registry.SetString(v.key, v.name, v.data);

    EXPECT_EQ(RegistryLookupA(registry, 0x10C4, 0xEA60, c.serial), c.port);

    ASSERT_FALSE(registry.OpenAttempts().empty());
    EXPECT_EQ(registry.OpenAttempts().back(), c.lastKeyTried);
    EXPECT_EQ(registry.OpenKeys(), 0);
}

const std::string kComposite = kUsb + "Vid_10c4&Pid_ea60&Mi_00\\";
const std::string kSingle = kUsb + "Vid_10c4&Pid_ea60\\";

INSTANTIATE_TEST_SUITE_P(
    Keys, LookupATest,
    ::testing::Values(
        LookupACase{
            "CompositeKey",
            {{kUsb + "VID_10C4&PID_EA60&MI_00\\0001_00\\Device Parameters", "PortName", "COM12"}},
            "0001",
            12,
            kComposite + "0001_00\\Device Parameters\\"},
        LookupACase{"SingleFunctionKeyAfterComposite",
                    {{kUsb + "VID_10C4&PID_EA60\\0001\\Device Parameters", "PortName", "COM3"}},
                    "0001",
                    3,
                    kSingle + "0001\\Device Parameters\\"},
        LookupACase{
            "CompositeKeyTakesPrecedence",
            {{kUsb + "VID_10C4&PID_EA60&MI_00\\0001_00\\Device Parameters", "PortName", "COM4"},
             {kUsb + "VID_10C4&PID_EA60\\0001\\Device Parameters", "PortName", "COM5"}},
            "0001",
            4,
            kComposite + "0001_00\\Device Parameters\\"},
        LookupACase{"SpaceBecomesUnderscore",
                    {{kUsb + "VID_10C4&PID_EA60\\AB_12\\Device Parameters", "PortName", "COM8"}},
                    "AB 12",
                    8,
                    kSingle + "AB_12\\Device Parameters\\"},
        LookupACase{"CaseIsKept",
                    {{kUsb + "VID_10C4&PID_EA60\\AB_12\\Device Parameters", "PortName", "COM8"}},
                    "ab 12",
                    8,
                    kSingle + "ab_12\\Device Parameters\\"},
        LookupACase{"NoDeviceKey",
                    {{kUsb + "VID_10C4&PID_EA60\\OTHER", "x", "y"}},
                    "0001",
                    -1,
                    kSingle + "0001\\Device Parameters\\"},
        LookupACase{"NoPortNameValue",
                    {{kUsb + "VID_10C4&PID_EA60\\0001\\Device Parameters", "Other", "COM3"}},
                    "0001",
                    -1,
                    kSingle + "0001\\Device Parameters\\"},
        LookupACase{"PortNameLongerThanBuffer",
                    {{kUsb + "VID_10C4&PID_EA60\\0001\\Device Parameters", "PortName",
                      "COM1" + std::string(96, '0')}},
                    "0001",
                    -1,
                    kSingle + "0001\\Device Parameters\\"},
        LookupACase{"NoUsbEnumeration",
                    {{"SYSTEM\\CurrentControlSet\\Services", "x", "y"}},
                    "0001",
                    -1,
                    "SYSTEM\\CurrentControlSet\\Enum\\USB\\"},
        LookupACase{"NoControlSet", {}, "0001", -1, "SYSTEM\\CurrentControlSet\\"}),
    [](const ::testing::TestParamInfo<LookupACase>& info) { return info.param.name; });

TEST(LookupATest, ReadsValueNamedPortName) {
    MemoryRegistry registry;
    registry.SetString(kUsb + "VID_10C4&PID_EA60\\0001\\Device Parameters", "PortName", "COM6");
    ASSERT_EQ(RegistryLookupA(registry, 0x10C4, 0xEA60, "0001"), 6);
    ASSERT_EQ(registry.Queries().size(), 1u);
    EXPECT_EQ(registry.Queries()[0].name, "PortName");
    EXPECT_EQ(registry.Queries()[0].bufferSize, 100u);
}

std::string Branch(int n) {
    char path[32];
    std::snprintf(path, sizeof(path), "Enum\\SLABCR\\guid\\%04d", n);
    return path;
}

void AddBranchKey(MemoryRegistry& registry, int n, const std::string& deviceId,
                  const std::string& port) {
    registry.SetString(Branch(n), "CRLowerDeviceID", deviceId);
    if (!port.empty()) registry.SetString(Branch(n), "Portname", port);
}

TEST(LookupBTest, MatchesUpperCasedDeviceIdAndReadsPortname) {
    MemoryRegistry registry;
    AddBranchKey(registry, 0, "USB\\VID_10C4&PID_EA60&MI_00\\OTHER_00", "COM2");
    AddBranchKey(registry, 1, "USB\\VID_10C4&PID_EA60&MI_00\\AB_12_00", "COM7");

    EXPECT_EQ(RegistryLookupB(registry, 0x10C4, 0xEA60, "ab 12"), 7);
    EXPECT_EQ(RegistryLookupB(registry, 0x10C4, 0xEA60, "AB 12"), 7);
    EXPECT_EQ(registry.Queries().back().name, "Portname");
    EXPECT_EQ(registry.OpenKeys(), 0);
}

TEST(LookupBTest, DeviceIdComparesExactly) {
    MemoryRegistry registry;
    AddBranchKey(registry, 0, "USB\\VID_10C4&PID_EA60&MI_00\\ab_12_00", "COM7");
    AddBranchKey(registry, 1, "USB\\VID_10c4&PID_EA60&MI_00\\AB_12_00", "COM8");
    AddBranchKey(registry, 2, "USB\\VID_10C4&PID_EA60&MI_00\\AB_12", "COM9");

    EXPECT_EQ(RegistryLookupB(registry, 0x10C4, 0xEA60, "ab 12"), -1);
}

TEST(LookupBTest, StopsAtFirstMissingKey) {
    MemoryRegistry registry;
    AddBranchKey(registry, 0, "USB\\VID_10C4&PID_EA60&MI_00\\OTHER_00", "COM2");
    AddBranchKey(registry, 2, "USB\\VID_10C4&PID_EA60&MI_00\\0001_00", "COM5");

    EXPECT_EQ(RegistryLookupB(registry, 0x10C4, 0xEA60, "0001"), -1);
    EXPECT_EQ(registry.OpenAttempts(), (std::vector<std::string>{Branch(0), Branch(1)}));
    EXPECT_EQ(registry.OpenKeys(), 0);
}

TEST(LookupBTest, ReadsLongDeviceIdAgainAtReportedSize) {
    const std::string serial(40, 'Q');
    const std::string id = "USB\\VID_10C4&PID_EA60&MI_00\\" + serial + "_00";
    MemoryRegistry registry;
    AddBranchKey(registry, 0, id, "COM11");

    EXPECT_EQ(RegistryLookupB(registry, 0x10C4, 0xEA60, serial), 11);

    const auto& queries = registry.Queries();
    ASSERT_GE(queries.size(), 2u);
    EXPECT_EQ(queries[0].name, "CRLowerDeviceID");
    EXPECT_LT(queries[0].bufferSize, id.size() + 1);
    EXPECT_EQ(queries[1].name, "CRLowerDeviceID");
    EXPECT_EQ(queries[1].bufferSize, id.size() + 1);
}

TEST(LookupBTest, KeyWithoutDeviceIdIsSkipped) {
    MemoryRegistry registry;
    registry.SetString(Branch(0), "Portname", "COM2");
    AddBranchKey(registry, 1, "USB\\VID_0001&PID_0002&MI_00\\S_00", "COM3");
    EXPECT_EQ(RegistryLookupB(registry, 0x0001, 0x0002, "s"), 3);
}

struct VersionCase {
    uint32_t version;
    RegistryLookupKind kind;
};

void PrintTo(const VersionCase& c, std::ostream* os) { *os << std::hex << c.version; }

class VersionChoiceTest : public ::testing::TestWithParam<VersionCase> {};

TEST_P(VersionChoiceTest, ChoosesLookupBySystemVersion) {
    EXPECT_EQ(ChooseRegistryLookup(GetParam().version), GetParam().kind)
        << std::hex << GetParam().version;
}

INSTANTIATE_TEST_SUITE_P(
    Versions, VersionChoiceTest,
    ::testing::Values(VersionCase{0x08930005, RegistryLookupKind::kA},     // NT 5.0
                      VersionCase{0x0A280105, RegistryLookupKind::kA},     // NT 5.1
                      VersionCase{0x17710006, RegistryLookupKind::kA},     // NT 6.0
                      VersionCase{0x23F00206, RegistryLookupKind::kA},     // NT 6.2
                      VersionCase{0x05650004, RegistryLookupKind::kNone},  // NT 4.0
                      VersionCase{0x0000000A, RegistryLookupKind::kNone},  // NT 10.0
                      VersionCase{0xC0000004, RegistryLookupKind::kB},     // consumer 4.0
                      VersionCase{0xC0005A04, RegistryLookupKind::kB},     // consumer 4.90
                      VersionCase{0x80000003, RegistryLookupKind::kNone},  // consumer 3.x
                      VersionCase{0x80000005, RegistryLookupKind::kNone},
                      VersionCase{0x00000000, RegistryLookupKind::kNone}));

TEST(RegistryPortLookupTest, UsesChosenLookupAndNoneOnOtherVersions) {
    MemoryRegistry registry;
    registry.SetString(kUsb + "VID_10C4&PID_EA60\\0001\\Device Parameters", "PortName", "COM12");
    AddBranchKey(registry, 0, "USB\\VID_10C4&PID_EA60&MI_00\\0001_00", "COM4");

    std::optional<PortLocation> a =
        RegistryPortLookup(registry, 0x0A280105).Find(0x10C4, 0xEA60, "0001");
    ASSERT_TRUE(a);
    EXPECT_EQ(a->number, 12);
    EXPECT_EQ(a->path, "");

    std::optional<PortLocation> b =
        RegistryPortLookup(registry, 0xC0000004).Find(0x10C4, 0xEA60, "0001");
    ASSERT_TRUE(b);
    EXPECT_EQ(b->number, 4);

    size_t attempts = registry.OpenAttempts().size();
    EXPECT_FALSE(RegistryPortLookup(registry, 0x0000000A).Find(0x10C4, 0xEA60, "0001"));
    EXPECT_EQ(registry.OpenAttempts().size(), attempts);
}

}  // namespace
}  // namespace komba
