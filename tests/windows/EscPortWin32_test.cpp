// The Win32 channel against escsim on a pseudo-terminal, which wine serves as a
// COM port. The port comes from KOMBA_TEST_COM ("COM13"); escsim leaves 217
// unanswered and cuts the 218 reply to 3 bytes (see with-escsim.sh).
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/EscPort.h"
#include "link/WhileWaiting.h"
#include "link/discovery/ComPortName_win32.h"
#include "link/discovery/RegistryLookup.h"
#include "link/discovery/WindowsRegistry_win32.h"
#include "sim/EscSimulator.h"

namespace komba {
namespace {

constexpr uint8_t kComplete = 216;  // the settings dump, answered in full
constexpr uint8_t kSilent = 217;    // never answered
constexpr uint8_t kShort = 218;     // answered with its first 3 bytes only
constexpr size_t kShortBytes = 3;
constexpr uint8_t kUntouched = 0xEE;

PortLocation TestPort() {
    const char* name = std::getenv("KOMBA_TEST_COM");
    PortLocation port;
    if (name != nullptr) port.path = name;
    return port;
}

bool RunningUnderWine() {
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    return ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr;
}

std::vector<uint8_t> ExpectedReply(uint8_t command) {
    sim::EscSimulator esc;
    return esc.HandleFrame({command});
}

class Win32Port : public ::testing::Test {
protected:
    void SetUp() override {
        if (TestPort().path.empty()) GTEST_SKIP() << "KOMBA_TEST_COM is not set";
    }
};

TEST_F(Win32Port, ReadDeadlinesFollowTheTotalAndReplyTimeouts) {
    // The total read time-out set at open races twice the reply time-out: the
    // first to pass decides between a finished read (true) and a missed one.
    struct Case {
        const char* what;
        bool monitorOpen;  // 1500 ms total, else 10000 ms
        uint8_t command;
        size_t count;
        int replyMs;
        bool result;
    };
    const std::vector<Case> cases = {
        {"complete", false, kComplete, 17, 100, true},
        {"short, ended by the total time-out", true, kShort, 20, 1000, true},
        {"short, reply deadline first", false, kShort, 20, 100, false},
        {"missed deadline", false, kSilent, 5, 100, false},
        {"silent, monitor total first", true, kSilent, 5, 1000, true},
    };
    ScaledClock clock(25);
    for (const Case& c : cases) {
        CEscPort port(clock);
        ASSERT_TRUE(c.monitorOpen ? port.OpenMonitor(TestPort()) : port.OpenFlow(TestPort()))
            << c.what << ": " << DescribePortError(port.LastError());
        ASSERT_TRUE(port.Write(&c.command, 1)) << c.what;
        std::vector<uint8_t> buffer(c.count, kUntouched);
        const int64_t start = clock.NowMs();
        EXPECT_EQ(port.Read(buffer.data(), buffer.size(), c.replyMs), c.result) << c.what;
        const int64_t waited = clock.NowMs() - start;

        std::vector<uint8_t> want = ExpectedReply(c.command);
        if (c.command == kShort) want.resize(kShortBytes);
        if (c.command == kSilent) want.clear();
        ASSERT_LE(want.size(), c.count) << c.what;
        // What arrived is in place; the rest of the buffer is untouched.
        want.resize(c.count, kUntouched);
        EXPECT_EQ(buffer, want) << c.what;

        const int64_t total = clock.Scale(c.monitorOpen ? 1500 : 10000);
        const int64_t twiceReply = clock.Scale(2 * c.replyMs);
        if (c.command != kComplete) {
            // Ended by whichever deadline came first, not before it.
            const int64_t deadline = total < twiceReply ? total : twiceReply;
            EXPECT_GE(waited, deadline - 20) << c.what;
            EXPECT_LT(waited, deadline + 1000) << c.what;
        }
        port.Close();
    }
}

TEST_F(Win32Port, AbandonedReadTakesNothingFromTheNextExchange) {
    ScaledClock clock(25);
    CEscPort port(clock);
    ASSERT_TRUE(port.OpenFlow(TestPort())) << DescribePortError(port.LastError());
    std::vector<uint8_t> missed(17, kUntouched);
    ASSERT_TRUE(port.Write(&kSilent, 1));
    ASSERT_FALSE(port.Read(missed.data(), missed.size(), 100));

    ASSERT_TRUE(port.Purge());
    ASSERT_TRUE(port.Write(&kComplete, 1));
    std::vector<uint8_t> reply(17, kUntouched);
    ASSERT_TRUE(port.Read(reply.data(), reply.size(), 100));
    EXPECT_EQ(reply, ExpectedReply(kComplete));
    // The abandoned read's buffer never saw the later reply.
    EXPECT_EQ(missed, std::vector<uint8_t>(17, kUntouched));
}

// A window keeps its turns while replies come quickly, one after another (a flash's
// records): each reply within a slice must not keep it from its events for the
// whole run. A turn that asks to abandon ends the read in progress.
TEST_F(Win32Port, QuickRepliesStillGiveTheFrontEndItsTurns) {
    struct Case {
        const char* name;
        int abandonAtTurn;  // 0: never
    };
    const Case cases[] = {{"turns only", 0}, {"abandoned at the first turn", 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CEscPort port;
        ASSERT_TRUE(port.OpenFlow(TestPort())) << DescribePortError(port.LastError());
        int turns = 0;
        int64_t last = -1;
        int64_t shortestGap = 1000;
        ScopedWhileWaiting frontEnd([&] {
            const int64_t now = DefaultClock().NowMs();
            if (last >= 0 && now - last < shortestGap) shortestGap = now - last;
            last = now;
            return ++turns == c.abandonAtTurn;
        });
        int answered = 0;
        int refused = 0;
        const int64_t start = DefaultClock().NowMs();
        while (DefaultClock().NowMs() - start < 300 && refused == 0) {
            ASSERT_TRUE(port.Write(&kComplete, 1));
            std::vector<uint8_t> reply(17, kUntouched);
            if (port.Read(reply.data(), reply.size(), 100)) {
                ++answered;
                EXPECT_EQ(reply, ExpectedReply(kComplete));
            } else {
                ++refused;
            }
        }
        const int64_t took = DefaultClock().NowMs() - start;
        EXPECT_GE(answered, 3) << "the replies came";
        if (c.abandonAtTurn == 0) {
            EXPECT_EQ(refused, 0);
            // One turn a slice at most; at least one in every few slices of the run.
            EXPECT_GE(turns, static_cast<int>(took / (4 * kWhileWaitingSliceMs))) << took;
            EXPECT_GE(shortestGap, kWhileWaitingSliceMs - 1);
        } else {
            EXPECT_EQ(refused, 1) << "the abandoned read failed";
            EXPECT_EQ(turns, 1);
        }
        port.Close();
    }
}

TEST_F(Win32Port, PortIsExclusiveAndNamedByNumberToo) {
    PortLocation byNumber;
    byNumber.number = std::atoi(TestPort().path.c_str() + 3);
    ASSERT_GT(byNumber.number, 9) << "the test port should have two digits";
    CEscPort first;
    ASSERT_TRUE(first.OpenFlow(byNumber)) << DescribePortError(first.LastError());
    CEscPort second;
    // Windows keeps a held COM port from a second open; wine does not for a
    // port it serves from a pseudo-terminal.
    if (!RunningUnderWine()) {
        EXPECT_FALSE(second.OpenFlow(TestPort()));
        EXPECT_EQ(second.LastError().kind, PortErrorKind::Busy);
    }
    first.Close();
    EXPECT_TRUE(second.OpenFlow(TestPort())) << DescribePortError(second.LastError());
}

TEST_F(Win32Port, OpenChangesOnlyTheFourLineFields) {
    // Wine lets a second handle look at the line while CEscPort holds the port.
    if (!RunningUnderWine()) GTEST_SKIP() << "Windows keeps the held port to itself";
    const std::string device = "\\\\.\\" + TestPort().path;
    auto lineOf = [&](DCB& dcb, const DCB* set) {
        HANDLE h = CreateFileA(device.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                               OPEN_EXISTING, 0, nullptr);
        ASSERT_NE(h, INVALID_HANDLE_VALUE);
        if (set != nullptr) {
            EXPECT_TRUE(SetCommState(h, const_cast<DCB*>(set)));
        }
        dcb = DCB{};
        dcb.DCBlength = sizeof dcb;
        EXPECT_TRUE(GetCommState(h, &dcb));
        CloseHandle(h);
    };
    DCB before{};
    lineOf(before, nullptr);
    DCB other = before;
    other.BaudRate = CBR_9600;
    other.ByteSize = 7;
    other.Parity = EVENPARITY;
    other.StopBits = TWOSTOPBITS;
    other.fOutxCtsFlow = TRUE;  // flow control, which the open must keep
    other.fRtsControl = RTS_CONTROL_HANDSHAKE;
    DCB set{};
    lineOf(set, &other);
    ASSERT_EQ(set.BaudRate, static_cast<DWORD>(CBR_9600));
    ASSERT_TRUE(set.fOutxCtsFlow);

    CEscPort port;
    ASSERT_TRUE(port.OpenFlow(TestPort())) << DescribePortError(port.LastError());
    DCB opened{};
    lineOf(opened, nullptr);
    EXPECT_EQ(opened.BaudRate, static_cast<DWORD>(CBR_19200));
    EXPECT_EQ(opened.ByteSize, 8);
    EXPECT_EQ(opened.Parity, NOPARITY);
    EXPECT_EQ(opened.StopBits, ONESTOPBIT);
    EXPECT_EQ(opened.fOutxCtsFlow, set.fOutxCtsFlow);
    EXPECT_EQ(opened.fRtsControl, set.fRtsControl);
    EXPECT_EQ(opened.XonChar, set.XonChar);
    port.Close();
    lineOf(opened, &before);  // the next test finds the line as it was
}

TEST_F(Win32Port, RegistryLookupFindsTheServedPort) {
    const char* serial = std::getenv("KOMBA_TEST_SERIAL");
    ASSERT_NE(serial, nullptr);
    WindowsRegistry registry;
    PortLocation found;
    found.number = RegistryLookupA(registry, 0xFE10, 0x7E01, serial);
    ASSERT_EQ(ComPortName(found.number), TestPort().path);

    CEscPort port;
    ASSERT_TRUE(port.OpenFlow(found)) << DescribePortError(port.LastError());
    ASSERT_TRUE(port.Write(&kComplete, 1));
    std::vector<uint8_t> reply(17, kUntouched);
    EXPECT_TRUE(port.Read(reply.data(), reply.size(), 100));
    EXPECT_EQ(reply, ExpectedReply(kComplete));
}

TEST(Win32PortErrors, MissingPortsSaySo) {
    CEscPort port;
    PortLocation missing;
    missing.path = "COM77";
    EXPECT_FALSE(port.OpenFlow(missing));
    EXPECT_FALSE(port.IsOpen());
    EXPECT_EQ(port.LastError().kind, PortErrorKind::NotFound);
    EXPECT_NE(DescribePortError(port.LastError()).find("COM77"), std::string::npos);

    EXPECT_FALSE(port.OpenFlow(PortLocation{}));
    EXPECT_EQ(port.LastError().kind, PortErrorKind::NoPort);
    uint8_t byte = 0;
    EXPECT_FALSE(port.Write(&byte, 1));
    EXPECT_FALSE(port.Read(&byte, 1, 100));
}

}  // namespace
}  // namespace komba
