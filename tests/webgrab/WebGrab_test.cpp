// The downloader against a loopback HTTP server in the test process.
#include "update/webgrab.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

#include "tests/support/HttpTestServer.h"
#include "tests/support/ProxyEnvironment.h"

namespace komba::test {
namespace {

class StatusRecorder : public WebGrabStatusWindow {
public:
    void ShowStatus(const std::string& text) override { texts.push_back(text); }
    std::vector<std::string> texts;
};

std::string Pattern(size_t size) {
    std::string body(size, '\0');
    for (size_t i = 0; i < size; ++i) body[i] = static_cast<char>('a' + (i * 7 + i / 26) % 26);
    return body;
}

bool IsReadStatus(const std::string& text) { return text.rfind("Read ", 0) == 0; }

// The members are built in declaration order and destroyed in reverse, so traces exists before
// grab's trace callback can run and outlives grab.
class WebGrabTest : public ::testing::Test {
protected:
    // An ASSERT in SetUp ends the test before its body runs, so no case fetches from a server that
    // failed to start.
    void SetUp() override { ASSERT_TRUE(server.ok()); }

    // Every fixture fetch uses the same agent and the recorder, so tests can check the user-agent
    // header and the published texts.
    bool Fetch(const std::string& url, std::string& output) {
        return grab.GetFile(url, output, "WebGrab demo", &status);
    }
    std::vector<std::string> ReadStatuses() const {
        std::vector<std::string> reads;
        for (const auto& t : status.texts) {
            if (IsReadStatus(t)) reads.push_back(t);
        }
        return reads;
    }

    ProxyEnvironment proxies;
    HttpTestServer server;
    std::vector<std::string> traces;
    CWebGrab grab{[this](const std::string& line) { traces.push_back(line); }};
    StatusRecorder status;
};

// Checks the whole sequence of texts published during one plain fetch, and that the request and
// the trace lines match it.
TEST_F(WebGrabTest, StatusTextsFollowTheTransfer) {
    HttpResponse r;
    r.body = "hello";
    server.Serve("/solvanta/XX_update.xml", r);
    std::string output;
    ASSERT_TRUE(Fetch(server.Url("/solvanta/XX_update.xml"), output)) << grab.StatusText();
    EXPECT_EQ(output, "hello");

    // A copy, so the read text can be masked here while status.texts still holds the real one for
    // the trace check below.
    std::vector<std::string> texts = status.texts;
    ASSERT_GE(texts.size(), 2u);
    for (auto& t : texts) {
        // Read texts carry a running byte count and a rate that vary from run to run, so only
        // their kind is compared.
        if (IsReadStatus(t)) t = "Read";
    }
    // The empty texts at both ends are the status being cleared when the fetch starts and after it
    // succeeds.
    const std::vector<std::string> expected = {
        "",
        "Resolving name for 127.0.0.1",
        "Resolved name for 127.0.0.1",
        "Connecting to socket address ",
        "Connected to socket address",
        "Sending request...",
        "Request sent",
        "Response received",
        "Read",
        "Closing the connection to the server",
        "Connection to the server closed",
        "Request complete, dwResult = 00000001, dwError = 00000000",
        "",
    };
    EXPECT_EQ(texts, expected);
    EXPECT_EQ(grab.StatusText(), "");

    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].requestLine, "GET /solvanta/XX_update.xml HTTP/1.1");
    EXPECT_EQ(requests[0].headers.at("user-agent"), "WebGrab demo");

    // Every published text is traced, the events also under their own name.
    auto traced = [&](const std::string& line) {
        return std::find(traces.begin(), traces.end(), line) != traces.end();
    };
    EXPECT_TRUE(traced("CWebGrabSession::SetStatus: Request sent\n"));
    EXPECT_TRUE(traced("CWebGrabSession::OnStatusCallback: Request sent\n"));
    // Index 8 is the read text in the sequence above.
    EXPECT_TRUE(traced("CWebGrabSession::SetStatus: " + status.texts[8] + "\n"));
    // The body "hello" is 5 bytes, so the only read reports 5.
    EXPECT_EQ(status.texts[8].rfind("Read 5 bytes", 0), 0u) << status.texts[8];
}

// Runs each kind of response body through one fetch and checks the output, the success flag and
// the running counts in the read texts.
TEST_F(WebGrabTest, Bodies) {
    const std::string big = Pattern(10000);
    struct Case {
        const char* name;
        HttpResponse response;
        bool ok;
        std::string output;
        size_t minReads;
    };
    HttpResponse slow;
    slow.body = big;
    slow.pieceSize = 2500;
    slow.pauseMs = 40;
    HttpResponse chunked = slow;
    chunked.chunked = true;
    HttpResponse empty;
    HttpResponse cut;
    cut.body = big;
    cut.pieceSize = 2000;
    cut.pauseMs = 20;
    // The server closes the connection after 4000 of the 10000 bytes, so the fetch fails but keeps
    // what arrived.
    cut.closeAfter = 4000;
    HttpResponse cutChunked = cut;
    cutChunked.chunked = true;
    HttpResponse moved;
    moved.status = 302;
    moved.reason = "Found";
    // A 302 to /slow, so the expected output is the slow body: the redirect is followed.
    moved.headers = {{"Location", "/slow"}};
    // Each row is path, response, expected result, expected output and the least number of read
    // texts; /missing expects success with the server's not-found page as its body.
    const Case cases[] = {
        {"/missing", HttpTestServer::NotFoundPage(), true, HttpTestServer::NotFoundPage().body, 1},
        {"/slow", slow, true, big, 3},
        {"/chunked", chunked, true, big, 3},
        {"/empty", empty, true, "", 0},
        {"/moved", moved, true, big, 3},
        {"/cut", cut, false, big.substr(0, 4000), 1},
        {"/cut-chunked", cutChunked, false, big.substr(0, 4000), 1},
    };
    for (const Case& c : cases) {
        // /missing is left unserved so the server answers it with its not-found page.
        if (std::string(c.name) != "/missing") server.Serve(c.name, c.response);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        status.texts.clear();
        // Preset so the check below shows the output is replaced, not appended to.
        std::string output = "left over";
        EXPECT_EQ(Fetch(server.Url(c.name), output), c.ok) << grab.StatusText();
        EXPECT_EQ(output.size(), c.output.size());
        // EXPECT_TRUE rather than EXPECT_EQ keeps a failure from printing two 10000-byte strings.
        EXPECT_TRUE(output == c.output);
        const std::vector<std::string> reads = ReadStatuses();
        EXPECT_GE(reads.size(), c.minReads);
        // Every read hands over at most 4095 bytes, and the count only grows.
        int previous = 0;
        for (const std::string& r : reads) {
            // substr(5) skips "Read " and stoi stops at the first non-digit, so "Read 5 bytes"
            // gives 5.
            const int total = std::stoi(r.substr(5));
            EXPECT_GT(total, previous);
            EXPECT_LE(total - previous, 4095);
            previous = total;
        }
        // The last running count equals the bytes delivered, including the 4000 kept on a cut
        // transfer.
        EXPECT_EQ(previous, static_cast<int>(output.size()));
        if (c.ok) {
            EXPECT_EQ(grab.StatusText(), "");
        } else {
            EXPECT_FALSE(grab.StatusText().empty());
            // On failure the status is left holding the reason, not the last read text.
            EXPECT_FALSE(IsReadStatus(grab.StatusText())) << grab.StatusText();
        }
    }
}

TEST_F(WebGrabTest, SlowBodyHasATransferRate) {
    HttpResponse r;
    r.body = Pattern(10000);
    r.pieceSize = 2500;
    r.pauseMs = 40;
    server.Serve("/slow", r);
    std::string output;
    ASSERT_TRUE(Fetch(server.Url("/slow"), output));
    // Three pauses of 40 ms between the pieces; the rate's clock starts with the
    // transfer, a little after the first piece may have been sent, so allow 90 ms.
    EXPECT_GT(grab.TransferRate(), 0.0);
    // The upper bound is about 108.5: 10000 bytes is 9.77 Kb, divided by 0.09 seconds.
    EXPECT_LT(grab.TransferRate(), 10000 / 1024.0 / 0.09);
    const std::vector<std::string> reads = ReadStatuses();
    ASSERT_FALSE(reads.empty());
    // The last read text carries the rate, ending with " Kb/s)".
    EXPECT_NE(reads.back().find(" Kb/s)"), std::string::npos) << reads.back();
}

TEST_F(WebGrabTest, FailuresBeforeTheBody) {
    // A port nothing is expected to answer on, so the connect step fails.
    const std::string closed = "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort());
    struct Case {
        std::string url;
        const char* messagePart;  // in the status text
    };
    // The three rows fail at connecting, at a file scheme and at a URL with no host; each status
    // text must contain the given word.
    const Case cases[] = {
        {closed + "/solvanta/XX_update.xml", "connect"},
        {"file:///etc/hostname", "file"},
        {"http://", "URL"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.url);
        std::string output = "left over";
        EXPECT_FALSE(Fetch(c.url, output));
        // A fetch that fails before any body arrives leaves the output empty, even though it held
        // "left over".
        EXPECT_EQ(output, "");
        EXPECT_NE(grab.StatusText().find(c.messagePart), std::string::npos) << grab.StatusText();
        EXPECT_LE(grab.StatusText().size(), 255u);
        // A connection that never opened is not announced as closed.
        for (const std::string& t : status.texts) {
            EXPECT_NE(t, "Closing the connection to the server");
        }
    }
}

// The server stays silent for 10 seconds; with the second timeout at 1 second the fetch must fail
// in well under 6.
TEST_F(WebGrabTest, SilentServerTimesOut) {
    HttpResponse r;
    r.silentMs = 10000;
    server.Serve("/silent", r);
    grab.SetTimeouts(2, 1);
    const auto start = std::chrono::steady_clock::now();
    std::string output;
    EXPECT_FALSE(Fetch(server.Url("/silent"), output));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
    EXPECT_EQ(output, "");
    EXPECT_FALSE(grab.StatusText().empty());
}

// Servers that keep a fetch alive without ever finishing it: each limit ends it
// as failed, with what arrived kept and the reason in the status.
TEST_F(WebGrabTest, ADripEndsAtItsLimit) {
    struct Case {
        const char* path;
        size_t pieceSize;
        int pauseMs;
        long stallSeconds, totalSeconds;
    };
    // Body 200 bytes: the first row sends 1 byte every 1.5 s, the second 2 bytes every 200 ms,
    // about 10 bytes a second, so it passes the 2-second stall limit and is ended by the 1-second
    // total. Both would take far longer than 6 s to finish.
    const Case cases[] = {
        {"/below-stall", 1, 1500, 1, 0},  // slower than a byte a second
        {"/above-stall", 2, 200, 2, 1},   // fast enough for the stall limit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        // A server of its own: the drip goes on after the client has gone.
        HttpTestServer dripping;
        ASSERT_TRUE(dripping.ok());
        HttpResponse r;
        r.body = Pattern(200);
        r.pieceSize = c.pieceSize;
        r.pauseMs = c.pauseMs;
        dripping.Serve(c.path, r);
        grab.SetTimeouts(5, c.stallSeconds);
        grab.SetTotalTimeout(c.totalSeconds);
        const auto start = std::chrono::steady_clock::now();
        std::string output;
        EXPECT_FALSE(Fetch(dripping.Url(c.path), output));
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(6));
        EXPECT_FALSE(output.empty());
        // Part of the body arrived and is kept, but not all of it.
        EXPECT_LT(output.size(), r.body.size());
        EXPECT_FALSE(grab.StatusText().empty());
    }
}

TEST_F(WebGrabTest, OversizedBodyIsAFailedFetch) {
    HttpResponse announced;  // the length alone is refused
    announced.body = "x";
    // One byte over the default limit, which the status text below gives as 67108864.
    announced.contentLength = static_cast<long>(CWebGrab::kDefaultMaxBody) + 1;
    announced.closeAfter = 1;
    server.Serve("/announced", announced);
    std::string output;
    EXPECT_FALSE(Fetch(server.Url("/announced"), output));
    EXPECT_EQ(output, "");
    EXPECT_EQ(grab.StatusText(), "The response is larger than 67108864 bytes");

    HttpResponse unannounced;  // counted while it arrives
    unannounced.body = Pattern(10000);
    unannounced.chunked = true;
    unannounced.pieceSize = 3000;
    server.Serve("/unannounced", unannounced);
    // The limit is inclusive: a 10000-byte body passes a limit of 10000 and fails one of 9999.
    for (size_t limit : {size_t{9999}, size_t{10000}}) {
        SCOPED_TRACE(limit);
        grab.SetMaxBody(limit);
        const bool ok = Fetch(server.Url("/unannounced"), output);
        EXPECT_EQ(ok, limit == 10000);
        // Unlike a cut transfer, a body over the limit leaves nothing in the output.
        EXPECT_EQ(output.size(), ok ? 10000u : 0u);
        if (!ok) {
            EXPECT_EQ(grab.StatusText(), "The response is larger than 9999 bytes");
        }
    }
}

// The origin host is under .invalid, so a successful fetch can only have gone through the proxy
// taken from the environment.
TEST_F(WebGrabTest, ProxyFromTheEnvironment) {
    HttpResponse r;
    r.body = "via proxy";
    const std::string url = "http://updates.example.invalid/solvanta/XX_update.xml";
    // The server is keyed by the full URL, since a request through a proxy names the absolute
    // target.
    server.Serve(url, r);
    proxies.UseHttpProxy(server.Url(""));
    std::string output;
    ASSERT_TRUE(Fetch(url, output)) << grab.StatusText();
    EXPECT_EQ(output, "via proxy");
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].target, url);
    EXPECT_EQ(requests[0].headers.at("host"), "updates.example.invalid");
}

// The session is made on the first fetch, reused by later ones and dropped by Close.
TEST_F(WebGrabTest, SessionLivesFromFirstFetchToClose) {
    EXPECT_EQ(grab.Session(), nullptr);
    grab.Close();  // without a session
    HttpResponse r;
    r.body = "one";
    server.Serve("/a", r);
    std::string output;
    ASSERT_TRUE(Fetch(server.Url("/a"), output));
    CWebGrabSession* session = grab.Session();
    ASSERT_NE(session, nullptr);
    EXPECT_EQ(session->Agent(), "WebGrab demo");
    // A later fetch with another agent and no status window reuses the session, and the request
    // still carries the first agent.
    ASSERT_TRUE(grab.GetFile(server.Url("/a"), output, "other agent", nullptr));
    EXPECT_EQ(grab.Session(), session);
    EXPECT_EQ(server.Requests().back().headers.at("user-agent"), "WebGrab demo");
    grab.Close();
    EXPECT_EQ(grab.Session(), nullptr);
    EXPECT_EQ(grab.StatusText(), "");
}

// Feeds single status events to a session and checks which codes publish a text, which leave the
// last one and no trace, and how the payload is formatted.
TEST(WebGrabSessionTest, StatusEventTexts) {
    const uint32_t words[2] = {0x1, 0xABCD};
    const char name[] = "update.example";
    struct Case {
        uint32_t status;
        const void* info;
        uint32_t length;
        bool published;
        std::string text;
    };
    // Codes 40 and 70 are not published and 60 publishes an empty text; code 100 formats two
    // 32-bit words as eight hex digits each when 8 bytes are given, and only "Request complete"
    // when 4 are.
    const Case cases[] = {
        {10, name, sizeof name, true, "Resolving name for update.example"},
        {11, "10.0.0.1", 9, true, "Resolved name for 10.0.0.1"},
        {20, nullptr, 0, true, "Connecting to socket address "},
        {21, nullptr, 0, true, "Connected to socket address"},
        {30, nullptr, 0, true, "Sending request..."},
        {31, nullptr, 0, true, "Request sent"},
        {40, nullptr, 0, false, ""},
        {41, nullptr, 0, true, "Response received"},
        {50, nullptr, 0, true, "Closing the connection to the server"},
        {51, nullptr, 0, true, "Connection to the server closed"},
        {60, nullptr, 0, true, ""},
        {70, nullptr, 0, false, ""},
        {100, words, 8, true, "Request complete, dwResult = 00000001, dwError = 0000ABCD"},
        {100, words, 4, true, "Request complete"},
        {42, nullptr, 0, true, "Unknown status: 42"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.status);
        std::vector<std::string> traces;
        CWebGrabSession session("WebGrab demo",
                                [&](const std::string& line) { traces.push_back(line); });
        StatusRecorder window;
        session.SetStatusWindow(&window);
        // A known text first, so an unpublished event can be seen leaving it in place; the traces
        // are then cleared so only the event's own lines remain.
        session.SetStatus("%s", "before");
        traces.clear();
        session.OnStatusCallback(1, c.status, c.info, c.length);
        if (!c.published) {
            EXPECT_EQ(session.StatusText(), "before");
            EXPECT_TRUE(traces.empty());
            continue;
        }
        EXPECT_EQ(session.StatusText(), c.text);
        EXPECT_EQ(window.texts.back(), c.text);
        const std::vector<std::string> expected = {
            "CWebGrabSession::SetStatus: " + c.text + "\n",
            "CWebGrabSession::OnStatusCallback: " + c.text + "\n"};
        EXPECT_EQ(traces, expected);
    }
}

}  // namespace
}  // namespace komba::test
