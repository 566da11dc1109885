#pragma once
// Fetches one URL into memory in a single blocking call and turns the client's
// progress into short status texts (the update check's downloader).
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace komba {

// A window whose text mirrors the download status; it repaints at once.
class WebGrabStatusWindow {
public:
    virtual ~WebGrabStatusWindow() = default;
    virtual void ShowStatus(const std::string& text) = 0;
};

#if defined(__GNUC__)
#define KOMBA_PRINTF_FORMAT(f, a) __attribute__((format(printf, f, a)))
#else
#define KOMBA_PRINTF_FORMAT(f, a)
#endif

// Receives trace lines (the debugger output).
using WebGrabTrace = std::function<void(const std::string&)>;

// Progress events, numbered as the status callback receives them.
enum WebGrabStatus : uint32_t {
    kStatusResolvingName = 10,
    kStatusNameResolved = 11,
    kStatusConnectingToServer = 20,
    kStatusConnectedToServer = 21,
    kStatusSendingRequest = 30,
    kStatusRequestSent = 31,
    kStatusReceivingResponse = 40,
    kStatusResponseReceived = 41,
    kStatusClosingConnection = 50,
    kStatusConnectionClosed = 51,
    kStatusHandleCreated = 60,
    kStatusHandleClosing = 70,
    kStatusRequestComplete = 100,
};

// The internet session: agent name, status window and the latest status text.
class CWebGrabSession {
public:
    explicit CWebGrabSession(std::string agent, WebGrabTrace trace = {});
    virtual ~CWebGrabSession();
    CWebGrabSession(const CWebGrabSession&) = delete;
    CWebGrabSession& operator=(const CWebGrabSession&) = delete;

    // Formats the text, traces it, keeps it and mirrors it in the status window.
    void SetStatus(const char* format, ...) KOMBA_PRINTF_FORMAT(2, 3);
    // One progress event; `info` is the event's data (a text for the name events,
    // two 32-bit words for the completion).
    virtual void OnStatusCallback(uintptr_t context, uint32_t status, const void* info,
                                  uint32_t length);

    const std::string& Agent() const { return agent_; }
    const std::string& StatusText() const { return statusText_; }
    void SetStatusWindow(WebGrabStatusWindow* window) { statusWindow_ = window; }
    WebGrabStatusWindow* StatusWindow() const { return statusWindow_; }

private:
    std::string agent_;
    WebGrabTrace trace_;
    WebGrabStatusWindow* statusWindow_ = nullptr;
    std::string statusText_;
};

class CWebGrab {
public:
    // Bodies above this size fail the fetch instead of filling the memory.
    static constexpr size_t kDefaultMaxBody = 64u * 1024 * 1024;
    // The most one read hands over.
    static constexpr size_t kChunkSize = 4095;

    explicit CWebGrab(WebGrabTrace trace = {});
    virtual ~CWebGrab();
    CWebGrab(const CWebGrab&) = delete;
    CWebGrab& operator=(const CWebGrab&) = delete;

    // GET `url` into `output`. True when the transfer ended normally, whatever the
    // HTTP status; false with the reason in StatusText(). After a read error the
    // output keeps what arrived; after an oversized body it is empty.
    bool GetFile(const std::string& url, std::string& output, const std::string& agent,
                 WebGrabStatusWindow* statusWindow);
    // Replaces the session; true when one exists afterwards.
    bool Initialise(const std::string& agent, WebGrabStatusWindow* statusWindow);
    void Close();

    // KiB per second of the current or last fetch.
    double TransferRate() const { return transferRate_; }
    // The HTTP status of the last fetch's final response (after redirects);
    // 0 when no response arrived.
    long HttpStatus() const { return httpStatus_; }
    // The session's latest status text; empty without a session.
    std::string StatusText() const { return session_ ? session_->StatusText() : ""; }
    CWebGrabSession* Session() const { return session_.get(); }

    // A server that does not accept within `connectSeconds`, or sends nothing for
    // `stallSeconds`, fails the fetch.
    void SetTimeouts(long connectSeconds, long stallSeconds) {
        connectTimeout_ = connectSeconds;
        stallTimeout_ = stallSeconds;
    }
    // The whole fetch ends as failed after `seconds` (0: no limit), so that a
    // server dripping just fast enough to pass the stall limit cannot hold it.
    void SetTotalTimeout(long seconds) { totalTimeout_ = seconds; }
    // Asked while the fetch runs (at least once a second); true ends it as
    // failed with the status "Stopped".
    void SetCancel(std::function<bool()> cancelled) { cancelled_ = std::move(cancelled); }
    void SetMaxBody(size_t bytes) { maxBody_ = bytes; }

private:
    struct Transfer;
    friend struct Transfer;

    // The start of every fetch: the output emptied, a session made if there is
    // none, the status window taken and the rate reset. Null when no session
    // could be made.
    CWebGrabSession* BeginFetch(std::string& output, const std::string& agent,
                                WebGrabStatusWindow* statusWindow);

    WebGrabTrace trace_;
    std::unique_ptr<CWebGrabSession> session_;
    double transferRate_ = 0;
    long httpStatus_ = 0;
    long connectTimeout_ = 15;
    long stallTimeout_ = 30;
    long totalTimeout_ = 0;
    std::function<bool()> cancelled_;
    size_t maxBody_ = kDefaultMaxBody;
};

}  // namespace komba
