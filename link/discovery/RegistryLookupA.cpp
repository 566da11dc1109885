#include <cstdio>

#include "link/discovery/RegistryLookup.h"
#include "link/discovery/RegistryPortValue.h"

namespace komba {

namespace {

// "Vid_10c4&Pid_ea60" followed by `suffix`, ids in lower-case hex as the keys are named.
std::string DeviceKey(uint16_t vendorId, uint16_t productId, const std::string& suffix) {
    char ids[32];
    std::snprintf(ids, sizeof(ids), "Vid_%04x&Pid_%04x", vendorId, productId);
    return ids + suffix;
}

}  // namespace

int RegistryLookupA(Registry& registry, uint16_t vendorId, uint16_t productId,
                    const std::string& serial) {
    std::unique_ptr<RegistryKey> control = registry.OpenLocalMachine("SYSTEM\\CurrentControlSet\\");
    if (!control) return -1;
    std::unique_ptr<RegistryKey> usb = control->Open("Enum\\USB\\");
    if (!usb) return -1;

    std::string instance = serial;
    for (char& c : instance) {
        if (c == ' ') c = '_';
    }
    // A bridge with several functions is enumerated per interface; try that first.
    std::unique_ptr<RegistryKey> device = usb->Open(
        DeviceKey(vendorId, productId, "&Mi_00\\" + instance + "_00\\Device Parameters\\"));
    if (!device) {
        device =
            usb->Open(DeviceKey(vendorId, productId, "\\" + instance + "\\Device Parameters\\"));
    }
    return device ? ReadPortNumberValue(*device, "PortName") : -1;
}

}  // namespace komba
