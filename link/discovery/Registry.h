#pragma once
// The read-only part of the system registry that port lookup needs. Keys close
// when their object goes; a key must not outlive the registry that opened it.
#include <cstddef>
#include <memory>
#include <string>

namespace komba {

enum class RegistryRead {
    kOk,
    kMoreData,  // the value does not fit the buffer; `needed` says how many bytes it takes
    kFailed,    // no such value, or not a string
};

class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // Opens `path` (backslash-separated) below this key for reading; null if it does not exist.
    virtual std::unique_ptr<RegistryKey> Open(const std::string& path) = 0;
    // Reads string value `name` as if into a buffer of `bufferSize` bytes, terminator included.
    virtual RegistryRead QueryString(const std::string& name, size_t bufferSize, std::string& value,
                                     size_t& needed) = 0;
};

class Registry {
public:
    virtual ~Registry() = default;
    // Opens `path` below HKEY_LOCAL_MACHINE for reading; null if it does not exist.
    virtual std::unique_ptr<RegistryKey> OpenLocalMachine(const std::string& path) = 0;
};

}  // namespace komba
