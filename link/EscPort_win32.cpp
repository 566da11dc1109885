#include <windows.h>

#include <cstring>
#include <vector>

#include "link/discovery/ComPortName_win32.h"
#include "link/EscPort.h"
#include "link/WhileWaiting.h"

namespace komba {

namespace {

// How long an abandoned read may take to acknowledge its cancellation before it
// is parked; a healthy driver answers at once.
constexpr DWORD kCancelWaitMs = 1000;

class Event {
public:
    // Unsignalled, auto-reset.
    Event() : h_(CreateEventA(nullptr, FALSE, FALSE, nullptr)) {}
    ~Event() {
        if (h_ != nullptr) CloseHandle(h_);
    }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;
    HANDLE get() const { return h_; }

private:
    HANDLE h_;
};

// One overlapped read. The system writes into `data` and `ov` until the read has
// completed, so the record lives until then, even past the Read call that began it.
struct PendingRead {
    explicit PendingRead(size_t count) : data(count) {
        std::memset(&ov, 0, sizeof ov);
        ov.hEvent = event.get();
    }
    Event event;
    OVERLAPPED ov;
    std::vector<uint8_t> data;
};

std::string SystemMessage(DWORD code) {
    char* text = nullptr;
    const DWORD n = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr) LocalFree(text);
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == '.' || message.back() == ' ')) {
        message.pop_back();
    }
    return message.empty() ? "error " + std::to_string(code) : message;
}

PortErrorKind KindOfOpenError(DWORD code) {
    switch (code) {
        case ERROR_FILE_NOT_FOUND:
        case ERROR_PATH_NOT_FOUND:
        case ERROR_INVALID_NAME:
        case ERROR_BAD_NETPATH:
            return PortErrorKind::NotFound;
        // A COM port that another program holds answers with access denied.
        case ERROR_ACCESS_DENIED:
        case ERROR_SHARING_VIOLATION:
        case ERROR_BUSY:
            return PortErrorKind::Busy;
        default:
            return PortErrorKind::Io;
    }
}

bool IsTimeoutError(DWORD code) { return code == ERROR_TIMEOUT || code == ERROR_SEM_TIMEOUT; }

// Errors on an open port that mean the bridge itself is gone.
bool IsGoneError(DWORD code) {
    return code == ERROR_ACCESS_DENIED || code == ERROR_BAD_COMMAND ||
           code == ERROR_DEVICE_NOT_CONNECTED || code == ERROR_GEN_FAILURE ||
           code == ERROR_DEVICE_REMOVED || code == ERROR_INVALID_HANDLE ||
           code == ERROR_FILE_NOT_FOUND;
}

}  // namespace

struct CEscPort::Impl {
    const Clock& clock;
    HANDLE handle = INVALID_HANDLE_VALUE;
    PortError error;
    // Reads whose wait ended before the system let go of them.
    std::vector<std::unique_ptr<PendingRead>> abandoned;

    explicit Impl(const Clock& c) : clock(c) {}
    ~Impl() { Close(); }
    Impl(const Impl&) = delete;
    Impl& operator=(const Impl&) = delete;

    void Fail(PortErrorKind kind, DWORD code) {
        // The first cause is the one the user needs; later failures follow from it.
        if (error.kind != PortErrorKind::None) return;
        error.kind = kind;
        error.detail = code ? SystemMessage(code) : "";
    }

    void FailTransfer(DWORD code) {
        Fail(IsGoneError(code) ? PortErrorKind::Vanished : PortErrorKind::Io, code);
        DWORD errors = 0;
        ClearCommError(handle, &errors, nullptr);
    }

    // The line: 19200 baud, 8 data bits, no parity, one stop bit. Everything else
    // in the block (flow control, special characters) stays as the driver has it.
    bool ApplySettings(int totalReadTimeoutMs) {
        DCB dcb{};
        dcb.DCBlength = sizeof dcb;
        const bool stateRead = GetCommState(handle, &dcb) != 0;
        DCB line = dcb;
        line.BaudRate = CBR_19200;
        line.ByteSize = 8;
        line.Parity = NOPARITY;
        line.StopBits = ONESTOPBIT;
        COMMTIMEOUTS timeouts{};
        if (GetCommTimeouts(handle, &timeouts)) {
            timeouts.ReadTotalTimeoutConstant = static_cast<DWORD>(clock.Scale(totalReadTimeoutMs));
            SetCommTimeouts(handle, &timeouts);
        }
        return stateRead && SetCommState(handle, &line) != 0;
    }

    bool Open(const PortLocation& port, int totalMs, bool checked) {
        Close();
        error = PortError{};
        const std::string path = ComDevicePath(port);
        error.path = port.path.empty() ? path : port.path;
        if (path.empty()) {
            Fail(PortErrorKind::NoPort, 0);
            return false;
        }
        // Exclusive (no sharing), existing device only, overlapped.
        handle = CreateFileA(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr, OPEN_EXISTING,
                             FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OVERLAPPED, nullptr);
        if (handle == INVALID_HANDLE_VALUE) {
            const DWORD code = GetLastError();
            Fail(KindOfOpenError(code), code);
            return false;
        }
        if (GetFileType(handle) != FILE_TYPE_CHAR) {
            Fail(PortErrorKind::NotSerial, 0);
            Close();
            return false;
        }
        if (checked) {
            DCB reported{};
            reported.DCBlength = sizeof reported;
            if (Purge() && GetCommState(handle, &reported) && ApplySettings(totalMs)) {
                clock.SleepMs(clock.Scale(kMonitorSettleMs));
            }
        } else {
            Purge();
            ApplySettings(totalMs);
        }
        return handle != INVALID_HANDLE_VALUE;
    }

    bool Purge() {
        if (handle == INVALID_HANDLE_VALUE) return false;
        const bool ok =
            PurgeComm(handle, PURGE_TXABORT | PURGE_RXABORT | PURGE_TXCLEAR | PURGE_RXCLEAR) != 0;
        ReleaseFinishedReads();
        return ok;
    }

    bool Write(const uint8_t* data, size_t count) {
        if (handle == INVALID_HANDLE_VALUE) return false;
        if (count > MAXDWORD) return false;
        Event event;
        if (event.get() == nullptr) {
            Fail(PortErrorKind::Io, GetLastError());
            return false;
        }
        OVERLAPPED ov{};
        ov.hEvent = event.get();
        DWORD written = 0;
        bool ok = WriteFile(handle, data, static_cast<DWORD>(count), &written, &ov) != 0;
        if (!ok) {
            if (GetLastError() != ERROR_IO_PENDING) {
                FailTransfer(GetLastError());
                return false;
            }
            // Writing has no deadline: the bytes leave at the line rate.
            WaitForSingleObject(event.get(), INFINITE);
            ok = GetOverlappedResult(handle, &ov, &written, FALSE) != 0;
            if (!ok) {
                FailTransfer(GetLastError());
                return false;
            }
        }
        return written == count;
    }

    // True when the read finished within `waitMs`. With a front end waiting its
    // turn (see WhileWaiting.h) the wait goes in slices, with one last look after
    // the deadline at what finished during a turn; a turn that asks to abandon
    // ends it as a late read. The turn is offered after every look, also one that
    // found the read finished: a run of replies that each come within a slice (a
    // flash's records) would otherwise keep the front end from its events for the
    // whole run. WhileWaiting itself keeps the turns a slice apart.
    bool WaitForRead(HANDLE event, DWORD waitMs) {
        if (!WhileWaitingInstalled()) return WaitForSingleObject(event, waitMs) == WAIT_OBJECT_0;
        const int64_t end = clock.NowMs() + static_cast<int64_t>(waitMs);
        for (;;) {
            const int64_t left = end - clock.NowMs();
            const int64_t slice = left <= 0 ? 0
                                  : left < kWhileWaitingSliceMs ? left
                                                                : kWhileWaitingSliceMs;
            const bool finished =
                WaitForSingleObject(event, static_cast<DWORD>(slice)) == WAIT_OBJECT_0;
            if (!finished && left <= 0) return false;
            if (WhileWaiting() == WaitTurn::Abandon) return false;
            if (finished) return true;
        }
    }

    bool Read(uint8_t* buffer, size_t count, int replyTimeoutMs) {
        if (handle == INVALID_HANDLE_VALUE) return false;
        if (count == 0) return true;
        if (count > MAXDWORD) return false;
        auto read = std::make_unique<PendingRead>(count);
        if (read->event.get() == nullptr) {
            Fail(PortErrorKind::Io, GetLastError());
            return false;
        }
        // The system fills the record's own buffer; the caller's gets only what
        // arrived, and only before Read returns.
        DWORD got = 0;
        if (ReadFile(handle, read->data.data(), static_cast<DWORD>(count), &got, &read->ov)) {
            std::memcpy(buffer, read->data.data(), got);
            return true;
        }
        const DWORD started = GetLastError();
        if (IsTimeoutError(started)) {
            // Ended at once by the port's total time-out: a finished read.
            got = static_cast<DWORD>(read->ov.InternalHigh);
            std::memcpy(buffer, read->data.data(), got <= count ? got : 0);
            return true;
        }
        if (started != ERROR_IO_PENDING) {
            FailTransfer(started);
            return false;
        }
        const int64_t twiceReply = 2 * static_cast<int64_t>(replyTimeoutMs);
        const DWORD waitMs = static_cast<DWORD>(clock.Scale(twiceReply));
        const bool inTime = WaitForRead(read->event.get(), waitMs);
        if (inTime) {
            // The port's total time-out ends the read as a finished one, whatever
            // arrived; some drivers report that end as a time-out status.
            if (!GetOverlappedResult(handle, &read->ov, &got, FALSE) &&
                !IsTimeoutError(GetLastError())) {
                // A transfer that failed is not a finished read.
                FailTransfer(GetLastError());
                return false;
            }
            if (got > count) got = 0;
            std::memcpy(buffer, read->data.data(), got);
            return true;
        }
        // Missed deadline: cancel the transfer; what arrived so far is kept.
        CancelIoEx(handle, &read->ov);
        if (WaitForSingleObject(read->event.get(), kCancelWaitMs) == WAIT_OBJECT_0 ||
            HasOverlappedIoCompleted(&read->ov)) {
            got = 0;
            GetOverlappedResult(handle, &read->ov, &got, FALSE);
            if (got > count) got = 0;
            std::memcpy(buffer, read->data.data(), got);
        } else {
            abandoned.push_back(std::move(read));
        }
        return false;
    }

    void ReleaseFinishedReads() {
        for (auto it = abandoned.begin(); it != abandoned.end();) {
            if (HasOverlappedIoCompleted(&(*it)->ov)) {
                it = abandoned.erase(it);
            } else {
                ++it;
            }
        }
    }

    void Close() {
        if (handle == INVALID_HANDLE_VALUE) return;
        // The last command (the loader's leave, a card's last byte) must reach the
        // line before the handle goes; a port that is gone has nothing to flush.
        if (error.kind != PortErrorKind::Vanished) FlushFileBuffers(handle);
        if (!abandoned.empty()) {
            CancelIoEx(handle, nullptr);
            for (auto& read : abandoned) {
                WaitForSingleObject(read->event.get(), kCancelWaitMs);
            }
            ReleaseFinishedReads();
        }
        CloseHandle(handle);
        handle = INVALID_HANDLE_VALUE;
        // A driver that never gave a read back may still write into its record:
        // such a record is left to the process rather than freed under it.
        for (auto& read : abandoned) read.release();
        abandoned.clear();
    }
};

CEscPort::CEscPort(const Clock& clock, std::shared_ptr<PortSystem>)
    : impl_(std::make_unique<Impl>(clock)) {}

CEscPort::~CEscPort() { impl_->Close(); }

bool CEscPort::OpenMonitor(const PortLocation& port) {
    return impl_->Open(port, kMonitorReadTimeoutMs, true);
}
bool CEscPort::OpenUnchecked(const PortLocation& port, int totalReadTimeoutMs) {
    return impl_->Open(port, totalReadTimeoutMs, false);
}
bool CEscPort::IsOpen() const { return impl_->handle != INVALID_HANDLE_VALUE; }
bool CEscPort::Purge() { return impl_->Purge(); }
bool CEscPort::Write(const uint8_t* data, size_t count) { return impl_->Write(data, count); }
bool CEscPort::Read(uint8_t* buffer, size_t count, int replyTimeoutMs) {
    return impl_->Read(buffer, count, replyTimeoutMs);
}
void CEscPort::Close() { impl_->Close(); }
const PortError& CEscPort::LastError() const { return impl_->error; }

}  // namespace komba
