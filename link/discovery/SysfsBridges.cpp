/*
 * Finds bridges in a sysfs tree by walking class/tty and keeping the ttys whose port's driver link
 * names cp210x. Each bridge's ids and serial number come from attribute files of the USB device
 * two directories above the port. Scans are sorted in natural order so that bridge indexes follow
 * tty numbers. SysfsBridgeDevices keeps one scan per Count(), and Open() checks that the chosen
 * device still exists. The getters reread the attribute files on each call.
 */
#include "link/discovery/SysfsBridges.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace komba {

namespace fs = std::filesystem;

namespace {

// sysfs attributes are at most a page; anything longer is not one.
constexpr size_t kAttributeLimit = 4096;

// This checks ASCII digits only, independent of locale.
bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// Digit runs compare by value, so ttyUSB2 sorts before ttyUSB10.
bool NaturalLess(const std::string& a, const std::string& b) {
    // `i` and `j` advance separately, because digit runs of different lengths use up different
    // counts of characters.
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        if (IsDigit(a[i]) && IsDigit(b[j])) {
            size_t iEnd = i;
            size_t jEnd = j;
            while (iEnd < a.size() && IsDigit(a[iEnd])) ++iEnd;
            while (jEnd < b.size() && IsDigit(b[jEnd])) ++jEnd;
            // Compare without leading zeros: longer is larger, then digit by digit.
            size_t iStart = i;
            size_t jStart = j;
            while (iStart + 1 < iEnd && a[iStart] == '0') ++iStart;
            while (jStart + 1 < jEnd && b[jStart] == '0') ++jStart;
            // "ttyUSB2" against "ttyUSB10": the runs "2" and "10" differ in length, so the shorter
            // and smaller one comes first.
            if (iEnd - iStart != jEnd - jStart) return iEnd - iStart < jEnd - jStart;
            // With equal lengths and no leading zeros, character order is numeric order.
            int order = a.compare(iStart, iEnd - iStart, b, jStart, jEnd - jStart);
            if (order != 0) return order < 0;
            i = iEnd;
            j = jEnd;
        } else {
            // A digit against a non-digit, or two non-digits, compares as plain characters.
            if (a[i] != b[j]) return a[i] < b[j];
            ++i;
            ++j;
        }
    }
    // When one name runs out first, the shorter remainder sorts first. If both run out together,
    // "tty01" and "tty1" are still numerically equal, and the plain comparison puts "tty01" first,
    // which keeps the order strict.
    if (a.size() - i != b.size() - j) return a.size() - i < b.size() - j;
    return a < b;
}

// A missing or unreadable driver link sets `ec`, and the port is not a bridge.
bool IsCp210xPort(const fs::path& port) {
    std::error_code ec;
    fs::path driver = fs::read_symlink(port / "driver", ec);
    return !ec && driver.filename() == "cp210x";
}

// The attribute's text without the trailing line feed; false if it cannot be read.
bool ReadAttribute(const fs::path& file, std::string& text) {
    // Binary mode keeps line endings untranslated, so the trimming below sees the raw bytes.
    std::ifstream in(file, std::ios::binary);
    if (!in) return false;
    // One byte more than the limit is read so that an oversize file shows up: a gcount of 4097
    // fails.
    std::string content(kAttributeLimit + 1, '\0');
    in.read(&content[0], static_cast<std::streamsize>(content.size()));
    // A short read sets eof and fail, which is expected; only `bad` is an error.
    if (in.bad() || static_cast<size_t>(in.gcount()) > kAttributeLimit) return false;
    content.resize(static_cast<size_t>(in.gcount()));
    // Every trailing CR and LF is stripped, not just one.
    while (!content.empty() && (content.back() == '\n' || content.back() == '\r')) {
        content.pop_back();
    }
    text = std::move(content);
    return true;
}

// idVendor and idProduct hold four hex digits.
bool ReadHexId(const fs::path& file, uint16_t& id) {
    std::string text;
    // One to four characters are accepted: "ea60" gives 14*4096+10*256+6*16 = 60000.
    if (!ReadAttribute(file, text) || text.empty() || text.size() > 4) return false;
    uint16_t value = 0;
    for (char c : text) {
        if (!std::isxdigit(static_cast<unsigned char>(c))) return false;
        int digit = IsDigit(c) ? c - '0' : std::tolower(static_cast<unsigned char>(c)) - 'a' + 10;
        value = static_cast<uint16_t>(value * 16 + digit);
    }
    id = value;
    return true;
}

}  // namespace

std::vector<SysfsBridge> ScanSysfsBridges(const std::string& sysfsRoot) {
    std::vector<SysfsBridge> bridges;
    std::error_code ec;
    // A missing class/tty directory sets `ec`, so the loop does not run and the result is empty.
    fs::directory_iterator it(fs::path(sysfsRoot) / "class" / "tty", ec);
    // An error while advancing ends the loop and keeps the ttys found so far.
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code linkError;
        // Resolving the link gives the real port directory, so the parent_path steps below walk
        // the real tree. A tty without a device link fails here and is skipped.
        fs::path port = fs::canonical(it->path() / "device", linkError);
        if (linkError || !IsCp210xPort(port)) continue;
        // The port's parent is the USB interface, and the interface's parent is the USB device.
        fs::path usbDevice = port.parent_path().parent_path();
        bridges.push_back({it->path().filename().string(), usbDevice.string()});
    }
    // Directory iteration order is unspecified, so the list is sorted.
    std::sort(bridges.begin(), bridges.end(),
              [](const SysfsBridge& a, const SysfsBridge& b) { return NaturalLess(a.tty, b.tty); });
    return bridges;
}

bool ReadSysfsIds(const std::string& usbDevice, uint16_t& vendorId, uint16_t& productId) {
    uint16_t vendor = 0;
    // Local copies ensure the outputs change only when both ids are read.
    uint16_t product = 0;
    if (!ReadHexId(fs::path(usbDevice) / "idVendor", vendor)) return false;
    if (!ReadHexId(fs::path(usbDevice) / "idProduct", product)) return false;
    vendorId = vendor;
    productId = product;
    return true;
}

bool ReadSysfsSerial(const std::string& usbDevice, std::string& serial) {
    fs::path file = fs::path(usbDevice) / "serial";
    std::error_code ec;
    // An error while checking counts as failure. A file that is truly absent gives an empty serial
    // and success.
    if (!fs::exists(file, ec)) {
        if (ec) return false;
        serial.clear();
        return true;
    }
    return ReadAttribute(file, serial);
}

uint32_t SysfsBridgeDevices::Count() {
    // A kept index would point into the old list.
    open_.reset();
    bridges_ = ScanSysfsBridges(root_);
    return static_cast<uint32_t>(bridges_.size());
}

bool SysfsBridgeDevices::Open(uint32_t index) {
    open_.reset();
    if (index >= bridges_.size()) return false;
    // The bridge may have been unplugged since the scan.
    std::error_code ec;
    // An error from the check counts as absent.
    if (!fs::is_directory(bridges_[index].usbDevice, ec)) return false;
    open_ = index;
    return true;
}

bool SysfsBridgeDevices::VendorId(uint16_t& id) {
    // The ids are reread from sysfs on every call, not taken from the scan.
    return open_ && ReadHexId(fs::path(bridges_[*open_].usbDevice) / "idVendor", id);
}

bool SysfsBridgeDevices::ProductId(uint16_t& id) {
    return open_ && ReadHexId(fs::path(bridges_[*open_].usbDevice) / "idProduct", id);
}

bool SysfsBridgeDevices::SerialNumber(char* buffer, uint8_t& length) {
    std::string serial;
    if (!open_ || !ReadSysfsSerial(bridges_[*open_].usbDevice, serial)) return false;
    // The copy is capped at kSerialBufferSize-1 bytes and terminated. `length` reports the
    // serial's own size up to 255, which can be more than was copied.
    size_t copied = std::min(serial.size(), kSerialBufferSize - 1);
    std::memcpy(buffer, serial.data(), copied);
    buffer[copied] = '\0';
    length = static_cast<uint8_t>(std::min<size_t>(serial.size(), UINT8_MAX));
    return true;
}

}  // namespace komba
