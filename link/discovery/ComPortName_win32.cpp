/*
 * Turns a port location into a device path: an empty path falls back to the number, a path already
 * prefixed is kept, a COM name is rebuilt from its parsed number, and any other name is prefixed
 * as given.
 */
#include "link/discovery/ComPortName_win32.h"

#include <cctype>

namespace komba {

namespace {

constexpr const char* kDevicePrefix = "\\\\.\\";

// The number of a "COMn" name (any case, leading zeros allowed), or -1.
int ComNumber(const std::string& name) {
    if (name.size() < 4) return -1;
    for (size_t i = 0; i < 3; ++i) {
        if (std::toupper(static_cast<unsigned char>(name[i])) != "COM"[i]) return -1;
    }
    long value = 0;
    for (size_t i = 3; i < name.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(name[i]))) return -1;
        value = value * 10 + (name[i] - '0');
        // Capping at 9999 keeps the long from overflowing; "COM10000" gives -1 and is then
        // prefixed unchanged.
        if (value > 9999) return -1;
    }
    // "COM0" gives -1, while "com012" gives 12 and so becomes the same path as the number 12.
    return value > 0 ? static_cast<int>(value) : -1;
}

}  // namespace

std::string ComPortName(int number) { return "COM" + std::to_string(number); }

std::string ComDevicePath(const PortLocation& port) {
    if (port.path.empty()) {
        return port.number > 0 ? kDevicePrefix + ComPortName(port.number) : std::string();
    }
    if (port.path.compare(0, 4, kDevicePrefix) == 0) return port.path;
    const int number = ComNumber(port.path);
    if (number > 0) return kDevicePrefix + ComPortName(number);
    return kDevicePrefix + port.path;
}

}  // namespace komba
