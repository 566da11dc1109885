#include <fcntl.h>
#include <sys/file.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

#include "link/EscPort.h"
#include "link/PortSystem_posix.h"
#include "link/WhileWaiting.h"

namespace komba {

namespace {

class RealSystem : public PortSystem {
public:
    int Open(const char* path, int flags) override { return ::open(path, flags); }
    int Close(int fd) override { return ::close(fd); }
    int Ioctl(int fd, unsigned long request) override { return ::ioctl(fd, request); }
    int Flock(int fd, int operation) override { return ::flock(fd, operation); }
    int TcGetAttr(int fd, termios* t) override { return ::tcgetattr(fd, t); }
    int TcSetAttr(int fd, int when, const termios* t) override { return ::tcsetattr(fd, when, t); }
    int TcFlush(int fd, int queue) override { return ::tcflush(fd, queue); }
    int TcDrain(int fd) override { return ::tcdrain(fd); }
    ssize_t Read(int fd, void* buf, size_t n) override { return ::read(fd, buf, n); }
    ssize_t Write(int fd, const void* buf, size_t n) override { return ::write(fd, buf, n); }
    int Poll(pollfd* fds, nfds_t n, int timeoutMs) override { return ::poll(fds, n, timeoutMs); }
};

// How long a write may take before the port is judged stuck: the bytes at the
// line rate many times over, plus a margin. A healthy port never comes near it.
constexpr int64_t kWriteMarginMs = 2000;

PortErrorKind KindOfOpenErrno(int err) {
    switch (err) {
        case ENOENT:
        case ENODEV:
        case ENXIO:
            return PortErrorKind::NotFound;
        case EACCES:
        case EPERM:
            return PortErrorKind::PermissionDenied;
        case EBUSY:
        case EWOULDBLOCK:
            return PortErrorKind::Busy;
        case ENOTTY:
            return PortErrorKind::NotSerial;
        default:
            return PortErrorKind::Io;
    }
}

// The descriptor of the real port this process holds exclusively (-1: none),
// for ReleaseHeldPortAtSignal. A process has one ESC port open at a time.
volatile std::sig_atomic_t gHeldPortFd = -1;

// Errors on an open descriptor that mean the device itself is gone.
bool IsGoneErrno(int err) { return err == EIO || err == ENXIO || err == ENODEV || err == EBADF; }

}  // namespace

std::shared_ptr<PortSystem> RealPortSystem() {
    static std::shared_ptr<PortSystem> system = std::make_shared<RealSystem>();
    return system;
}

struct CEscPort::Impl {
    const Clock& clock;
    std::shared_ptr<PortSystem> sys;
    int fd = -1;
    int totalTimeoutMs = kFlowReadTimeoutMs;
    PortError error;

    Impl(const Clock& c, std::shared_ptr<PortSystem> s)
        : clock(c), sys(s ? std::move(s) : RealPortSystem()) {}

    void Fail(PortErrorKind kind, int err) {
        // The first cause is the one the user needs; later failures follow from it.
        if (error.kind != PortErrorKind::None) return;
        error.kind = kind;
        error.detail = err ? std::strerror(err) : "";
    }

    // Configures the line: raw bytes at 19200 8N1. Flow control and the other
    // settings stay as the driver reports them, except what a binary pipe cannot
    // have (line editing, echo, software flow control, character translation).
    bool ApplyLine(const termios& reported) {
        termios t = reported;
        t.c_iflag &= ~(IGNBRK | BRKINT | PARMRK | ISTRIP | INLCR | IGNCR | ICRNL | IXON | IXOFF |
                       IXANY | INPCK);
        t.c_oflag &= ~OPOST;
        t.c_lflag &= ~(ECHO | ECHONL | ICANON | ISIG | IEXTEN);
        t.c_cflag &= ~(CSIZE | PARENB | CSTOPB);
        t.c_cflag |= CS8 | CREAD | CLOCAL;
        // Reads are driven by poll with deadlines, never by the driver's timers.
        t.c_cc[VMIN] = 0;
        t.c_cc[VTIME] = 0;
        cfsetispeed(&t, B19200);
        cfsetospeed(&t, B19200);
        return sys->TcSetAttr(fd, TCSANOW, &t) == 0;
    }

    bool Open(const PortLocation& port, int totalMs, bool checked) {
        Close();
        error = PortError{};
        error.path = port.path;
        totalTimeoutMs = totalMs;
        if (port.path.empty()) {
            Fail(PortErrorKind::NoPort, 0);
            return false;
        }
        fd = sys->Open(port.path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) {
            Fail(KindOfOpenErrno(errno), errno);
            return false;
        }
        // Exclusive: no second program may open the port while we hold it.
        if (sys->Ioctl(fd, TIOCEXCL) != 0) {
            int err = errno;
            Fail(err == ENOTTY ? PortErrorKind::NotSerial : PortErrorKind::Io, err);
            Close();
            return false;
        }
        if (sys == RealPortSystem()) gHeldPortFd = fd;
        // Programs that opened the port before us are not kept out by TIOCEXCL;
        // the advisory lock catches the ones that lock as well.
        if (sys->Flock(fd, LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK) {
            Fail(PortErrorKind::Busy, EWOULDBLOCK);
            Close();
            return false;
        }
        termios reported{};
        if (checked) {
            if (Purge() && sys->TcGetAttr(fd, &reported) == 0 && ApplyLine(reported)) {
                clock.SleepMs(clock.Scale(kMonitorSettleMs));
            }
        } else {
            Purge();
            if (sys->TcGetAttr(fd, &reported) == 0) ApplyLine(reported);
        }
        return fd >= 0;
    }

    bool Purge() {
        if (fd < 0) return false;
        return sys->TcFlush(fd, TCIOFLUSH) == 0;
    }

    bool Write(const uint8_t* data, size_t count) {
        if (fd < 0) return false;
        const int64_t deadline =
            clock.NowMs() + clock.Scale(kWriteMarginMs + static_cast<int64_t>(count));
        size_t done = 0;
        while (done < count) {
            ssize_t n = sys->Write(fd, data + done, count - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            if (n < 0 && errno == EINTR) continue;
            if (n < 0 && errno != EAGAIN) {
                int err = errno;
                Fail(IsGoneErrno(err) ? PortErrorKind::Vanished : PortErrorKind::Io, err);
                return false;
            }
            int64_t left = deadline - clock.NowMs();
            if (left <= 0) {
                Fail(PortErrorKind::Io, ETIMEDOUT);
                return false;
            }
            pollfd p{fd, POLLOUT, 0};
            if (sys->Poll(&p, 1, static_cast<int>(left)) < 0 && errno != EINTR) {
                Fail(PortErrorKind::Io, errno);
                return false;
            }
            if (p.revents & (POLLHUP | POLLERR | POLLNVAL)) {
                Fail(PortErrorKind::Vanished, EIO);
                return false;
            }
        }
        return true;
    }

    bool Read(uint8_t* buffer, size_t count, int replyTimeoutMs) {
        if (fd < 0) return false;
        const int64_t start = clock.NowMs();
        const int64_t replyDeadline = start + clock.Scale(2 * static_cast<int64_t>(replyTimeoutMs));
        const int64_t totalDeadline = start + clock.Scale(totalTimeoutMs);
        // Bytes go straight into the caller's buffer as they arrive, and only
        // while this call runs: nothing lands there after Read has returned.
        // With a front end waiting its turn (see WhileWaiting.h) the port is
        // watched in slices; bytes that came in while the front end had its turn
        // are taken before a deadline is judged passed, so a turn never turns a
        // reply that was in time into a missing one.
        const bool sliced = WhileWaitingInstalled();
        bool unwatched = false;  // the front end had a turn since the last look
        size_t got = 0;
        while (got < count) {
            const int64_t now = clock.NowMs();
            const int64_t until = totalDeadline < replyDeadline ? totalDeadline : replyDeadline;
            int64_t wait = until - now;
            if (wait <= 0) {
                if (!unwatched) return totalDeadline < replyDeadline;
                wait = 0;  // one last look at what arrived during the turn
            } else if (sliced && wait > kWhileWaitingSliceMs) {
                wait = kWhileWaitingSliceMs;
            }
            unwatched = false;
            pollfd p{fd, POLLIN, 0};
            int r = sys->Poll(&p, 1, static_cast<int>(wait));
            if (r < 0) {
                if (errno == EINTR) continue;
                Fail(PortErrorKind::Io, errno);
                return false;
            }
            if (sliced) {
                const WaitTurn turn = WhileWaiting();
                // Abandoned as a reply that did not come: the flow decides what next.
                if (turn == WaitTurn::Abandon) return false;
                if (turn == WaitTurn::Ran) {
                    unwatched = true;
                    if (r == 0) continue;
                }
            }
            if (r == 0) continue;
            if ((p.revents & POLLIN) == 0) {
                Fail(PortErrorKind::Vanished, EIO);
                return false;
            }
            ssize_t n = sys->Read(fd, buffer + got, count - got);
            if (n > 0) {
                got += static_cast<size_t>(n);
            } else if (n == 0) {
                Fail(PortErrorKind::Vanished, EIO);
                return false;
            } else if (errno != EAGAIN && errno != EINTR) {
                int err = errno;
                Fail(IsGoneErrno(err) ? PortErrorKind::Vanished : PortErrorKind::Io, err);
                return false;
            }
        }
        return true;
    }

    void Close() {
        if (fd < 0) return;
        // The last command (the loader's leave, a card's last byte) must reach the
        // line before the descriptor goes; a port that is gone has nothing to drain.
        if (error.kind != PortErrorKind::Vanished) sys->TcDrain(fd);
        // A pseudo-terminal keeps the exclusive flag after close; left set, it
        // would lock every other user (and our own next open) out of the port.
        sys->Ioctl(fd, TIOCNXCL);
        if (gHeldPortFd == fd) gHeldPortFd = -1;
        sys->Close(fd);
        fd = -1;
    }
};

void ReleaseHeldPortAtSignal() {
    const int fd = gHeldPortFd;
    if (fd >= 0) ::ioctl(fd, TIOCNXCL);
}

CEscPort::CEscPort(const Clock& clock, std::shared_ptr<PortSystem> system)
    : impl_(std::make_unique<Impl>(clock, std::move(system))) {}

CEscPort::~CEscPort() { impl_->Close(); }

bool CEscPort::OpenMonitor(const PortLocation& port) {
    return impl_->Open(port, kMonitorReadTimeoutMs, true);
}
bool CEscPort::OpenUnchecked(const PortLocation& port, int totalReadTimeoutMs) {
    return impl_->Open(port, totalReadTimeoutMs, false);
}
bool CEscPort::IsOpen() const { return impl_->fd >= 0; }
bool CEscPort::Purge() { return impl_->Purge(); }
bool CEscPort::Write(const uint8_t* data, size_t count) { return impl_->Write(data, count); }
bool CEscPort::Read(uint8_t* buffer, size_t count, int replyTimeoutMs) {
    return impl_->Read(buffer, count, replyTimeoutMs);
}
void CEscPort::Close() { impl_->Close(); }
const PortError& CEscPort::LastError() const { return impl_->error; }

}  // namespace komba
