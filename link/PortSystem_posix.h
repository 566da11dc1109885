#pragma once
// The POSIX calls behind CEscPort, as an interface so a test can record the
// exact sequence (the exclusive flag must be cleared before every close).
#include <poll.h>
#include <sys/types.h>
#include <termios.h>

#include <memory>

namespace komba {

class PortSystem {
public:
    virtual ~PortSystem() = default;
    virtual int Open(const char* path, int flags) = 0;
    virtual int Close(int fd) = 0;
    virtual int Ioctl(int fd, unsigned long request) = 0;
    virtual int Flock(int fd, int operation) = 0;
    virtual int TcGetAttr(int fd, termios* t) = 0;
    virtual int TcSetAttr(int fd, int when, const termios* t) = 0;
    virtual int TcFlush(int fd, int queue) = 0;
    virtual int TcDrain(int fd) = 0;
    virtual ssize_t Read(int fd, void* buf, size_t n) = 0;
    virtual ssize_t Write(int fd, const void* buf, size_t n) = 0;
    virtual int Poll(pollfd* fds, nfds_t n, int timeoutMs) = 0;
};

// The real calls.
std::shared_ptr<PortSystem> RealPortSystem();

}  // namespace komba
