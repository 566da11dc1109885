/*
 * Carries the fetch over libcurl. GetFile makes one easy handle per call, points its resolver,
 * socket, prerequest, header, body and progress callbacks at a Transfer on its stack, and runs
 * curl_easy_perform as a blocking call. Transfer turns each callback into a numbered event on the
 * session, so the status texts follow the same sequence as on Windows; its flags also record why a
 * transfer was aborted. After perform, the completion and handle-closing events are sent. The
 * final status is empty on success, otherwise "Stopped", the oversize text, or libcurl's error
 * text, cut to kMaxMessage.
 */
#include "update/webgrab.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <mutex>
#include <vector>

namespace komba {

namespace {

// Context value handed with every event; the session does not read it.
constexpr uintptr_t kContext = 1;
// Messages handed to the user are cut to this length.
constexpr size_t kMaxMessage = 255;

// curl_global_init runs at most once per process, guarded by call_once. Its result is kept, so
// later calls report the same failure without retrying.
bool GlobalInit() {
    static std::once_flag once;
    static CURLcode result = CURLE_FAILED_INIT;
    std::call_once(once, [] { result = curl_global_init(CURL_GLOBAL_DEFAULT); });
    return result == CURLE_OK;
}

// Printable form of the address libcurl is about to open a socket for. It is empty for families
// other than IPv4 and IPv6, or when inet_ntop fails.
std::string AddressText(const curl_sockaddr* address) {
    char text[INET6_ADDRSTRLEN] = {0};
    const void* raw = nullptr;
    if (address->family == AF_INET) {
        raw = &reinterpret_cast<const sockaddr_in*>(&address->addr)->sin_addr;
    } else if (address->family == AF_INET6) {
        raw = &reinterpret_cast<const sockaddr_in6*>(&address->addr)->sin6_addr;
    }
    if (raw == nullptr || inet_ntop(address->family, raw, text, sizeof text) == nullptr) {
        return std::string();
    }
    return text;
}

struct CurlDeleter {
    void operator()(CURL* handle) const { curl_easy_cleanup(handle); }
};
struct UrlDeleter {
    void operator()(CURLU* url) const { curl_url_cleanup(url); }
};

// The host part of a URL, for the resolving event; empty when it has none.
std::string UrlHost(const std::string& url) {
    // A URL libcurl cannot parse, or one without a host, gives an empty host.
    std::unique_ptr<CURLU, UrlDeleter> parsed(curl_url());
    if (!parsed || curl_url_set(parsed.get(), CURLUPART_URL, url.c_str(), 0) != CURLUE_OK) {
        return std::string();
    }
    char* host = nullptr;
    if (curl_url_get(parsed.get(), CURLUPART_HOST, &host, 0) != CURLUE_OK || host == nullptr) {
        return std::string();
    }
    // The host string belongs to libcurl and must be released with curl_free, so it is copied
    // first.
    std::string text = host;
    curl_free(host);
    return text;
}

}  // namespace

// ---------------------------------------------------------------------------
// One GET on a libcurl handle; its callbacks become the session's events.

struct CWebGrab::Transfer {
    // Holds references only, so it must not outlive the grab, session and output. GetFile keeps it
    // on its stack until the handle is gone.
    Transfer(CWebGrab& grab, CWebGrabSession& session, std::string& output)
        : grab(grab), session(session), output(output) {}

    // The length counts the terminator, which InfoText drops; events without data send an empty
    // text of length 1.
    void Event(uint32_t status, const std::string& info = std::string()) {
        session.OnStatusCallback(kContext, status, info.c_str(),
                                 static_cast<uint32_t>(info.size() + 1));
    }

    // Every lookup clears resolvedShown, so the next socket reports the resolved address again.
    static int OnResolverStart(void*, void*, void* self) {
        auto* t = static_cast<Transfer*>(self);
        t->resolvedShown = false;
        t->Event(kStatusResolvingName, t->host);
        return 0;
    }

    // Only the first socket after a lookup reports the address, but every connection attempt
    // reports connecting. The socket is made here so it can carry SOCK_CLOEXEC where the platform
    // has it; CURL_SOCKET_BAD tells libcurl the attempt failed.
    static curl_socket_t OnOpenSocket(void* self, curlsocktype, curl_sockaddr* address) {
        auto* t = static_cast<Transfer*>(self);
        if (!t->resolvedShown) {
            t->resolvedShown = true;
            t->Event(kStatusNameResolved, AddressText(address));
        }
        t->Event(kStatusConnectingToServer);
        int type = address->socktype;
#ifdef SOCK_CLOEXEC
        type |= SOCK_CLOEXEC;
#endif
        const int fd = ::socket(address->family, type, address->protocol);
        return fd < 0 ? CURL_SOCKET_BAD : fd;
    }

    // `connected` is set only by OnConnected. Attempts that never reached the prerequest stage
    // therefore close without events.
    static int OnCloseSocket(void* self, curl_socket_t fd) {
        auto* t = static_cast<Transfer*>(self);
        // Attempts that never connected close quietly.
        const bool announce = t->connected;
        if (announce) t->Event(kStatusClosingConnection);
        const int rc = ::close(fd);
        if (announce) {
            t->connected = false;
            t->Event(kStatusConnectionClosed);
        }
        return rc;
    }

    // libcurl calls this after the connection is made and before the request goes out, which is
    // why it reports both connected and sending. Returning CURL_PREREQFUNC_OK lets the request
    // proceed.
    static int OnConnected(void* self, char*, char*, int, int) {
        auto* t = static_cast<Transfer*>(self);
        t->connected = true;
        t->Event(kStatusConnectedToServer);
        t->Event(kStatusSendingRequest);
        return CURL_PREREQFUNC_OK;
    }

    // Called once per header line. The first line of a block announces that the request was sent
    // and the response is arriving. Returning anything but `n` would abort the transfer.
    static size_t OnHeader(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        if (!t->inHeaders) {
            t->inHeaders = true;
            t->Event(kStatusRequestSent);
            t->Event(kStatusReceivingResponse);
        }
        const bool blank =
            (n == 2 && data[0] == '\r' && data[1] == '\n') || (n == 1 && data[0] == '\n');
        if (blank) {
            // A redirect or an interim answer starts another block.
            t->inHeaders = false;
            t->Event(kStatusResponseReceived);
            // The rate clock restarts at the end of each header block, so it measures body time
            // only.
            t->start = std::chrono::steady_clock::now();
        }
        return n;
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* self) {
        auto* t = static_cast<Transfer*>(self);
        const size_t n = size * count;
        // Written as a subtraction so that size plus n cannot wrap. Output never exceeds maxBody_,
        // so the subtraction stays non-negative. With 100 bytes of room, a 200-byte piece is
        // refused; the zero return makes perform fail, and tooLarge records why.
        if (n > t->grab.maxBody_ - t->output.size()) {
            t->tooLarge = true;
            return 0;  // aborts the transfer
        }
        // The data is split into kChunkSize pieces so the status updates per piece, as it does per
        // read on Windows. With CURLOPT_BUFFERSIZE set to the same size, a call usually holds one
        // piece.
        for (size_t done = 0; done < n;) {
            const size_t piece = std::min(kChunkSize, n - done);
            t->output.append(data + done, piece);
            done += piece;
            t->Progress();
        }
        return n;
    }

    static int OnTransferInfo(void* self, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
        auto* t = static_cast<Transfer*>(self);
        // A nonzero return aborts perform. `stopped` lets GetFile report "Stopped" instead of
        // libcurl's abort text.
        if (!t->grab.cancelled_ || !t->grab.cancelled_()) return 0;
        t->stopped = true;
        return 1;  // aborts the transfer
    }

    // Rate in KiB per second since the last header block ended. For example, 8190 bytes after 2 s
    // gives 4.0 Kb/s. With no measurable time, the rate is set to the byte count. The total is
    // cast to int for the %d format.
    void Progress() {
        const double seconds =
            std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const int total = static_cast<int>(output.size());
        if (seconds > 0) {
            grab.transferRate_ = static_cast<double>(total) / 1024.0 / seconds;
            session.SetStatus("Read %d bytes (%0.1f Kb/s)", total, grab.transferRate_);
        } else {
            session.SetStatus("Read %d bytes", total);
            grab.transferRate_ = total;
        }
    }

    CWebGrab& grab;
    CWebGrabSession& session;
    std::string& output;
    std::string host;
    bool resolvedShown = false;
    bool connected = false;
    bool inHeaders = false;
    bool tooLarge = false;
    bool stopped = false;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
};

// ---------------------------------------------------------------------------
// CWebGrab

bool CWebGrab::Initialise(const std::string& agent, WebGrabStatusWindow* statusWindow) {
    // The old session is dropped first, so a failed global init leaves no session.
    Close();
    if (!GlobalInit()) return false;
    // The session shares the grab's trace.
    session_ = std::make_unique<CWebGrabSession>(agent, trace_);
    session_->SetStatusWindow(statusWindow);
    return true;
}

bool CWebGrab::GetFile(const std::string& url, std::string& output, const std::string& agent,
                       WebGrabStatusWindow* statusWindow) {
    CWebGrabSession* started = BeginFetch(output, agent, statusWindow);
    if (started == nullptr) return false;
    CWebGrabSession& session = *started;

    Transfer t(*this, session, output);
    // The host is taken before the handle so the resolving event can name it.
    t.host = UrlHost(url);
    // Zero-filled, so an empty first byte later means libcurl wrote no message.
    char error[CURL_ERROR_SIZE] = {0};
    std::unique_ptr<CURL, CurlDeleter> handle(curl_easy_init());
    if (!handle) {
        session.SetStatus("%s", curl_easy_strerror(CURLE_FAILED_INIT));
        return false;
    }
    // This event clears the status left by the previous fetch.
    t.Event(kStatusHandleCreated);

    // The options are checked in order; the first refused one ends the fetch.
    CURL* h = handle.get();
    // The error buffer is installed first so that a failure in any later step can write to it. The
    // lambda below skips every option once one is refused.
    CURLcode rc = curl_easy_setopt(h, CURLOPT_ERRORBUFFER, error);
    auto set = [&](CURLoption option, auto value) {
        if (rc == CURLE_OK) rc = curl_easy_setopt(h, option, value);
    };
    set(CURLOPT_URL, url.c_str());
    set(CURLOPT_HTTPGET, 1L);
    set(CURLOPT_USERAGENT, session.Agent().c_str());
    // Only web addresses: a URL must not read local files or talk other protocols,
    // and neither may a redirect.
    set(CURLOPT_PROTOCOLS_STR, "http,https");
    set(CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    set(CURLOPT_FOLLOWLOCATION, 1L);
    set(CURLOPT_MAXREDIRS, 5L);
    set(CURLOPT_NOSIGNAL, 1L);
    set(CURLOPT_CONNECTTIMEOUT, connectTimeout_);
    set(CURLOPT_LOW_SPEED_LIMIT, 1L);
    set(CURLOPT_LOW_SPEED_TIME, stallTimeout_);
    set(CURLOPT_TIMEOUT, totalTimeout_);
    set(CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(maxBody_));
    set(CURLOPT_BUFFERSIZE, static_cast<long>(kChunkSize));
    set(CURLOPT_RESOLVER_START_FUNCTION, &Transfer::OnResolverStart);
    set(CURLOPT_RESOLVER_START_DATA, &t);
    set(CURLOPT_OPENSOCKETFUNCTION, &Transfer::OnOpenSocket);
    set(CURLOPT_OPENSOCKETDATA, &t);
    set(CURLOPT_CLOSESOCKETFUNCTION, &Transfer::OnCloseSocket);
    set(CURLOPT_CLOSESOCKETDATA, &t);
    set(CURLOPT_PREREQFUNCTION, &Transfer::OnConnected);
    set(CURLOPT_PREREQDATA, &t);
    set(CURLOPT_HEADERFUNCTION, &Transfer::OnHeader);
    set(CURLOPT_HEADERDATA, &t);
    set(CURLOPT_WRITEFUNCTION, &Transfer::OnBody);
    set(CURLOPT_WRITEDATA, &t);
    // The progress callback is installed only with a cancel function. CURLOPT_NOPROGRESS must be
    // 0, or libcurl never calls it.
    if (cancelled_) {
        set(CURLOPT_XFERINFOFUNCTION, &Transfer::OnTransferInfo);
        set(CURLOPT_XFERINFODATA, &t);
        set(CURLOPT_NOPROGRESS, 0L);
    }
    // If any option was refused, perform is skipped and that setopt code becomes the outcome.
    if (rc == CURLE_OK) rc = curl_easy_perform(h);
    long status = 0;
    // The response code is read even after a failure. When the call fails, the 0 set by BeginFetch
    // stays.
    if (curl_easy_getinfo(h, CURLINFO_RESPONSE_CODE, &status) == CURLE_OK) httpStatus_ = status;

    // Packed as the result and error pair the completion text prints: 1 and 0 on success, 0 and
    // the libcurl code on failure. A timeout (code 28) shows dwError = 0000001C.
    const uint32_t words[2] = {rc == CURLE_OK ? 1u : 0u, static_cast<uint32_t>(rc)};
    session.OnStatusCallback(kContext, kStatusRequestComplete, words, sizeof words);
    // Closing the handle closes its connection; its events come before the outcome.
    handle.reset();
    session.OnStatusCallback(kContext, kStatusHandleClosing, nullptr, 0);

    if (rc == CURLE_OK) {
        session.SetStatus("%s", "");
        return true;
    }
    std::string message;
    // "Stopped" is checked first, because a cancel also makes perform fail. A body refused by
    // OnBody or by CURLOPT_MAXFILESIZE_LARGE gives the size message.
    if (t.stopped) {
        message = "Stopped";
    } else if (t.tooLarge || rc == CURLE_FILESIZE_EXCEEDED) {
        // The partial body is thrown away and its memory released, as the header promises for
        // oversized bodies.
        output.clear();
        output.shrink_to_fit();
        message = "The response is larger than " + std::to_string(maxBody_) + " bytes";
    } else {
        // libcurl's detailed text is preferred; the generic text for the code is the fallback.
        message = error[0] != '\0' ? error : curl_easy_strerror(rc);
    }
    if (message.size() > kMaxMessage) message.resize(kMaxMessage);
    session.SetStatus("%s", message.c_str());
    return false;
}

}  // namespace komba
