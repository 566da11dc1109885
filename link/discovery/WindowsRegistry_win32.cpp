/*
 * Wraps the system registry's read-only key handles. OpenLocalMachine opens a path below the
 * local-machine root, each opened key can open keys below itself, and string values are read into
 * a buffer of a size the caller picks. When that buffer is too small, a read reports kMoreData
 * with the size it needs, so the caller can retry. Each handle belongs to one WindowsKey and is
 * closed when that object is destroyed.
 */
#include "link/discovery/WindowsRegistry_win32.h"

#include <windows.h>

#include <vector>

namespace komba {

namespace {

// Key paths are written with a closing backslash; the system wants none.
std::string KeyPath(const std::string& path) {
    std::string p = path;
    while (!p.empty() && p.back() == '\\') p.pop_back();
    return p;
}

class WindowsKey : public RegistryKey {
public:
    explicit WindowsKey(HKEY key) : key_(key) {}
    ~WindowsKey() override { RegCloseKey(key_); }
    // Copying is deleted because the destructor closes the handle, and two copies would close it
    // twice.
    WindowsKey(const WindowsKey&) = delete;
    WindowsKey& operator=(const WindowsKey&) = delete;

    // A failed open yields null rather than a key, so every caller must test the result.
    static std::unique_ptr<RegistryKey> OpenBelow(HKEY parent, const std::string& path) {
        HKEY key = nullptr;
        if (RegOpenKeyExA(parent, KeyPath(path).c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS) {
            return nullptr;
        }
        return std::make_unique<WindowsKey>(key);
    }

    std::unique_ptr<RegistryKey> Open(const std::string& path) override {
        return OpenBelow(key_, path);
    }

    RegistryRead QueryString(const std::string& name, size_t bufferSize, std::string& value,
                             size_t& needed) override {
        // Zero is refused, and so is any size that cannot be passed in the DWORD size argument.
        if (bufferSize == 0 || bufferSize > MAXDWORD) return RegistryRead::kFailed;
        std::vector<char> buffer(bufferSize, '\0');
        DWORD type = 0;
        DWORD size = static_cast<DWORD>(bufferSize);
        const LONG rc = RegQueryValueExA(key_, name.c_str(), nullptr, &type,
                                         reinterpret_cast<BYTE*>(buffer.data()), &size);
        // On this result the system has set `size` to the byte count the value needs, and that
        // becomes `needed` for a retry.
        if (rc == ERROR_MORE_DATA) {
            needed = size;
            return RegistryRead::kMoreData;
        }
        if (rc != ERROR_SUCCESS || (type != REG_SZ && type != REG_EXPAND_SZ)) {
            return RegistryRead::kFailed;
        }
        // A stored string need not end in a terminator; it ends at the first one.
        size_t length = 0;
        while (length < size && buffer[length] != '\0') ++length;
        // `needed` counts the terminator. An unterminated 8-byte string in an 8-byte buffer gives
        // needed 9 and kMoreData, so the retry has room to end it.
        needed = length + 1;
        if (needed > bufferSize) return RegistryRead::kMoreData;
        value.assign(buffer.data(), length);
        return RegistryRead::kOk;
    }

private:
    HKEY key_;
};

}  // namespace

std::unique_ptr<RegistryKey> WindowsRegistry::OpenLocalMachine(const std::string& path) {
    return WindowsKey::OpenBelow(HKEY_LOCAL_MACHINE, path);
}

uint32_t SystemVersion() { return static_cast<uint32_t>(GetVersion()); }

}  // namespace komba
