#pragma once
// Windows maps a bridge to its COM port through the registry's device enumeration.
// Two layouts exist, chosen by the operating system version.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "link/discovery/PortLookup.h"
#include "link/discovery/Registry.h"

namespace komba {

enum class RegistryLookupKind { kA, kB, kNone };

// `version` is the packed value the system reports: major version in the low byte,
// high bit set for the 4.x consumer family. NT 5 and 6 use A, the 4.x consumer
// family uses B; any other version has no known layout.
RegistryLookupKind ChooseRegistryLookup(uint32_t version);

// The USB enumeration of the NT family: the composite-device key first, then the
// single-function key. The COM port number, or -1.
int RegistryLookupA(Registry& registry, uint16_t vendorId, uint16_t productId,
                    const std::string& serial);

// The bridge driver's own enumeration branch of the consumer family. The COM port
// number, or -1.
int RegistryLookupB(Registry& registry, uint16_t vendorId, uint16_t productId,
                    const std::string& serial);

// The lookup for the given system version over `registry`, which must outlive it.
class RegistryPortLookup : public PortLookup {
public:
    RegistryPortLookup(Registry& registry, uint32_t osVersion)
        : registry_(registry), kind_(ChooseRegistryLookup(osVersion)) {}

    std::optional<PortLocation> Find(uint16_t vendorId, uint16_t productId,
                                     const std::string& serial) override;

private:
    Registry& registry_;
    RegistryLookupKind kind_;
};

}  // namespace komba
