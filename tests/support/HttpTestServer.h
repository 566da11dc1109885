/*
 * Runs a loopback HTTP/1.1 server on its own thread for client tests. The constructor binds an
 * ephemeral port and starts Serve, which accepts one connection at a time, parses the request head
 * into an HttpRequest, records it and answers from the route table set by Serve(target, response).
 * routes_ and requests_ are shared with the test thread under mutex_. A wake pipe lets the
 * destructor cut short the thread's waits and pauses.
 */
#pragma once
// A small HTTP/1.1 server on 127.0.0.1 inside the test process: an ephemeral
// port, one connection at a time, a canned response per path. Responses can be
// chunked, delivered in slow pieces, or cut off mid-body.
#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace komba::test {

// Describes one canned reply; the defaults give a 200 OK with an empty body sent at once.
struct HttpResponse {
    int status = 200;
    std::string reason = "OK";
    std::vector<std::pair<std::string, std::string>> headers;
    std::string body;
    // Transfer-Encoding: chunked, one chunk per piece; otherwise Content-Length.
    bool chunked = false;
    // The body is sent in pieces of this size with a pause after each (0: at once).
    size_t pieceSize = 0;
    // The pause after each piece, in ms; it is taken by Sleep, which the destructor cuts short.
    int pauseMs = 0;
    // Close the connection after this many body bytes (-1: send everything).
    long closeAfter = -1;
    // Announce this length instead of the body's (-1: the body's).
    long contentLength = -1;
    // Accept and read the request, then send nothing for this long.
    int silentMs = 0;
};

struct HttpRequest {
    std::string requestLine;                     // "GET /path HTTP/1.1"
    std::string target;                          // "/path", or the absolute URL a proxy receives
    std::map<std::string, std::string> headers;  // names in lower case
};

class HttpTestServer {
public:
    HttpTestServer() {
        // Port 0 lets the system pick a free port, and getsockname reads it back. Any failure
        // leaves port_ at 0, so ok() is false and no thread starts.
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        socklen_t len = sizeof addr;
        if (listener_ < 0 || ::bind(listener_, reinterpret_cast<sockaddr*>(&addr), len) != 0 ||
            ::listen(listener_, 8) != 0 ||
            ::getsockname(listener_, reinterpret_cast<sockaddr*>(&addr), &len) != 0 ||
            ::pipe2(wake_, O_CLOEXEC) != 0) {
            return;
        }
        port_ = ntohs(addr.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    ~HttpTestServer() {
        stop_ = true;
        // Writing to the wake pipe ends the serving thread's poll without waiting out its 1 s
        // timeout.
        if (wake_[1] >= 0) (void)!::write(wake_[1], "x", 1);
        if (thread_.joinable()) thread_.join();
        for (int fd : {listener_, wake_[0], wake_[1]}) {
            if (fd >= 0) ::close(fd);
        }
    }
    HttpTestServer(const HttpTestServer&) = delete;
    HttpTestServer& operator=(const HttpTestServer&) = delete;

    bool ok() const { return port_ != 0; }
    int port() const { return port_; }
    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }

    // The response for a request target; others get a 404 page.
    void Serve(const std::string& target, HttpResponse response) {
        std::lock_guard<std::mutex> lock(mutex_);
        routes_[target] = std::move(response);
    }
    std::vector<HttpRequest> Requests() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return requests_;
    }

    // A loopback port nobody listens on (bound, then released).
    static int ClosedPort() {
        // Returns 0 if the socket cannot be made or bound.
        int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        int port = 0;
        if (fd >= 0 && ::bind(fd, reinterpret_cast<sockaddr*>(&addr), len) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
            port = ntohs(addr.sin_port);
        }
        if (fd >= 0) ::close(fd);
        return port;
    }

    static HttpResponse NotFoundPage() {
        HttpResponse r;
        r.status = 404;
        r.reason = "Not Found";
        r.headers = {{"Content-Type", "text/html"}};
        r.body =
            "<html><head><title>404 Not Found</title></head>"
            "<body><h1>Not Found</h1></body></html>\n";
        return r;
    }

private:
    // Waits until `fd` is readable or the server stops; false on stop.
    bool WaitReadable(int fd) {
        while (!stop_) {
            // The 1 s timeout only bounds how often stop_ is rechecked.
            pollfd fds[2] = {{fd, POLLIN, 0}, {wake_[0], POLLIN, 0}};
            if (::poll(fds, 2, 1000) < 0) return false;
            // The wake byte is never read back, so once the destructor writes it, every later wait
            // returns false at once.
            if (fds[1].revents != 0) return false;
            if (fds[0].revents != 0) return true;
        }
        return false;
    }

    void Sleep(int ms) {
        // Waits on the wake pipe instead of sleeping, so a pause ends as soon as the server stops.
        pollfd fd{wake_[0], POLLIN, 0};
        ::poll(&fd, 1, ms);
    }

    void Serve() {
        while (WaitReadable(listener_)) {
            int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (client < 0) continue;
            // Nagle is turned off so small pieces and chunks leave immediately rather than being
            // merged.
            int one = 1;
            ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
            HttpRequest request;
            // Requests are handled one at a time, and the connection is closed after each
            // response.
            if (ReadRequest(client, request)) Respond(client, request);
            ::close(client);
        }
    }

    bool ReadRequest(int fd, HttpRequest& request) {
        std::string head;
        char buf[4096];
        // Only the head is read; bytes after the blank line, such as a request body, are ignored.
        while (head.find("\r\n\r\n") == std::string::npos) {
            if (!WaitReadable(fd)) return false;
            const ssize_t n = ::recv(fd, buf, sizeof buf, 0);
            if (n <= 0) return false;
            head.append(buf, static_cast<size_t>(n));
        }
        size_t lineEnd = head.find("\r\n");
        request.requestLine = head.substr(0, lineEnd);
        const size_t sp1 = request.requestLine.find(' ');
        const size_t sp2 = request.requestLine.rfind(' ');
        // The target lies between the first and last space, so "GET /a HTTP/1.1" gives "/a". With
        // fewer than two spaces it stays empty.
        if (sp1 != std::string::npos && sp2 > sp1) {
            request.target = request.requestLine.substr(sp1 + 1, sp2 - sp1 - 1);
        }
        for (size_t at = lineEnd + 2; at < head.size();) {
            const size_t end = head.find("\r\n", at);
            if (end == std::string::npos || end == at) break;
            const std::string line = head.substr(at, end - at);
            const size_t colon = line.find(':');
            if (colon != std::string::npos) {
                std::string name = line.substr(0, colon);
                for (char& c : name) {
                    c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
                }
                size_t v = colon + 1;
                while (v < line.size() && line[v] == ' ') ++v;
                // Leading spaces are dropped from the value, and a repeated header name keeps its
                // last value.
                request.headers[name] = line.substr(v);
            }
            at = end + 2;
        }
        // The request is recorded before any response, so Requests() lists it even if sending
        // fails.
        std::lock_guard<std::mutex> lock(mutex_);
        requests_.push_back(request);
        return true;
    }

    bool SendAll(int fd, const std::string& data) {
        size_t done = 0;
        while (done < data.size()) {
            // MSG_NOSIGNAL makes a send to a closed peer fail here instead of raising SIGPIPE.
            const ssize_t n = ::send(fd, data.data() + done, data.size() - done, MSG_NOSIGNAL);
            if (n <= 0) return false;
            done += static_cast<size_t>(n);
        }
        return true;
    }

    void Respond(int fd, const HttpRequest& request) {
        HttpResponse r;
        {
            std::lock_guard<std::mutex> lock(mutex_);
            auto it = routes_.find(request.target);
            // The route is copied under the lock, so the test may change routes while a response
            // is being sent.
            r = it != routes_.end() ? it->second : NotFoundPage();
        }
        if (r.silentMs > 0) {
            Sleep(r.silentMs);
            return;
        }
        std::string head = "HTTP/1.1 " + std::to_string(r.status) + " " + r.reason + "\r\n";
        // Custom headers come first, then the framing header, then Connection: close.
        for (const auto& [name, value] : r.headers) head += name + ": " + value + "\r\n";
        if (r.chunked) {
            head += "Transfer-Encoding: chunked\r\n";
        } else {
            const long length =
                r.contentLength >= 0 ? r.contentLength : static_cast<long>(r.body.size());
            head += "Content-Length: " + std::to_string(length) + "\r\n";
        }
        head += "Connection: close\r\n\r\n";
        if (!SendAll(fd, head)) return;

        // closeAfter caps the body bytes sent: a 10-byte body with closeAfter 6 sends 6 bytes.
        const size_t limit = r.closeAfter >= 0
                                 ? std::min(r.body.size(), static_cast<size_t>(r.closeAfter))
                                 : r.body.size();
        // With no pieceSize the whole limit goes as one piece; the minimum of 1 keeps the step
        // from being zero.
        const size_t piece = r.pieceSize > 0 ? r.pieceSize : std::max<size_t>(limit, 1);
        for (size_t at = 0; at < limit && !stop_; at += piece) {
            // A 10-byte body with pieceSize 4 gives pieces of 4, 4 and 2.
            const std::string part = r.body.substr(at, std::min(piece, limit - at));
            std::string wire = part;
            if (r.chunked) {
                char size[32];
                // Chunk sizes are written in hex: a 26-byte piece is sent as 1a.
                std::snprintf(size, sizeof size, "%zx\r\n", part.size());
                wire = size + part + "\r\n";
            }
            if (!SendAll(fd, wire)) return;
            if (r.pauseMs > 0) Sleep(r.pauseMs);
        }
        // The final zero chunk is left out of a cut-off response, so the client sees it end early.
        if (r.chunked && r.closeAfter < 0) SendAll(fd, "0\r\n\r\n");
    }

    int listener_ = -1;
    int wake_[2] = {-1, -1};
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
    // Guards routes_ and requests_, which both the test thread and the serving thread use.
    mutable std::mutex mutex_;
    std::map<std::string, HttpResponse> routes_;
    std::vector<HttpRequest> requests_;
};

}  // namespace komba::test
