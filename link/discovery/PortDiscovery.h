#pragma once
// Finding the port of the ESC's CP210x bridge without asking the user.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "link/PortLocation.h"

namespace komba {

struct BridgeInfo {
    uint16_t vendorId = 0;
    uint16_t productId = 0;
    std::string serial;
    PortLocation port;
    bool hasPort = false;
};

// What the rest of the program calls. Discover() runs one whole discovery; when a
// port is found it replaces `location` and returns true, otherwise leaves it.
class PortFinder {
public:
    virtual ~PortFinder() = default;
    virtual bool Discover(PortLocation& location) = 0;
    virtual const std::string& Report() const = 0;  // the discovery report of the last run
    virtual std::vector<BridgeInfo> Bridges() = 0;  // for `komba ports`: each bridge and its port
};

// The platform's finder: sysfs under `sysfsRoot` on Linux (default "/sys", device
// nodes under `devRoot`, default "/dev").
std::unique_ptr<PortFinder> MakePlatformPortFinder(const std::string& sysfsRoot = "/sys",
                                                   const std::string& devRoot = "/dev");

}  // namespace komba
