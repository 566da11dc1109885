/*
 * Maps a bridge's ids and serial number to its tty by rereading the sysfs attributes of the
 * bridges the shared device layer scanned last. The bridge open now is tried first. It keeps no
 * scan of its own, so Find() sees only what the layer's last Count() found. The location pairs the
 * tty's trailing number with its node under devRoot.
 */
#include "link/discovery/SysfsPortLookup.h"

#include <algorithm>
#include <filesystem>

namespace komba {

namespace {

// Failing to read the attributes, for example after an unplug, counts as no match.
bool Matches(const SysfsBridge& bridge, uint16_t vendorId, uint16_t productId,
             const std::string& serial) {
    uint16_t vendor = 0;
    uint16_t product = 0;
    std::string own;
    if (!ReadSysfsIds(bridge.usbDevice, vendor, product) ||
        !ReadSysfsSerial(bridge.usbDevice, own)) {
        return false;
    }
    // Discovery knows at most the first 63 characters of a serial number.
    own.resize(std::min(own.size(), BridgeDevices::kSerialBufferSize - 1));
    return vendor == vendorId && product == productId && own == serial;
}

// "ttyUSB12" gives 12. A name with no trailing digits gives 0. A run of more than nine digits also
// gives 0, which keeps stoi within int range.
int TrailingNumber(const std::string& name) {
    size_t start = name.size();
    while (start > 0 && name[start - 1] >= '0' && name[start - 1] <= '9') --start;
    // Kernel tty indexes are small; a run too long to be one is ignored.
    if (start == name.size() || name.size() - start > 9) return 0;
    return std::stoi(name.substr(start));
}

}  // namespace

std::optional<PortLocation> SysfsPortLookup::Find(uint16_t vendorId, uint16_t productId,
                                                  const std::string& serial) {
    const SysfsBridge* open = devices_.OpenBridge();
    // The open bridge goes first, so when two bridges share ids and serial the one discovery has
    // open wins; after it, the first match in natural order wins.
    if (open && Matches(*open, vendorId, productId, serial)) return LocationOf(*open);
    for (const SysfsBridge& bridge : devices_.Scanned()) {
        if (Matches(bridge, vendorId, productId, serial)) return LocationOf(bridge);
    }
    return std::nullopt;
}

PortLocation SysfsPortLookup::LocationOf(const SysfsBridge& bridge) const {
    PortLocation location;
    location.number = TrailingNumber(bridge.tty);
    // The device node is `devRoot` joined with the tty name, for example "/dev/ttyUSB0".
    location.path = (std::filesystem::path(devRoot_) / bridge.tty).string();
    return location;
}

}  // namespace komba
