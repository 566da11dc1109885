// CWebGrab on WinINet, the HTTP client of the platform: it brings the system's
// proxy settings, its certificate store and its status events with it.
#include <windows.h>
#include <wininet.h>

#include <cctype>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

#include "update/webgrab.h"

namespace komba {

namespace {

// Context passed to InternetOpenUrlA; WinINet hands it back to OnInternetStatus.
constexpr uintptr_t kContext = 1;
// Messages handed to the user are cut to this length.
constexpr size_t kMaxMessage = 255;

// Sole owner of one WinINet handle. Reset closes the held handle before taking the new one, and
// destruction closes it.
class InetHandle {
public:
    explicit InetHandle(HINTERNET h = nullptr) : h_(h) {}
    ~InetHandle() { Reset(); }
    InetHandle(const InetHandle&) = delete;
    InetHandle& operator=(const InetHandle&) = delete;
    HINTERNET get() const { return h_; }
    void Reset(HINTERNET h = nullptr) {
        if (h_ != nullptr) InternetCloseHandle(h_);
        h_ = h;
    }

private:
    HINTERNET h_;
};

// The session CWebGrab keeps between fetches, with the client's session handle.
class WinInetSession : public CWebGrabSession {
public:
    // Adds the WinINet session handle, which closes when the session is destroyed in Close.
    WinInetSession(const std::string& agent, WebGrabTrace trace)
        : CWebGrabSession(agent, std::move(trace)) {}
    InetHandle internet;
};

// Status events arrive on the fetching thread while a client call runs; this is
// the session they belong to.
thread_local CWebGrabSession* currentSession = nullptr;

// Points currentSession at the fetching session for one scope and restores the previous value on
// exit, so events arriving outside a fetch are dropped.
class CurrentSession {
public:
    explicit CurrentSession(CWebGrabSession& s) : previous_(currentSession) {
        currentSession = &s;
    }
    ~CurrentSession() { currentSession = previous_; }
    CurrentSession(const CurrentSession&) = delete;
    CurrentSession& operator=(const CurrentSession&) = delete;

private:
    CWebGrabSession* previous_;
};

// WinINet's status numbers match the enum values, so codes pass through unchanged; only the
// completion data is repacked.
void CALLBACK OnInternetStatus(HINTERNET, DWORD_PTR context, DWORD status, LPVOID info,
                               DWORD length) {
    if (currentSession == nullptr) return;
    const uint32_t words[2] = {0, 0};
    if (status == INTERNET_STATUS_REQUEST_COMPLETE && info != nullptr &&
        length >= sizeof(INTERNET_ASYNC_RESULT)) {
        // The two INTERNET_ASYNC_RESULT fields are narrowed to 32 bits, giving the 8-byte form the
        // session decodes.
        const auto* result = static_cast<const INTERNET_ASYNC_RESULT*>(info);
        const uint32_t packed[2] = {static_cast<uint32_t>(result->dwResult),
                                    static_cast<uint32_t>(result->dwError)};
        currentSession->OnStatusCallback(context, status, packed, sizeof packed);
        return;
    }
    if (status == INTERNET_STATUS_REQUEST_COMPLETE) {
        // A completion without usable data is sent with length 0, which the session shows as plain
        // "Request complete".
        currentSession->OnStatusCallback(context, status, words, 0);
        return;
    }
    // For the name events, `info` is WinINet's text; InfoText stops at its NUL.
    currentSession->OnStatusCallback(context, status, info, length);
}

// The client's text for one of its error codes.
std::string InternetMessage(DWORD code) {
    char* text = nullptr;
    // The message is looked up in wininet.dll first, then in the system table.
    // FORMAT_MESSAGE_ALLOCATE_BUFFER makes Windows allocate `text`, which must be freed with
    // LocalFree.
    DWORD n = FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_HMODULE |
                                 FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
                             GetModuleHandleA("wininet.dll"), code, 0,
                             reinterpret_cast<char*>(&text), 0, nullptr);
    std::string message = n > 0 && text != nullptr ? std::string(text, n) : std::string();
    if (text != nullptr) LocalFree(text);
    // Trailing CR and LF characters are stripped. An unknown code falls back to "Internet error"
    // plus the number.
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r')) {
        message.pop_back();
    }
    if (message.empty()) message = "Internet error " + std::to_string(code);
    if (message.size() > kMaxMessage) message.resize(kMaxMessage);
    return message;
}

// Only web addresses: a URL must not read local files or talk other protocols.
bool IsWebUrl(const std::string& url) {
    auto starts = [&](const char* scheme) {
        const size_t n = std::strlen(scheme);
        if (url.size() <= n) return false;
        for (size_t i = 0; i < n; ++i) {
            if (std::tolower(static_cast<unsigned char>(url[i])) != scheme[i]) return false;
        }
        return true;
    };
    return starts("http://") || starts("https://");
}

}  // namespace

// ---------------------------------------------------------------------------
// CWebGrab

bool CWebGrab::Initialise(const std::string& agent, WebGrabStatusWindow* statusWindow) {
    // The old session is dropped first, so a failure leaves no session.
    Close();
    auto session = std::make_unique<WinInetSession>(agent, trace_);
    // The system's pre-configured access: its proxy settings.
    session->internet.Reset(
        InternetOpenA(agent.c_str(), INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0));
    if (session->internet.get() == nullptr) return false;
    // Without status events the session still works.
    InternetSetStatusCallbackA(session->internet.get(), OnInternetStatus);
    session->SetStatusWindow(statusWindow);
    session_ = std::move(session);
    return true;
}

bool CWebGrab::GetFile(const std::string& url, std::string& output, const std::string& agent,
                       WebGrabStatusWindow* statusWindow) {
    CWebGrabSession* started = BeginFetch(output, agent, statusWindow);
    if (started == nullptr) return false;
    // The cast holds because Initialise in this file makes every session as a WinInetSession.
    auto& session = static_cast<WinInetSession&>(*started);
    CurrentSession events(session);

    // The scheme is checked before any network call.
    if (!IsWebUrl(url)) {
        session.SetStatus("%s", "Only http and https addresses can be fetched");
        return false;
    }
    // Seconds are converted to milliseconds. The options are set on every fetch, so a later
    // SetTimeouts takes effect on the existing session.
    DWORD connectMs = static_cast<DWORD>(connectTimeout_ * 1000);
    DWORD stallMs = static_cast<DWORD>(stallTimeout_ * 1000);
    InternetSetOptionA(session.internet.get(), INTERNET_OPTION_CONNECT_TIMEOUT, &connectMs,
                       sizeof connectMs);
    InternetSetOptionA(session.internet.get(), INTERNET_OPTION_RECEIVE_TIMEOUT, &stallMs,
                       sizeof stallMs);

    // `began` covers connecting and headers for the total limit; `start` below covers only the
    // body, for the rate.
    const auto began = std::chrono::steady_clock::now();
    InetHandle request(InternetOpenUrlA(
        session.internet.get(), url.c_str(), nullptr, 0,
        INTERNET_FLAG_TRANSFER_BINARY | INTERNET_FLAG_RELOAD | INTERNET_FLAG_NO_CACHE_WRITE,
        kContext));
    // The status reports WinINet's text for the error returned by GetLastError.
    if (request.get() == nullptr) {
        session.SetStatus("%s", InternetMessage(GetLastError()).c_str());
        return false;
    }

    DWORD status = 0;
    DWORD statusSize = sizeof status;
    // The status code is read as a number. If the query fails, the 0 from BeginFetch stays.
    if (HttpQueryInfoA(request.get(), HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER, &status,
                       &statusSize, nullptr)) {
        httpStatus_ = static_cast<long>(status);
    }

    const auto start = std::chrono::steady_clock::now();
    std::vector<char> chunk(kChunkSize + 1);
    for (;;) {
        DWORD n = 0;
        // A failed read returns false and keeps what already arrived in `output`.
        if (!InternetReadFile(request.get(), chunk.data(), static_cast<DWORD>(kChunkSize), &n)) {
            session.SetStatus("%s", InternetMessage(GetLastError()).c_str());
            return false;
        }
        if (n == 0) break;
        // Checked between reads; one read waits at most the stall limit.
        if (cancelled_ && cancelled_()) {
            session.SetStatus("%s", "Stopped");
            return false;
        }
        if (totalTimeout_ > 0 &&
            std::chrono::steady_clock::now() - began > std::chrono::seconds(totalTimeout_)) {
            session.SetStatus("The transfer took longer than %ld seconds", totalTimeout_);
            return false;
        }
        // Same non-wrapping size test as on POSIX; the partial body is discarded and its memory
        // released.
        if (n > maxBody_ - output.size()) {
            output.clear();
            output.shrink_to_fit();
            session.SetStatus("The response is larger than %llu bytes",
                              static_cast<unsigned long long>(maxBody_));
            return false;
        }
        output.append(chunk.data(), n);
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int total = static_cast<int>(output.size());
        if (seconds > 0) {
            transferRate_ = static_cast<double>(total) / 1024.0 / seconds;
            session.SetStatus("Read %d bytes (%0.1f Kb/s)", total, transferRate_);
        } else {
            session.SetStatus("Read %d bytes", total);
            transferRate_ = total;
        }
    }
    // The request handle is closed before the status is cleared, so its closing events come first.
    request.Reset();
    session.SetStatus("%s", "");
    return true;
}

}  // namespace komba
