#pragma once
// A registry held in memory, for tests and for trying the lookups off Windows.
// Key and value names compare without regard to case, as in the system registry;
// it records what was opened and read, and counts keys still open.
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "link/discovery/Registry.h"

namespace komba {

class MemoryRegistry : public Registry {
public:
    struct Query {
        std::string key;  // full path below HKEY_LOCAL_MACHINE
        std::string name;
        size_t bufferSize;
    };

    MemoryRegistry();
    ~MemoryRegistry() override;

    // Creates the key and every key above it.
    void AddKey(const std::string& path);
    void SetString(const std::string& path, const std::string& name, const std::string& value);

    std::unique_ptr<RegistryKey> OpenLocalMachine(const std::string& path) override;

    int OpenKeys() const;
    // Every path an open was tried with, as given (relative paths joined to their key's).
    const std::vector<std::string>& OpenAttempts() const;
    const std::vector<Query>& Queries() const;

private:
    struct State;
    class Key;
    std::shared_ptr<State> state_;
};

}  // namespace komba
