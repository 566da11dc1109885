#pragma once
// Maps a bridge, named by its ids and serial number, to the port the system gave it.
#include <cstdint>
#include <optional>
#include <string>

#include "link/PortLocation.h"

namespace komba {

class PortLookup {
public:
    virtual ~PortLookup() = default;
    // The bridge's port, or nothing when the system does not list one for it.
    virtual std::optional<PortLocation> Find(uint16_t vendorId, uint16_t productId,
                                             const std::string& serial) = 0;
};

}  // namespace komba
