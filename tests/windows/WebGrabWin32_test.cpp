// CWebGrab on WinINet against a small HTTP server on the loopback address.
#include <winsock2.h>
#include <ws2tcpip.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "update/webgrab.h"

namespace komba {
namespace {

// Answers each connection with the next canned response, then closes it.
class LoopbackServer {
public:
    explicit LoopbackServer(std::vector<std::string> responses)
        : responses_(std::move(responses)) {
        WSADATA data;
        WSAStartup(MAKEWORD(2, 2), &data);
        listener_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        // The zeroed address leaves port 0, so bind lets the system choose a free loopback port,
        // and getsockname reads back which one.
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        int size = sizeof address;
        if (bind(listener_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
            listen(listener_, 4) != 0 ||
            getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
            // On any failure port_ stays 0, ok() reports false and no serving thread starts.
            return;
        }
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Closing the listener first makes a pending accept return INVALID_SOCKET, so Serve returns
    // and the join ends, even when fewer clients came than there are responses.
    ~LoopbackServer() {
        closesocket(listener_);
        if (thread_.joinable()) thread_.join();
        WSACleanup();
    }
    LoopbackServer(const LoopbackServer&) = delete;
    LoopbackServer& operator=(const LoopbackServer&) = delete;

    std::string Url(const std::string& path) const {
        return "http://127.0.0.1:" + std::to_string(port_) + path;
    }
    bool ok() const { return port_ != 0; }

private:
    // Takes one connection per canned response, in order. It reads only up to the blank line that
    // ends the request headers, or until the client closes or fails, then sends the whole
    // response.
    void Serve() {
        for (const std::string& response : responses_) {
            SOCKET client = accept(listener_, nullptr, nullptr);
            if (client == INVALID_SOCKET) return;
            std::string request;
            char buffer[1024];
            while (request.find("\r\n\r\n") == std::string::npos) {
                const int n = recv(client, buffer, sizeof buffer, 0);
                if (n <= 0) break;
                request.append(buffer, static_cast<size_t>(n));
            }
            for (size_t sent = 0; sent < response.size();) {
                const int n = send(client, response.data() + sent,
                                   static_cast<int>(response.size() - sent), 0);
                if (n <= 0) break;
                sent += static_cast<size_t>(n);
            }
            // SD_SEND signals the end of the data after the last byte, so the client sees the body
            // end before the socket closes.
            shutdown(client, SD_SEND);
            closesocket(client);
        }
    }

    std::vector<std::string> responses_;
    SOCKET listener_ = INVALID_SOCKET;
    unsigned short port_ = 0;
    std::thread thread_;
};

// Content-Length is the body's byte count, for example 0 for an empty body, and Connection: close
// means one request per connection.
std::string Response(const char* status, const std::string& body) {
    return std::string("HTTP/1.1 ") + status + "\r\nContent-Type: text/html\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
}

// A 404 still counts as a successful fetch whose body is returned. Reads are counted from trace
// lines, so 10000 bytes in chunks of at most 4095 take at least 3 reads (4095 + 4095 + 1810), and
// an empty body needs none.
TEST(WebGrabWin32, BodiesArriveWholeWhateverTheStatus) {
    struct Case {
        const char* status;
        std::string body;
        int minReads;
    };
    const std::vector<Case> cases = {
        {"404 Not Found", "<html><body>missing</body></html>", 1},
        {"200 OK", std::string(10000, 'x'), 3},  // chunks of at most 4095 bytes
        {"200 OK", "", 0},
    };
    for (const Case& c : cases) {
        LoopbackServer server({Response(c.status, c.body)});
        ASSERT_TRUE(server.ok());
        int reads = 0;
        std::vector<std::string> events;
        CWebGrab grab([&](const std::string& line) {
            if (line.rfind("CWebGrabSession::SetStatus: Read ", 0) == 0) ++reads;
            const std::string event = "CWebGrabSession::OnStatusCallback: ";
            if (line.rfind(event, 0) == 0) events.push_back(line.substr(event.size()));
        });
        // Starting from "stale" shows that GetFile replaces the output, even with an empty body.
        std::string output = "stale";
        EXPECT_TRUE(grab.GetFile(server.Url("/solvanta/XX_update.xml"), output, "WebGrab demo",
                                 nullptr))
            << c.status << ": " << grab.StatusText();
        EXPECT_EQ(output, c.body) << c.status;
        EXPECT_GE(reads, c.minReads) << c.status;
        EXPECT_EQ(grab.StatusText(), "") << c.status;
        // The client's progress, in the order it happens.
        const std::vector<std::string> order = {"Connecting to socket address \n",
                                                "Sending request...\n", "Request sent\n",
                                                "Response received\n"};
        // The four progress events must appear as a subsequence: other events may come between
        // them, and next counts how many were met in order, so it must reach 4.
        size_t next = 0;
        for (const std::string& e : events) {
            if (next < order.size() && e == order[next]) ++next;
        }
        EXPECT_EQ(next, order.size()) << c.status;
    }
}

TEST(WebGrabWin32, FailuresReturnFalseWithTheReason) {
    // A port that was just free: nothing listens there.
    std::string refused;
    {
        // With no responses Serve returns at once; leaving the block frees the port, so the saved
        // URL points at a port where nothing listens.
        LoopbackServer server({});
        ASSERT_TRUE(server.ok());
        refused = server.Url("/x.xml");
    }
    const std::vector<std::string> urls = {refused, "file:///c:/windows/win.ini",
                                           "ftp://127.0.0.1/x.xml"};
    // A refused connection, a file URL and an ftp URL each return false, empty the output and
    // leave a reason in StatusText.
    for (const std::string& url : urls) {
        CWebGrab grab;
        std::string output = "stale";
        EXPECT_FALSE(grab.GetFile(url, output, "WebGrab demo", nullptr)) << url;
        EXPECT_EQ(output, "") << url;
        EXPECT_NE(grab.StatusText(), "") << url;
    }
}

TEST(WebGrabWin32, OversizedBodiesAreRefused) {
    LoopbackServer server({Response("200 OK", std::string(9000, 'y'))});
    ASSERT_TRUE(server.ok());
    CWebGrab grab;
    // The 9000-byte body exceeds the 8192-byte limit, so the fetch fails, the output stays empty
    // and the reason names the limit.
    grab.SetMaxBody(8192);
    std::string output;
    EXPECT_FALSE(grab.GetFile(server.Url("/big"), output, "WebGrab demo", nullptr));
    EXPECT_EQ(output, "");
    EXPECT_NE(grab.StatusText().find("larger than 8192"), std::string::npos) << grab.StatusText();
}

}  // namespace
}  // namespace komba
