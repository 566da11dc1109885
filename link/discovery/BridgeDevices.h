#pragma once
// The bridge chip maker's device calls, one open device at a time. Windows has the
// manufacturing library behind this; Linux reads the same facts from sysfs.
#include <cstddef>
#include <cstdint>

namespace komba {

class BridgeDevices {
public:
    // The serial number buffer: 63 characters and a terminator.
    static constexpr size_t kSerialBufferSize = 64;

    virtual ~BridgeDevices() = default;

    // Number of attached bridges; indexes 0..Count()-1 stay valid until the next Count().
    virtual uint32_t Count() = 0;
    // Opens bridge `index` for querying; the calls below act on it until Close().
    virtual bool Open(uint32_t index) = 0;
    virtual bool VendorId(uint16_t& id) = 0;
    virtual bool ProductId(uint16_t& id) = 0;
    // ASCII serial number into `buffer` (kSerialBufferSize bytes, zero-filled by the
    // caller); `length` is its length as the device reports it, which the caller
    // must not trust to fit the buffer.
    virtual bool SerialNumber(char* buffer, uint8_t& length) = 0;
    virtual void Close() = 0;
};

}  // namespace komba
