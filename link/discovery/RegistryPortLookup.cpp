/*
 * Picks a registry layout from the packed system version, then runs that layout's lookup and wraps
 * the port number it returns into a location.
 */
#include "link/discovery/RegistryLookup.h"

namespace komba {

RegistryLookupKind ChooseRegistryLookup(uint32_t version) {
    // 0x00000006 gives major 6 and no high bit, so A; 0x80000004 gives B; 0x80000005 and
    // 0x00000004 both give kNone.
    const uint32_t major = version & 0xFF;
    const bool consumerFamily = (version & 0x80000000u) != 0;
    if (!consumerFamily && (major == 5 || major == 6)) return RegistryLookupKind::kA;
    if (consumerFamily && major == 4) return RegistryLookupKind::kB;
    return RegistryLookupKind::kNone;
}

std::optional<PortLocation> RegistryPortLookup::Find(uint16_t vendorId, uint16_t productId,
                                                     const std::string& serial) {
    int number = -1;
    switch (kind_) {
        case RegistryLookupKind::kA:
            number = RegistryLookupA(registry_, vendorId, productId, serial);
            break;
        case RegistryLookupKind::kB:
            number = RegistryLookupB(registry_, vendorId, productId, serial);
            break;
        case RegistryLookupKind::kNone:
            break;
    }
    // Either lookup reports no port as -1, and kNone leaves the -1 as it is. Only the number is
    // set here.
    if (number == -1) return std::nullopt;
    PortLocation location;
    location.number = number;
    return location;
}

}  // namespace komba
