/*
 * Lists bridges as the present USB devices of the ports class that are served by the bridge
 * driver. Each device's vendor id, product id and serial number are parsed from its instance id.
 * Count() rebuilds the list and clears the selection. Open() selects an entry by index, and the
 * getters read that entry until Close() or the next Count(). The getters only copy what the last
 * Count() stored; they query no device.
 */
#include "link/discovery/SetupApiBridges_win32.h"

#include <windows.h>
#include <setupapi.h>

#include <cctype>
#include <cstring>

namespace komba {

namespace {

// The ports (COM and LPT) device class.
const GUID kPortsClass = {0x4d36e978, 0xe325, 0x11ce,
                          {0xbf, 0xc1, 0x08, 0x00, 0x2b, 0xe1, 0x03, 0x18}};

// The service name of the bridge chip maker's serial driver.
constexpr const char* kBridgeService = "silabser";

// Owns the device information set so that every return path from Count() destroys it. Copying is
// deleted so that it is destroyed once; an invalid handle is held but never destroyed.
class DeviceList {
public:
    explicit DeviceList(HDEVINFO set) : set_(set) {}
    ~DeviceList() {
        if (set_ != INVALID_HANDLE_VALUE) SetupDiDestroyDeviceInfoList(set_);
    }
    DeviceList(const DeviceList&) = delete;
    DeviceList& operator=(const DeviceList&) = delete;
    HDEVINFO get() const { return set_; }

private:
    HDEVINFO set_;
};

// Reads exactly four hex digits starting at `at`: "10C4" gives 1*4096+0*256+12*16+4 = 4292. This
// fails if fewer than four characters remain or one is not a hex digit, and `value` is then left
// unchanged.
bool ReadHex4(const std::string& text, size_t at, uint16_t& value) {
    if (at + 4 > text.size()) return false;
    unsigned v = 0;
    for (size_t i = at; i < at + 4; ++i) {
        const int c = std::toupper(static_cast<unsigned char>(text[i]));
        if (!std::isxdigit(c)) return false;
        v = v * 16 + static_cast<unsigned>(std::isdigit(c) ? c - '0' : c - 'A' + 10);
    }
    value = static_cast<uint16_t>(v);
    return true;
}

std::string Upper(std::string text) {
    for (char& c : text) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return text;
}

// A failed property read, including a service name too long for the buffer, counts as not a
// bridge. Passing one byte less than the zeroed buffer keeps it terminated.
bool IsBridgeService(HDEVINFO set, SP_DEVINFO_DATA& info) {
    char service[64] = {};
    DWORD type = 0;
    if (!SetupDiGetDeviceRegistryPropertyA(set, &info, SPDRP_SERVICE, &type,
                                           reinterpret_cast<BYTE*>(service), sizeof service - 1,
                                           nullptr)) {
        return false;
    }
    return Upper(service) == Upper(kBridgeService);
}

}  // namespace

bool ParseDeviceInstanceId(const std::string& instanceId, InstanceIds& ids) {
    const std::string upper = Upper(instanceId);
    // On an id shorter than four characters this compares fewer characters and is nonzero, so the
    // id is rejected.
    if (upper.compare(0, 4, "USB\\") != 0) return false;
    const size_t split = upper.find('\\', 4);
    // There must be an instance part after the second backslash.
    if (split == std::string::npos || split + 1 >= upper.size()) return false;
    const std::string hardware = upper.substr(4, split - 4);
    InstanceIds read;
    // The ids sit at fixed offsets in "VID_10C4&PID_EA60": hex digits at 4 and at 13, and "&PID_"
    // at 8. Because the vendor read needs eight characters, the compare at offset 8 stays in
    // range.
    if (hardware.compare(0, 4, "VID_") != 0 || !ReadHex4(hardware, 4, read.vendorId)) return false;
    if (hardware.compare(8, 5, "&PID_") != 0 || !ReadHex4(hardware, 13, read.productId)) {
        return false;
    }
    // The serial is taken from the original id, not the upper-cased copy, so it keeps its case.
    read.serial = instanceId.substr(split + 1);
    if (hardware.find("&MI_") != std::string::npos) {
        // For "AB12_00" the cut at the last underscore leaves "AB12". A serial that is only "_00"
        // has its underscore at 0 and is kept whole.
        const size_t suffix = read.serial.rfind('_');
        if (suffix != std::string::npos && suffix > 0) read.serial.resize(suffix);
    }
    // `ids` is written only when the whole id parsed.
    ids = std::move(read);
    return true;
}

uint32_t SetupApiBridgeDevices::Count() {
    // The vector is rebuilt below, so a pointer into the old one must not remain.
    open_ = nullptr;
    bridges_.clear();
    DeviceList list(SetupDiGetClassDevsA(&kPortsClass, "USB", nullptr, DIGCF_PRESENT));
    if (list.get() == INVALID_HANDLE_VALUE) return 0;
    SP_DEVINFO_DATA info{};
    info.cbSize = sizeof info;
    // The loop ends when enumeration returns false past the last device.
    for (DWORD i = 0; SetupDiEnumDeviceInfo(list.get(), i, &info); ++i) {
        if (!IsBridgeService(list.get(), info)) continue;
        char id[512] = {};
        // An id longer than the 512-byte buffer makes the call fail, and the device is skipped.
        if (!SetupDiGetDeviceInstanceIdA(list.get(), &info, id, sizeof id, nullptr)) continue;
        InstanceIds ids;
        if (ParseDeviceInstanceId(id, ids)) bridges_.push_back(std::move(ids));
    }
    return static_cast<uint32_t>(bridges_.size());
}

bool SetupApiBridgeDevices::Open(uint32_t index) {
    // An index beyond the last Count() clears the selection.
    open_ = index < bridges_.size() ? &bridges_[index] : nullptr;
    return open_ != nullptr;
}

bool SetupApiBridgeDevices::VendorId(uint16_t& id) {
    if (open_ == nullptr) return false;
    id = open_->vendorId;
    return true;
}

bool SetupApiBridgeDevices::ProductId(uint16_t& id) {
    if (open_ == nullptr) return false;
    id = open_->productId;
    return true;
}

bool SetupApiBridgeDevices::SerialNumber(char* buffer, uint8_t& length) {
    if (open_ == nullptr) return false;
    // At most kSerialBufferSize-1 bytes are copied, and `length` is the count copied.
    const size_t n = open_->serial.size() < kSerialBufferSize - 1 ? open_->serial.size()
                                                                  : kSerialBufferSize - 1;
    std::memcpy(buffer, open_->serial.data(), n);
    length = static_cast<uint8_t>(n);
    return true;
}

void SetupApiBridgeDevices::Close() { open_ = nullptr; }

}  // namespace komba
