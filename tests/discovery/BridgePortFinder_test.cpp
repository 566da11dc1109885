/*
 * Tests the finder that walks the USB bridge devices, reads each one's vendor id, product id and
 * serial number, and asks a port lookup where that device's port is. The rig hands a fake device
 * list and a fake lookup to the finder as owned pointers and keeps raw pointers to inspect them.
 * Discover writes the location only when a bridge yields a port, and the last such bridge wins. It
 * also rebuilds a text report with one line per readable bridge on each run. Bridges lists the
 * readable bridges with their ports, and the fakes check that every open bridge is closed before
 * the next is opened.
 */
#include "link/discovery/BridgePortFinder.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <tuple>

namespace komba {
namespace {

// Which step of reading a bridge the fake fails at; kNone lets every step succeed.
enum class FailAt { kNone, kOpen, kVendorId, kProductId, kSerial };

struct FakeBridge {
    uint16_t vendorId;
    uint16_t productId;
    std::string serial;
    FailAt failAt = FailAt::kNone;
    // A reported length shorter than the serial cuts it; a longer one tests that the finder caps
    // what it reads.
    int reportedLength = -1;  // the length byte the device reports; -1: the serial's length
};

class FakeDevices : public BridgeDevices {
public:
    explicit FakeDevices(std::vector<FakeBridge> bridges) : bridges_(std::move(bridges)) {}

    uint32_t Count() override { return static_cast<uint32_t>(bridges_.size()); }
    // Flags an open while another bridge is still open. An index out of range or an open failure
    // returns false without counting an open, so a failed open needs no close.
    bool Open(uint32_t index) override {
        EXPECT_EQ(open_, nullptr) << "a bridge was left open";
        if (index >= bridges_.size() || bridges_[index].failAt == FailAt::kOpen) return false;
        open_ = &bridges_[index];
        ++opens;
        return true;
    }
    bool VendorId(uint16_t& id) override {
        if (!open_ || open_->failAt == FailAt::kVendorId) return false;
        id = open_->vendorId;
        return true;
    }
    bool ProductId(uint16_t& id) override {
        if (!open_ || open_->failAt == FailAt::kProductId) return false;
        id = open_->productId;
        return true;
    }
    // Copies at most kSerialBufferSize bytes and appends no terminator; the length reported back
    // can exceed both the copied bytes and the buffer.
    bool SerialNumber(char* buffer, uint8_t& length) override {
        if (!open_ || open_->failAt == FailAt::kSerial) return false;
        // A device may fill the whole buffer, leaving no terminator.
        std::memcpy(buffer, open_->serial.data(),
                    std::min(open_->serial.size(), kSerialBufferSize));
        length = static_cast<uint8_t>(open_->reportedLength >= 0 ? open_->reportedLength
                                                                 : open_->serial.size());
        return true;
    }
    // A close with no bridge open is a failure; each close is counted to match against the opens.
    void Close() override {
        EXPECT_NE(open_, nullptr) << "closed without an open bridge";
        open_ = nullptr;
        ++closes;
    }

    int opens = 0;
    int closes = 0;

private:
    std::vector<FakeBridge> bridges_;
    FakeBridge* open_ = nullptr;
};

using Ids = std::tuple<uint16_t, uint16_t, std::string>;

// Records the ids of every lookup in call order, including lookups for bridges whose reads failed,
// so tests can see exactly what the finder asked for.
class FakeLookup : public PortLookup {
public:
    explicit FakeLookup(std::map<Ids, PortLocation> ports) : ports_(std::move(ports)) {}

    std::optional<PortLocation> Find(uint16_t vendorId, uint16_t productId,
                                     const std::string& serial) override {
        calls.emplace_back(vendorId, productId, serial);
        auto it = ports_.find(Ids(vendorId, productId, serial));
        if (it == ports_.end()) return std::nullopt;
        return it->second;
    }

    std::vector<Ids> calls;

private:
    std::map<Ids, PortLocation> ports_;
};

PortLocation Port(int number, const std::string& path = "") {
    PortLocation location;
    location.number = number;
    location.path = path;
    return location;
}

// The raw pointers are taken before ownership moves into the finder. They stay valid as long as
// the finder, which the rig itself holds.
struct Rig {
    Rig(std::vector<FakeBridge> bridges, std::map<Ids, PortLocation> ports) {
        auto ownedDevices = std::make_unique<FakeDevices>(std::move(bridges));
        auto ownedLookup = std::make_unique<FakeLookup>(std::move(ports));
        devices = ownedDevices.get();
        lookup = ownedLookup.get();
        finder =
            std::make_unique<BridgePortFinder>(std::move(ownedDevices), std::move(ownedLookup));
    }
    FakeDevices* devices;
    FakeLookup* lookup;
    std::unique_ptr<BridgePortFinder> finder;
};

TEST(BridgePortFinderTest, OneBridgeWithPortWritesReportAndReplacesLocation) {
    // The starting location, number 4 with path "old", is replaced as a whole by Port(12), so the
    // path is cleared too. VID and PID print as four uppercase hex digits, and the port line
    // follows the serial with no separator. One bridge is opened and closed once.
    Rig rig({{0x10C4, 0xEA60, "0001"}}, {{Ids(0x10C4, 0xEA60, "0001"), Port(12)}});
    PortLocation location = Port(4, "old");

    EXPECT_TRUE(rig.finder->Discover(location));

    EXPECT_EQ(location, Port(12));
    EXPECT_EQ(rig.finder->Report(),
              "Found Device: VID=10C4, PID=EA60           Serial Num=0001"
              "This device is on COM Port: 12\n");
    EXPECT_EQ(rig.devices->opens, 1);
    EXPECT_EQ(rig.devices->closes, 1);
}

TEST(BridgePortFinderTest, NoBridgesLeavesLocationAndEmptiesReport) {
    Rig rig({{0x10C4, 0xEA60, "A"}}, {{Ids(0x10C4, 0xEA60, "A"), Port(3)}});
    PortLocation location;
    ASSERT_TRUE(rig.finder->Discover(location));

    // A second finder with no bridges returns false, leaves the location as given, reports "" and
    // never calls the lookup, even though the first finder has just found a port.
    Rig empty({}, {});
    location = Port(7, "/dev/ttyUSB7");
    EXPECT_FALSE(empty.finder->Discover(location));
    EXPECT_EQ(location, Port(7, "/dev/ttyUSB7"));
    EXPECT_EQ(empty.finder->Report(), "");
    EXPECT_TRUE(empty.lookup->calls.empty());
}

// The bridge is read but the lookup has no entry for it: Discover returns false, leaves the
// location, and the report still lists the device with port -1.
TEST(BridgePortFinderTest, BridgeWithoutPortLeavesLocation) {
    Rig rig({{0x10C4, 0xEA61, "X 1"}}, {});
    PortLocation location = Port(5, "/dev/ttyUSB5");

    EXPECT_FALSE(rig.finder->Discover(location));

    EXPECT_EQ(location, Port(5, "/dev/ttyUSB5"));
    EXPECT_EQ(rig.finder->Report(),
              "Found Device: VID=10C4, PID=EA61           Serial Num=X 1"
              "This device is on COM Port: -1\n");
}

TEST(BridgePortFinderTest, LastBridgeThatYieldsPortWins) {
    // A and B both have ports, and B comes later, so the location ends at 9. C has no port and
    // does not undo that; the report keeps all three lines in device order.
    Rig rig({{0x10C4, 0xEA60, "A"}, {0x10C4, 0xEA60, "B"}, {0x10C4, 0xEA60, "C"}},
            {{Ids(0x10C4, 0xEA60, "A"), Port(3)}, {Ids(0x10C4, 0xEA60, "B"), Port(9)}});
    PortLocation location;

    EXPECT_TRUE(rig.finder->Discover(location));

    EXPECT_EQ(location, Port(9));
    EXPECT_EQ(rig.finder->Report(),
              "Found Device: VID=10C4, PID=EA60           Serial Num=A"
              "This device is on COM Port: 3\n"
              "Found Device: VID=10C4, PID=EA60           Serial Num=B"
              "This device is on COM Port: 9\n"
              "Found Device: VID=10C4, PID=EA60           Serial Num=C"
              "This device is on COM Port: -1\n");
}

// Two runs leave one device line, so the report is cleared at the start of each Discover. The
// return values are ignored here.
TEST(BridgePortFinderTest, ReportIsRebuiltOnEveryRun) {
    Rig rig({{0x0001, 0x0002, "S"}}, {});
    PortLocation location;
    rig.finder->Discover(location);
    rig.finder->Discover(location);
    EXPECT_EQ(rig.finder->Report(),
              "Found Device: VID=0001, PID=0002           Serial Num=S"
              "This device is on COM Port: -1\n");
}

// A bridge that fails to open or to give an id is looked up under the previous
// bridge's ids (zeros and empty before the first), and adds no device line.
struct StepFailure {
    // The case's name, printed as the test name by PrintTo.
    const char* name;
    FailAt failAt;
    bool failingIsFirst;
    // The ids the last lookup call must carry.
    Ids expectedLookup;
    // Whether the failing bridge's VID appears in the report.
    bool deviceLine;
    // How many closes the run must make; it must also equal the number of opens.
    int closes;
};

void PrintTo(const StepFailure& c, std::ostream* os) { *os << c.name; }

class StepFailureTest : public ::testing::TestWithParam<StepFailure> {};

TEST_P(StepFailureTest, KeepsPreviousIds) {
    const StepFailure& c = GetParam();
    FakeBridge good{0x10C4, 0xEA60, "GOOD"};
    // The failing bridge carries its own ids, so any of its values that reach the lookup or the
    // report show up.
    FakeBridge bad{0x1234, 0x5678, "BAD", c.failAt};
    std::vector<FakeBridge> bridges =
        c.failingIsFirst ? std::vector<FakeBridge>{bad} : std::vector<FakeBridge>{good, bad};
    Rig rig(bridges, {});
    PortLocation location;

    rig.finder->Discover(location);

    ASSERT_FALSE(rig.lookup->calls.empty());
    EXPECT_EQ(rig.lookup->calls.back(), c.expectedLookup);
    EXPECT_EQ(rig.finder->Report().find("VID=1234") != std::string::npos, c.deviceLine);
    EXPECT_EQ(rig.devices->closes, rig.devices->opens);
    EXPECT_EQ(rig.devices->closes, c.closes);
}

const Ids kGoodIds(0x10C4, 0xEA60, "GOOD");
const Ids kZeroIds(0, 0, "");

// Close counts by case. A failed open after the good bridge leaves 1, since only the good bridge
// was opened. An id failure after a successful open still closes, giving 2. A failed open first
// gives 0, and a failed product id first gives 1. In the serial case the failing bridge's own ids
// reach the lookup with an empty serial, and its line appears.
INSTANTIATE_TEST_SUITE_P(
    Steps, StepFailureTest,
    ::testing::Values(
        StepFailure{"OpenAfterGood", FailAt::kOpen, false, kGoodIds, false, 1},
        StepFailure{"VendorIdAfterGood", FailAt::kVendorId, false, kGoodIds, false, 2},
        StepFailure{"ProductIdAfterGood", FailAt::kProductId, false, kGoodIds, false, 2},
        StepFailure{"OpenFirst", FailAt::kOpen, true, kZeroIds, false, 0},
        StepFailure{"ProductIdFirst", FailAt::kProductId, true, kZeroIds, false, 1},
        // The serial number call reports only a length; a failed one is an empty serial.
        StepFailure{"SerialAfterGood", FailAt::kSerial, false, Ids(0x1234, 0x5678, ""), true, 2}),
    [](const ::testing::TestParamInfo<StepFailure>& info) { return info.param.name; });

// The first bridge reports length 3 for "ABCDEF", so only "ABC" is looked up. The second reports
// 200 for 80 characters, and the finder still passes no more than 63.
TEST(BridgePortFinderTest, SerialEndsAtReportedLengthAndNeverPastTheBuffer) {
    const std::string longSerial(80, 'Z');
    Rig rig({{1, 1, "ABCDEF", FailAt::kNone, 3}, {2, 2, longSerial, FailAt::kNone, 200}}, {});
    PortLocation location;

    rig.finder->Discover(location);

    ASSERT_EQ(rig.lookup->calls.size(), 2u);
    EXPECT_EQ(std::get<2>(rig.lookup->calls[0]), "ABC");
    EXPECT_EQ(std::get<2>(rig.lookup->calls[1]), std::string(63, 'Z'));
}

// Bridge B fails at its vendor id and is left out, so two entries remain. A is read but has no
// port, so hasPort is false. C has a port whose path comes back unchanged. Every opened bridge is
// closed again.
TEST(BridgePortFinderTest, BridgesListsEachReadableBridgeWithItsPort) {
    Rig rig(
        {{0x10C4, 0xEA60, "A"}, {0x10C4, 0xEA60, "B", FailAt::kVendorId}, {0x10C4, 0xEA70, "C"}},
        {{Ids(0x10C4, 0xEA70, "C"), Port(2, "/dev/ttyUSB2")}});

    std::vector<BridgeInfo> bridges = rig.finder->Bridges();

    ASSERT_EQ(bridges.size(), 2u);
    EXPECT_EQ(bridges[0].serial, "A");
    EXPECT_FALSE(bridges[0].hasPort);
    EXPECT_EQ(bridges[1].vendorId, 0x10C4);
    EXPECT_EQ(bridges[1].productId, 0xEA70);
    EXPECT_EQ(bridges[1].serial, "C");
    EXPECT_TRUE(bridges[1].hasPort);
    EXPECT_EQ(bridges[1].port, Port(2, "/dev/ttyUSB2"));
    EXPECT_EQ(rig.devices->closes, rig.devices->opens);
}

}  // namespace
}  // namespace komba
