#pragma once
// Discovery over a device layer and a port lookup: every attached bridge is asked
// for its ids and looked up; the last bridge that yields a port decides.
#include <memory>
#include <string>
#include <vector>

#include "link/discovery/BridgeDevices.h"
#include "link/discovery/PortDiscovery.h"
#include "link/discovery/PortLookup.h"

namespace komba {

class BridgePortFinder : public PortFinder {
public:
    // The lookup may refer to the device layer; it is released first.
    BridgePortFinder(std::unique_ptr<BridgeDevices> devices, std::unique_ptr<PortLookup> lookup);
    ~BridgePortFinder() override;

    bool Discover(PortLocation& location) override;
    const std::string& Report() const override { return report_; }
    // Bridges whose ids cannot be read are left out: there is nothing to show for them.
    std::vector<BridgeInfo> Bridges() override;

private:
    std::unique_ptr<BridgeDevices> devices_;
    std::unique_ptr<PortLookup> lookup_;
    std::string report_;
};

}  // namespace komba
