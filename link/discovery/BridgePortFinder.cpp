#include "link/discovery/BridgePortFinder.h"

#include <cstdio>
#include <cstring>

namespace komba {

namespace {

// Closes the open bridge on every path out of a loop step.
class OpenBridge {
public:
    OpenBridge(BridgeDevices& devices, uint32_t index)
        : devices_(devices), open_(devices.Open(index)) {}
    ~OpenBridge() {
        if (open_) devices_.Close();
    }
    OpenBridge(const OpenBridge&) = delete;
    OpenBridge& operator=(const OpenBridge&) = delete;
    bool ok() const { return open_; }

private:
    BridgeDevices& devices_;
    bool open_;
};

struct BridgeIds {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;
};

// The device reports the length; never read past the 63 characters the buffer holds.
std::string ReadSerial(BridgeDevices& devices) {
    char buffer[BridgeDevices::kSerialBufferSize] = {};
    uint8_t length = 0;
    // Only the length counts, as with the library's call: a failed read is an empty serial.
    if (!devices.SerialNumber(buffer, length)) length = 0;
    size_t limit = length < sizeof(buffer) - 1 ? length : sizeof(buffer) - 1;
    return std::string(buffer, strnlen(buffer, limit));
}

// All three or none: a bridge that fails half-way must not mix its ids with another's.
bool ReadIds(BridgeDevices& devices, BridgeIds& ids) {
    BridgeIds read;
    if (!devices.VendorId(read.vendorId) || !devices.ProductId(read.productId)) return false;
    read.serial = ReadSerial(devices);
    ids = std::move(read);
    return true;
}

std::string DeviceLine(const BridgeIds& ids) {
    char head[64];
    std::snprintf(head, sizeof(head), "Found Device: VID=%04X, PID=%04X", ids.vendorId,
                  ids.productId);
    return std::string(head) + "           Serial Num=" + ids.serial;
}

std::string PortLine(int port) {
    char line[64];
    std::snprintf(line, sizeof(line), "This device is on COM Port: %d\n", port);
    return line;
}

}  // namespace

BridgePortFinder::BridgePortFinder(std::unique_ptr<BridgeDevices> devices,
                                   std::unique_ptr<PortLookup> lookup)
    : devices_(std::move(devices)), lookup_(std::move(lookup)) {}

BridgePortFinder::~BridgePortFinder() { lookup_.reset(); }

bool BridgePortFinder::Discover(PortLocation& location) {
    report_.clear();
    bool found = false;
    // A bridge that cannot be read is looked up under the previous bridge's ids.
    BridgeIds ids;
    const uint32_t count = devices_->Count();
    for (uint32_t i = 0; i < count; ++i) {
        OpenBridge bridge(*devices_, i);
        if (bridge.ok() && ReadIds(*devices_, ids)) report_ += DeviceLine(ids);
        std::optional<PortLocation> port = lookup_->Find(ids.vendorId, ids.productId, ids.serial);
        report_ += PortLine(port ? port->number : -1);
        if (port) {
            location = *port;
            found = true;
        }
    }
    return found;
}

std::vector<BridgeInfo> BridgePortFinder::Bridges() {
    std::vector<BridgeInfo> bridges;
    const uint32_t count = devices_->Count();
    for (uint32_t i = 0; i < count; ++i) {
        OpenBridge bridge(*devices_, i);
        BridgeIds ids;
        if (!bridge.ok() || !ReadIds(*devices_, ids)) continue;
        BridgeInfo info;
        info.vendorId = ids.vendorId;
        info.productId = ids.productId;
        info.serial = ids.serial;
        if (std::optional<PortLocation> port =
                lookup_->Find(ids.vendorId, ids.productId, ids.serial)) {
            info.port = *port;
            info.hasPort = true;
        }
        bridges.push_back(std::move(info));
    }
    return bridges;
}

}  // namespace komba
