#pragma once
// A sysfs tree in a temporary folder, linked the way the kernel links it:
//   class/tty/<tty>            -> devices/.../<usb>/<usb>:1.0/<tty>/tty/<tty>
//   .../tty/<tty>/device       -> ../../../<tty>         (the usb-serial port)
//   .../<usb>:1.0/<tty>/driver -> bus/usb-serial/drivers/<driver>
//   devices/.../<usb>/         idVendor, idProduct, serial
// plus ttys of other kinds: an ACM modem, a platform UART and a virtual console.
#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

namespace komba {

class FakeSysfs {
public:
    FakeSysfs() {
        std::string pattern = (std::filesystem::temp_directory_path() / "sysfs-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr) root_ = pattern;
    }
    ~FakeSysfs() {
        std::error_code ec;
        if (!root_.empty()) std::filesystem::remove_all(root_, ec);
    }
    FakeSysfs(const FakeSysfs&) = delete;
    FakeSysfs& operator=(const FakeSysfs&) = delete;

    const std::filesystem::path& root() const { return root_; }

    // A USB-serial tty on USB device `usb` (like "1-2") bound to `driver`.
    void AddUsbSerial(const std::string& tty, const std::string& usb, const std::string& driver,
                      const std::string& vendor, const std::string& product,
                      const std::optional<std::string>& serial) {
        std::filesystem::path device = Devices() / "usb1" / usb;
        std::filesystem::path port = device / (usb + ":1.0") / tty;
        Write(device / "idVendor", vendor + "\n");
        Write(device / "idProduct", product + "\n");
        if (serial) Write(device / "serial", *serial + "\n");
        LinkDriver(port, "bus/usb-serial/drivers/" + driver);
        AddClassTty(tty, port / "tty" / tty, port);
    }

    // A CDC-ACM modem: its device link is the USB interface itself.
    void AddAcm(const std::string& tty, const std::string& usb) {
        std::filesystem::path device = Devices() / "usb1" / usb;
        std::filesystem::path interface = device / (usb + ":1.0");
        Write(device / "idVendor", "10c4\n");
        Write(device / "idProduct", "ea60\n");
        LinkDriver(interface, "bus/usb/drivers/cdc_acm");
        AddClassTty(tty, interface / "tty" / tty, interface);
    }

    void AddPlatformUart(const std::string& tty) {
        std::filesystem::path port = root_ / "devices/platform/serial8250";
        LinkDriver(port, "bus/platform/drivers/serial8250");
        AddClassTty(tty, port / "tty" / tty, port);
    }

    void AddVirtualConsole(const std::string& tty) {
        std::filesystem::path dir = root_ / "devices/virtual/tty" / tty;
        std::filesystem::create_directories(dir);
        Link(root_ / "class/tty" / tty, dir);
    }

    void Remove(const std::string& relative) { std::filesystem::remove(root_ / relative); }
    std::string UsbDevice(const std::string& usb) const {
        return (Devices() / "usb1" / usb).string();
    }

private:
    std::filesystem::path Devices() const { return root_ / "devices/pci0000:00/0000:00:14.0"; }

    static void Write(const std::filesystem::path& file, const std::string& text) {
        std::filesystem::create_directories(file.parent_path());
        std::ofstream(file) << text;
    }

    // A relative symlink, as sysfs has them.
    static void Link(const std::filesystem::path& link, const std::filesystem::path& target) {
        std::filesystem::create_directories(link.parent_path());
        std::filesystem::create_directory_symlink(
            std::filesystem::relative(target, link.parent_path()), link);
    }

    void LinkDriver(const std::filesystem::path& dir, const std::string& driver) {
        std::filesystem::create_directories(root_ / driver);
        std::filesystem::create_directories(dir);
        Link(dir / "driver", root_ / driver);
    }

    void AddClassTty(const std::string& tty, const std::filesystem::path& classDir,
                     const std::filesystem::path& device) {
        std::filesystem::create_directories(classDir);
        Link(classDir / "device", device);
        Link(root_ / "class/tty" / tty, classDir);
    }

    std::filesystem::path root_;
};

}  // namespace komba
