#include <cctype>
#include <cstdio>

#include "link/discovery/RegistryLookup.h"
#include "link/discovery/RegistryPortValue.h"

namespace komba {

namespace {

// First read of a device id; longer ones are read again at the size the system asks for.
constexpr size_t kDeviceIdBuffer = 64;
// No device id comes near this; a larger size is not worth allocating.
constexpr size_t kDeviceIdLimit = 4096;
// The branch's keys are numbered with four digits.
constexpr int kMaxBranchKeys = 10000;

std::string ExpectedDeviceId(uint16_t vendorId, uint16_t productId, const std::string& serial) {
    std::string instance = serial;
    for (char& c : instance) {
        c = c == ' ' ? '_' : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    }
    char ids[48];
    std::snprintf(ids, sizeof(ids), "USB\\VID_%04X&PID_%04X&MI_00\\", vendorId, productId);
    return ids + instance + "_00";
}

bool ReadDeviceId(RegistryKey& key, std::string& id) {
    size_t needed = 0;
    RegistryRead read = key.QueryString("CRLowerDeviceID", kDeviceIdBuffer, id, needed);
    if (read == RegistryRead::kMoreData && needed <= kDeviceIdLimit) {
        read = key.QueryString("CRLowerDeviceID", needed, id, needed);
    }
    return read == RegistryRead::kOk;
}

}  // namespace

int RegistryLookupB(Registry& registry, uint16_t vendorId, uint16_t productId,
                    const std::string& serial) {
    const std::string expected = ExpectedDeviceId(vendorId, productId, serial);
    int result = -1;
    for (int n = 0; n < kMaxBranchKeys; ++n) {
        char path[32];
        std::snprintf(path, sizeof(path), "Enum\\SLABCR\\guid\\%.4d", n);
        std::unique_ptr<RegistryKey> key = registry.OpenLocalMachine(path);
        if (!key) break;
        std::string id;
        if (ReadDeviceId(*key, id) && id == expected) {
            int port = ReadPortNumberValue(*key, "Portname");
            if (port != -1) result = port;
        }
    }
    return result;
}

}  // namespace komba
