#pragma once
// CP210x bridges as Linux shows them in sysfs. A bridge is a tty whose usb-serial
// port is bound to the "cp210x" driver:
//   <root>/class/tty/<tty>/device         -> the usb-serial port directory
//   <port>/driver                          -> .../drivers/cp210x
//   <port>/..                              the USB interface directory
//   <port>/../..                           the USB device: idVendor, idProduct, serial
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "link/discovery/BridgeDevices.h"

namespace komba {

struct SysfsBridge {
    std::string tty;        // "ttyUSB0"
    std::string usbDevice;  // directory holding idVendor, idProduct and serial
};

// The CP210x ttys under `sysfsRoot`, in natural order of their names (ttyUSB2
// before ttyUSB10). Other ttys are left out.
std::vector<SysfsBridge> ScanSysfsBridges(const std::string& sysfsRoot);

// What one USB device directory says about its bridge. A missing serial file is an
// empty serial number (bridges without one exist).
bool ReadSysfsIds(const std::string& usbDevice, uint16_t& vendorId, uint16_t& productId);
bool ReadSysfsSerial(const std::string& usbDevice, std::string& serial);

// The device layer over sysfs. Count() takes a fresh scan.
class SysfsBridgeDevices : public BridgeDevices {
public:
    explicit SysfsBridgeDevices(std::string sysfsRoot) : root_(std::move(sysfsRoot)) {}

    uint32_t Count() override;
    bool Open(uint32_t index) override;
    bool VendorId(uint16_t& id) override;
    bool ProductId(uint16_t& id) override;
    bool SerialNumber(char* buffer, uint8_t& length) override;
    void Close() override { open_.reset(); }

    // The bridges of the last Count(), and the one open now.
    const std::vector<SysfsBridge>& Scanned() const { return bridges_; }
    const SysfsBridge* OpenBridge() const { return open_ ? &bridges_[*open_] : nullptr; }

private:
    std::string root_;
    std::vector<SysfsBridge> bridges_;
    std::optional<size_t> open_;
};

}  // namespace komba
