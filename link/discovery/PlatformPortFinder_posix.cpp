/*
 * Builds the Linux finder: a sysfs device layer, and a port lookup that reads that same layer's
 * scan. The bridge finder takes ownership of both.
 */
#include <memory>

#include "link/discovery/BridgePortFinder.h"
#include "link/discovery/PortDiscovery.h"
#include "link/discovery/SysfsBridges.h"
#include "link/discovery/SysfsPortLookup.h"

namespace komba {

std::unique_ptr<PortFinder> MakePlatformPortFinder(const std::string& sysfsRoot,
                                                   const std::string& devRoot) {
    auto devices = std::make_unique<SysfsBridgeDevices>(sysfsRoot);
    auto lookup = std::make_unique<SysfsPortLookup>(*devices, devRoot);
    // Moving a unique_ptr keeps the object where it is, so the reference the lookup holds to
    // `devices` stays valid.
    return std::make_unique<BridgePortFinder>(std::move(devices), std::move(lookup));
}

}  // namespace komba
