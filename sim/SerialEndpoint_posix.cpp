/*
 * Opens the simulator's side of the serial line, either a new pseudo-terminal or an existing
 * device, set to raw 19200 baud 8N1. UniqueFd holds one descriptor and closes the one it holds
 * when it is given another. For a pseudo-terminal the master end becomes the endpoint's io in
 * non-blocking mode, the slave stays held in slaveKeep, and its path is what the host opens.
 */
#include "sim/SerialEndpoint_posix.h"

#include <fcntl.h>
#include <stdlib.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <utility>

namespace komba::sim {
namespace {

// Must be called right after the failing call, before anything else can change errno.
std::string Failure(const std::string& what) { return what + ": " + std::strerror(errno); }

bool SetRaw19200(int fd, std::string& error) {
    termios tio{};
    if (tcgetattr(fd, &tio) != 0) {
        error = Failure("tcgetattr");
        return false;
    }
    cfmakeraw(&tio);
    // cfmakeraw turns off echo and line editing and sets 8 data bits. CLOCAL ignores the modem
    // lines and CREAD enables the receiver; clearing CSTOPB, PARENB and CRTSCTS gives one stop
    // bit, no parity and no hardware flow control.
    tio.c_cflag |= CLOCAL | CREAD;
    tio.c_cflag &= ~static_cast<tcflag_t>(CSTOPB | PARENB | CRTSCTS);
    // A blocking read returns as soon as one byte is there, with no timer.
    tio.c_cc[VMIN] = 1;
    tio.c_cc[VTIME] = 0;
    if (cfsetispeed(&tio, B19200) != 0 || cfsetospeed(&tio, B19200) != 0 ||
        tcsetattr(fd, TCSANOW, &tio) != 0) {
        error = Failure("setting the line to 19200 8N1 raw");
        return false;
    }
    return true;
}

}  // namespace

UniqueFd& UniqueFd::operator=(UniqueFd&& other) noexcept {
    // Takes the other's descriptor, closing any this one held.
    if (this != &other) Reset(other.Release());
    return *this;
}

int UniqueFd::Release() {
    int fd = fd_;
    fd_ = -1;
    return fd;
}

void UniqueFd::Reset(int fd) {
    // -1 means no descriptor is held.
    if (fd_ >= 0) close(fd_);
    fd_ = fd;
}

bool OpenPseudoTerminal(SerialEndpoint& out, std::string& error) {
    UniqueFd master(posix_openpt(O_RDWR | O_NOCTTY));
    if (!master.Valid()) {
        error = Failure("posix_openpt");
        return false;
    }
    // Both calls are needed before the slave side can be opened.
    if (grantpt(master.Get()) != 0 || unlockpt(master.Get()) != 0) {
        error = Failure("grantpt/unlockpt");
        return false;
    }
    const char* name = ptsname(master.Get());
    if (name == nullptr) {
        error = Failure("ptsname");
        return false;
    }
    std::string path = name;
    UniqueFd slave(open(path.c_str(), O_RDWR | O_NOCTTY));
    if (!slave.Valid()) {
        error = Failure("opening " + path);
        return false;
    }
    // Line settings are applied on the slave side, the end the host uses.
    if (!SetRaw19200(slave.Get(), error)) return false;
    int flags = fcntl(master.Get(), F_GETFL);
    // The master becomes non-blocking, so a read with no bytes waiting returns at once instead of
    // stalling.
    if (flags < 0 || fcntl(master.Get(), F_SETFL, flags | O_NONBLOCK) != 0) {
        error = Failure("fcntl");
        return false;
    }
    out.io = std::move(master);
    out.slaveKeep = std::move(slave);
    out.path = path;
    return true;
}

bool OpenDevice(const std::string& path, SerialEndpoint& out, std::string& error) {
    // O_NOCTTY keeps the device from becoming the process's controlling terminal.
    UniqueFd fd(open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK));
    if (!fd.Valid()) {
        error = Failure("opening " + path);
        return false;
    }
    if (!SetRaw19200(fd.Get(), error)) return false;
    out.io = std::move(fd);
    // Closes any slave kept from an earlier pseudo-terminal on this endpoint.
    out.slaveKeep.Reset();
    out.path = path;
    return true;
}

}  // namespace komba::sim
