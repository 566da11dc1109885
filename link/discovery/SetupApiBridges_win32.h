#pragma once
// CP210x bridges as Windows lists them: the present devices of the ports class
// that the bridge's driver serves, enumerated through SetupAPI. The chip maker's
// manufacturing library is not used; the ids come from the device instance id.
#include <cstdint>
#include <string>
#include <vector>

#include "link/discovery/BridgeDevices.h"

namespace komba {

struct InstanceIds {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;
};

// "USB\VID_10C4&PID_EA60\0001" -> 10C4, EA60, "0001". The interface of a
// composite device ("USB\VID_10C4&PID_EA70&MI_00\AB12_00") names the device's
// serial number with its interface suffix, which is dropped. False when the id
// is not a USB device id.
bool ParseDeviceInstanceId(const std::string& instanceId, InstanceIds& ids);

class SetupApiBridgeDevices : public BridgeDevices {
public:
    uint32_t Count() override;
    bool Open(uint32_t index) override;
    bool VendorId(uint16_t& id) override;
    bool ProductId(uint16_t& id) override;
    bool SerialNumber(char* buffer, uint8_t& length) override;
    void Close() override;

private:
    std::vector<InstanceIds> bridges_;
    const InstanceIds* open_ = nullptr;
};

}  // namespace komba
