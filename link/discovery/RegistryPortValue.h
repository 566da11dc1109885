#pragma once
// Reading a port name value from a device key, shared by both registry lookups.
#include "link/discovery/Registry.h"

namespace komba {

// The port number in string value `valueName` of `key`, read into a 100-byte
// buffer; -1 when the value is missing, longer than that, or names no port.
int ReadPortNumberValue(RegistryKey& key, const char* valueName);

}  // namespace komba
