#pragma once
// The Linux counterpart of the registry lookup: a bridge's port is the device node
// of its tty, numbered by the tty's trailing number (ttyUSB3 -> 3).
#include <string>

#include "link/discovery/PortLookup.h"
#include "link/discovery/SysfsBridges.h"

namespace komba {

class SysfsPortLookup : public PortLookup {
public:
    // `devices` must outlive the lookup; its last scan is what is searched.
    SysfsPortLookup(const SysfsBridgeDevices& devices, std::string devRoot)
        : devices_(devices), devRoot_(std::move(devRoot)) {}

    // The open bridge when it has these ids: bridges sold with one serial number
    // for all are common, and each must still map to its own tty. Otherwise the
    // first scanned bridge with these ids.
    std::optional<PortLocation> Find(uint16_t vendorId, uint16_t productId,
                                     const std::string& serial) override;

private:
    PortLocation LocationOf(const SysfsBridge& bridge) const;

    const SysfsBridgeDevices& devices_;
    std::string devRoot_;
};

}  // namespace komba
