#pragma once
// The system registry, read only, behind the Registry interface.
#include <memory>
#include <string>

#include "link/discovery/Registry.h"

namespace komba {

class WindowsRegistry : public Registry {
public:
    std::unique_ptr<RegistryKey> OpenLocalMachine(const std::string& path) override;
};

// The version the system reports (GetVersion): major version in the low byte,
// high bit set for the 4.x consumer family.
uint32_t SystemVersion();

}  // namespace komba
