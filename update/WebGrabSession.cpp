/*
 * Turns numbered progress events into short status texts and holds the start of a fetch that both
 * clients share. Each event enters OnStatusCallback, which builds a text and passes it to
 * SetStatus. SetStatus keeps the text as the latest status, sends it to the trace and repaints the
 * status window when one is set. BeginFetch runs at the top of every GetFile: it clears the
 * output, calls the client's Initialise only when no session exists, and resets the rate and HTTP
 * status.
 */
#include "update/webgrab.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <vector>

// The session's status texts are the same whatever carries the request (libcurl here,
// WinINet on Windows): both turn their progress into the same events.
namespace komba {

namespace {

// Formats in two passes. The first pass measures on a copy, because a va_list consumed by
// vsnprintf cannot be reused; the second writes into a buffer one byte longer for the terminator.
// For "Read %d bytes" with 1234, n is 15 and the buffer is 16. A failed or empty format gives an
// empty string.
std::string Formatted(const char* format, va_list args) {
    va_list again;
    va_copy(again, args);
    const int n = std::vsnprintf(nullptr, 0, format, again);
    va_end(again);
    if (n <= 0) return std::string();
    std::vector<char> buf(static_cast<size_t>(n) + 1);
    std::vsnprintf(buf.data(), buf.size(), format, args);
    return std::string(buf.data(), static_cast<size_t>(n));
}

// Reads the event data as text up to the first NUL within `length` bytes, or all `length` bytes
// when there is none. A length that counts the terminator therefore drops it. Null info gives an
// empty text.
std::string InfoText(const void* info, uint32_t length) {
    if (info == nullptr) return std::string();
    const char* text = static_cast<const char*>(info);
    const void* nul = std::memchr(text, '\0', length);
    return std::string(text,
                       nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : length);
}

}  // namespace

// ---------------------------------------------------------------------------
// CWebGrabSession

CWebGrabSession::CWebGrabSession(std::string agent, WebGrabTrace trace)
    : agent_(std::move(agent)), trace_(std::move(trace)) {}

CWebGrabSession::~CWebGrabSession() = default;

void CWebGrabSession::SetStatus(const char* format, ...) {
    va_list args;
    va_start(args, format);
    statusText_ = Formatted(format, args);
    va_end(args);
    if (trace_) trace_("CWebGrabSession::SetStatus: " + statusText_ + "\n");
    // The window is optional; without one the text is only kept and traced.
    if (statusWindow_ != nullptr) statusWindow_->ShowStatus(statusText_);
}

void CWebGrabSession::OnStatusCallback(uintptr_t, uint32_t status, const void* info,
                                       uint32_t length) {
    std::string text;
    switch (status) {
        case kStatusResolvingName:
            text = "Resolving name for " + InfoText(info, length);
            break;
        case kStatusNameResolved:
            text = "Resolved name for " + InfoText(info, length);
            break;
        case kStatusConnectingToServer:
            text = "Connecting to socket address ";
            break;
        case kStatusConnectedToServer:
            text = "Connected to socket address";
            break;
        case kStatusSendingRequest:
            text = "Sending request...";
            break;
        case kStatusRequestSent:
            text = "Request sent";
            break;
        // These two events build no text and return early, so the previous status stays on screen.
        case kStatusReceivingResponse:
        case kStatusHandleClosing:
            return;
        case kStatusResponseReceived:
            text = "Response received";
            break;
        case kStatusClosingConnection:
            text = "Closing the connection to the server";
            break;
        case kStatusConnectionClosed:
            text = "Connection to the server closed";
            break;
        // The text stays empty, so SetStatus clears the status for this event.
        case kStatusHandleCreated:
            break;
        case kStatusRequestComplete:
            // The data is decoded only when it is exactly two 32-bit words. memcpy is used because
            // `info` need not be aligned for uint32_t.
            if (info != nullptr && length == 8) {
                uint32_t words[2];
                std::memcpy(words, info, sizeof words);
                char buf[80];
                std::snprintf(buf, sizeof buf,
                              "Request complete, dwResult = %8.8X, dwError = %8.8X", words[0],
                              words[1]);
                text = buf;
            } else {
                text = "Request complete";
            }
            break;
        default:
            // A number outside the enum is shown as it arrived, for example "Unknown status: 42".
            text = "Unknown status: " + std::to_string(status);
            break;
    }
    // The text goes through "%s" so a percent sign in a host name is not read as a format
    // directive. The trace then gets this event twice: once from SetStatus and once below.
    SetStatus("%s", text.c_str());
    if (trace_) trace_("CWebGrabSession::OnStatusCallback: " + text + "\n");
}

// ---------------------------------------------------------------------------
// CWebGrab: what does not depend on the client that carries the request

CWebGrab::CWebGrab(WebGrabTrace trace) : trace_(std::move(trace)) {}

// Destroying the grab drops the session, and with it any client handle the session owns.
CWebGrab::~CWebGrab() { Close(); }

void CWebGrab::Close() { session_.reset(); }

CWebGrabSession* CWebGrab::BeginFetch(std::string& output, const std::string& agent,
                                      WebGrabStatusWindow* statusWindow) {
    output.clear();
    // An existing session is reused between fetches, so `agent` takes effect only when a new
    // session has to be made. A failed Initialise leaves no session and yields null.
    if (!session_ && !Initialise(agent, statusWindow)) return nullptr;
    // A null window keeps whatever window the session already has.
    if (statusWindow != nullptr) session_->SetStatusWindow(statusWindow);
    transferRate_ = 0;
    httpStatus_ = 0;
    return session_.get();
}

}  // namespace komba
