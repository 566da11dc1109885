/*
 * Reads a port-name string from a device key into a fixed buffer and turns it into a port number.
 */
#include "link/discovery/RegistryPortValue.h"

#include <string>

#include "link/discovery/PortName.h"

namespace komba {

int ReadPortNumberValue(RegistryKey& key, const char* valueName) {
    constexpr size_t kPortNameBuffer = 100;
    std::string name;
    size_t needed = 0;
    // kMoreData counts as failure, and there is no second read at a larger size.
    if (key.QueryString(valueName, kPortNameBuffer, name, needed) != RegistryRead::kOk) return -1;
    return PortNumberFromName(name);
}

}  // namespace komba
