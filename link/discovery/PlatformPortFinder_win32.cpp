#include <memory>
#include <optional>

#include "link/discovery/ComPortName_win32.h"
#include "link/discovery/BridgePortFinder.h"
#include "link/discovery/PortDiscovery.h"
#include "link/discovery/RegistryLookup.h"
#include "link/discovery/SetupApiBridges_win32.h"
#include "link/discovery/WindowsRegistry_win32.h"

namespace komba {

namespace {

// The registry lookup for this system's version, naming the port it finds
// ("COM12") as the user would give it.
class ComPortLookup : public PortLookup {
public:
    ComPortLookup() : lookup_(registry_, SystemVersion()) {}

    std::optional<PortLocation> Find(uint16_t vendorId, uint16_t productId,
                                     const std::string& serial) override {
        std::optional<PortLocation> found = lookup_.Find(vendorId, productId, serial);
        if (found && found->path.empty()) found->path = ComPortName(found->number);
        return found;
    }

private:
    WindowsRegistry registry_;
    RegistryPortLookup lookup_;
};

}  // namespace

// The sysfs and device roots have no meaning on Windows.
std::unique_ptr<PortFinder> MakePlatformPortFinder(const std::string&, const std::string&) {
    return std::make_unique<BridgePortFinder>(std::make_unique<SetupApiBridgeDevices>(),
                                              std::make_unique<ComPortLookup>());
}

}  // namespace komba
