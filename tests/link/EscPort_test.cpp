// The POSIX serial channel on a real pseudo-terminal, and the exact system call
// sequence around the exclusive flag.
#include <fcntl.h>
#include <pty.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "link/EscPort.h"
#include "link/PortSystem_posix.h"
#include "link/WhileWaiting.h"

namespace komba {
namespace {

// A pseudo-terminal whose master end plays the ESC.
class Pty {
public:
    Pty() {
        char name[128] = {0};
        int slave = -1;
        EXPECT_EQ(openpty(&master_, &slave, name, nullptr, nullptr), 0);
        path_ = name;
        // Keep a slave open so the master never reads EIO while the port is closed.
        slave_ = slave;
    }
    ~Pty() {
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    PortLocation Location() const { return PortLocation{0, path_}; }
    void Send(const std::vector<uint8_t>& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()),
                  static_cast<ssize_t>(bytes.size()));
    }
    std::vector<uint8_t> Received() {
        std::vector<uint8_t> out(64);
        ssize_t n = 0;
        for (int i = 0; i < 100 && n <= 0; ++i) {
            n = ::read(master_, out.data(), out.size());
            if (n <= 0) usleep(1000);
        }
        out.resize(n > 0 ? static_cast<size_t>(n) : 0);
        return out;
    }
    // The far end goes away, as an unplugged adapter does.
    void Vanish() {
        ::close(slave_);
        slave_ = -1;
        ::close(master_);
        master_ = -1;
    }
    void MakeMasterNonBlocking() { fcntl(master_, F_SETFL, O_NONBLOCK); }

private:
    int master_ = -1;
    int slave_ = -1;
    std::string path_;
};

TEST(EscPort, WritesAndReadsAFullReply) {
    Pty pty;
    pty.MakeMasterNonBlocking();
    CEscPort port;
    ASSERT_TRUE(port.OpenFlow(pty.Location()));
    const uint8_t cmd = 216;
    ASSERT_TRUE(port.Write(&cmd, 1));
    EXPECT_EQ(pty.Received(), std::vector<uint8_t>{216});
    pty.Send({216, 1, 2, 3});
    uint8_t buf[4] = {0};
    EXPECT_TRUE(port.Read(buf, 4, 100));
    EXPECT_EQ(std::vector<uint8_t>(buf, buf + 4), (std::vector<uint8_t>{216, 1, 2, 3}));
}

TEST(EscPort, ReadDeadlinesFollowTheTotalAndReplyTimeouts) {
    // The total read time-out set at open races twice the reply time-out: the
    // first to pass decides between a short reply (true) and no reply (false).
    struct Case {
        bool monitorOpen;  // 1500 ms total, else 10000 ms
        int replyMs;
        std::vector<uint8_t> sent;
        bool result;
    };
    const std::vector<Case> cases = {
        {false, 100, {}, false},              // flow, nothing: false after 200 ms
        {false, 100, {7, 8}, false},          // flow, short: still false
        {true, 100, {7, 8}, false},           // monitor, 200 ms < 1500 ms
        {true, 1000, {7, 8}, true},           // monitor, 1500 ms < 2000 ms: short reply
        {true, 1000, {}, true},               // monitor, nothing, total ends first
    };
    ScaledClock fast(10);
    // The same with a front end that takes its turns during the waits (a few ms
    // each): the deadlines do not move.
    for (bool turns : {false, true}) {
        int turnsTaken = 0;
        std::optional<ScopedWhileWaiting> frontEnd;
        if (turns) {
            frontEnd.emplace([&turnsTaken] {
                ++turnsTaken;
                usleep(3000);
                return false;
            });
        }
        for (const Case& c : cases) {
            Pty pty;
            CEscPort port(fast);
            ASSERT_TRUE(c.monitorOpen ? port.OpenMonitor(pty.Location())
                                      : port.OpenFlow(pty.Location()));
            if (!c.sent.empty()) pty.Send(c.sent);
            uint8_t buf[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
            EXPECT_EQ(port.Read(buf, 5, c.replyMs), c.result)
                << "monitor " << c.monitorOpen << " reply " << c.replyMs << " turns " << turns;
            // What arrived is in place; the rest of the buffer is untouched.
            for (size_t i = 0; i < 5; ++i) {
                uint8_t want = i < c.sent.size() ? c.sent[i] : 0xEE;
                EXPECT_EQ(buf[i], want) << i;
            }
        }
        if (turns) {
            EXPECT_GT(turnsTaken, 20) << "five waits of 150 to 200 ms";
        }
    }
}

// A front end waiting its turn gets one at most every slice while the port
// waits, and about every slice; bytes that came in during a turn that outlasted
// the deadline are still taken; a turn may abandon the wait, which then ends at
// once as a missing reply.
TEST(EscPort, FrontEndTurnsDuringReadWaits) {
    struct Case {
        const char* name;
        int replyMs;
        int firstTurnMs;   // how long the first turn takes
        bool replyInTurn;  // the reply is sent during the first turn
        int abandonAtTurn;  // 0: never
        bool result;
        int minTurns, maxTurns;
        int64_t maxWaitMs;
    };
    const Case cases[] = {
        {"nothing comes", 100, 1, false, 0, false, 10, 21, 400},
        {"reply during a long turn", 10, 40, true, 0, true, 1, 2, 200},
        {"abandoned", 1000, 1, false, 3, false, 3, 3, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Pty pty;
        CEscPort port;
        ASSERT_TRUE(port.OpenFlow(pty.Location()));
        int turns = 0;
        int64_t last = -1;
        int64_t shortestGap = 1000;
        ScopedWhileWaiting frontEnd([&] {
            const int64_t now = DefaultClock().NowMs();
            if (last >= 0 && now - last < shortestGap) shortestGap = now - last;
            ++turns;
            if (turns == 1) {
                if (c.replyInTurn) pty.Send({1, 2});
                usleep(static_cast<useconds_t>(c.firstTurnMs) * 1000);
            }
            last = DefaultClock().NowMs();
            return turns == c.abandonAtTurn;
        });
        uint8_t buf[2] = {0, 0};
        const int64_t start = DefaultClock().NowMs();
        EXPECT_EQ(port.Read(buf, 2, c.replyMs), c.result);
        const int64_t waited = DefaultClock().NowMs() - start;
        EXPECT_GE(turns, c.minTurns);
        EXPECT_LE(turns, c.maxTurns);
        EXPECT_GE(shortestGap, kWhileWaitingSliceMs - 1) << "at most one turn a slice";
        EXPECT_LT(waited, c.maxWaitMs);
        if (c.result) {
            EXPECT_EQ(buf[1], 2);
        }
    }
}

// A pause with a front end waiting its turn lasts at least what was asked and
// gives it turns meanwhile; a turn never runs inside another.
TEST(EscPort, PausesGiveTurnsAndTurnsDoNotNest) {
    int turns = 0;
    int depth = 0;
    int deepest = 0;
    ScopedWhileWaiting frontEnd([&] {
        ++turns;
        deepest = std::max(deepest, ++depth);
        // A wait started inside a turn gets no turn of its own.
        EXPECT_EQ(WhileWaiting(), WaitTurn::NotRun);
        DefaultClock().SleepMs(12);
        --depth;
        return false;
    });
    const int64_t start = DefaultClock().NowMs();
    DefaultClock().SleepMs(100);
    const int64_t waited = DefaultClock().NowMs() - start;
    EXPECT_GE(waited, 100);
    EXPECT_LT(waited, 200);
    EXPECT_GE(turns, 3);
    EXPECT_LE(turns, 10);
    EXPECT_EQ(deepest, 1);
}

TEST(EscPort, ReadWaitsTwiceTheReplyTimeout) {
    Pty pty;
    CEscPort port;
    ASSERT_TRUE(port.OpenFlow(pty.Location()));
    uint8_t buf[2];
    const int64_t start = DefaultClock().NowMs();
    EXPECT_FALSE(port.Read(buf, 2, 100));
    const int64_t waited = DefaultClock().NowMs() - start;
    EXPECT_GE(waited, 200);
    EXPECT_LT(waited, 1000);
}

TEST(EscPort, PurgeDropsStaleBytes) {
    Pty pty;
    ScaledClock fast(10);
    CEscPort port(fast);
    ASSERT_TRUE(port.OpenFlow(pty.Location()));
    pty.Send({1, 2, 3});
    usleep(20000);
    EXPECT_TRUE(port.Purge());
    uint8_t buf[1] = {0};
    EXPECT_FALSE(port.Read(buf, 1, 100));
    EXPECT_EQ(buf[0], 0);
}

TEST(EscPort, OpenErrorsSayWhatToDo) {
    CEscPort port;
    EXPECT_FALSE(port.OpenFlow(PortLocation{0, "/dev/komba-no-such-port"}));
    EXPECT_EQ(port.LastError().kind, PortErrorKind::NotFound);
    EXPECT_NE(DescribePortError(port.LastError()).find("/dev/komba-no-such-port"),
              std::string::npos);

    EXPECT_FALSE(port.OpenFlow(PortLocation{0, "/dev/null"}));
    EXPECT_EQ(port.LastError().kind, PortErrorKind::NotSerial);

    EXPECT_FALSE(port.OpenFlow(PortLocation{}));
    EXPECT_EQ(port.LastError().kind, PortErrorKind::NoPort);
    EXPECT_FALSE(port.IsOpen());
}

TEST(EscPort, SecondOpenOfAHeldPortIsReportedBusy) {
    Pty pty;
    CEscPort first;
    CEscPort second;
    ASSERT_TRUE(first.OpenFlow(pty.Location()));
    EXPECT_FALSE(second.OpenFlow(pty.Location()));
    EXPECT_EQ(second.LastError().kind, PortErrorKind::Busy);
    EXPECT_NE(DescribePortError(second.LastError()).find("another program"), std::string::npos);
    first.Close();
    EXPECT_TRUE(second.OpenFlow(pty.Location()));
}

TEST(EscPort, VanishedPortFailsTheReadAndSaysSo) {
    Pty pty;
    CEscPort port;
    ASSERT_TRUE(port.OpenFlow(pty.Location()));
    pty.Vanish();
    uint8_t buf[2] = {0, 0};
    const int64_t start = DefaultClock().NowMs();
    EXPECT_FALSE(port.Read(buf, 2, 1000));
    EXPECT_LT(DefaultClock().NowMs() - start, 1000) << "a gone port does not wait out the deadline";
    EXPECT_EQ(port.LastError().kind, PortErrorKind::Vanished);
    EXPECT_NE(DescribePortError(port.LastError()).find("went away"), std::string::npos);
}

TEST(EscPort, PermissionErrorNamesTheGroupToJoin) {
    PortError e;
    e.kind = PortErrorKind::PermissionDenied;
    e.path = "/dev/komba-missing";  // unknown owner: the usual group is named
    std::string text = DescribePortError(e);
    EXPECT_NE(text.find("dialout"), std::string::npos) << text;
    EXPECT_NE(text.find("usermod"), std::string::npos) << text;
}

// Records every call and answers from a script, to check the call sequence.
class RecordingSystem : public PortSystem {
public:
    int Open(const char*, int) override {
        log.push_back("open");
        if (failOpenErrno) {
            errno = failOpenErrno;
            return -1;
        }
        return 42;
    }
    int Close(int) override {
        log.push_back("close");
        return 0;
    }
    int Ioctl(int, unsigned long request) override {
        log.push_back(request == TIOCEXCL ? "excl" : request == TIOCNXCL ? "nxcl" : "ioctl");
        return 0;
    }
    int Flock(int, int) override {
        log.push_back("flock");
        if (lockBusy) {
            errno = EWOULDBLOCK;
            return -1;
        }
        return 0;
    }
    int TcGetAttr(int, termios* t) override {
        log.push_back("getattr");
        std::memset(t, 0, sizeof *t);
        t->c_cflag = CRTSCTS;  // flow control as the driver reports it
        return getattrFails ? -1 : 0;
    }
    int TcSetAttr(int, int, const termios* t) override {
        log.push_back("setattr");
        applied = *t;
        return 0;
    }
    int TcFlush(int, int) override {
        log.push_back("flush");
        return flushFails ? -1 : 0;
    }
    int TcDrain(int) override {
        log.push_back("drain");
        return 0;
    }
    ssize_t Read(int, void*, size_t) override {
        errno = EAGAIN;
        return -1;
    }
    ssize_t Write(int, const void*, size_t n) override {
        log.push_back("write");
        if (writeLimit == 0) {
            errno = EAGAIN;
            return -1;
        }
        size_t done = n < writeLimit ? n : writeLimit;
        writeLimit -= done;
        return static_cast<ssize_t>(done);
    }
    int Poll(pollfd* p, nfds_t, int) override {
        p->revents = 0;
        return 0;
    }

    std::vector<std::string> log;
    int failOpenErrno = 0;
    bool lockBusy = false;
    bool getattrFails = false;
    bool flushFails = false;
    size_t writeLimit = 1000;
    termios applied{};
};

using Log = std::vector<std::string>;

TEST(EscPortCalls, ExclusiveFlagIsClearedBeforeEveryClose) {
    struct Case {
        const char* name;
        bool lockBusy;
        Log expected;
    };
    const std::vector<Case> cases = {
        {"normal", false,
         {"open", "excl", "flock", "flush", "getattr", "setattr", "drain", "nxcl", "close"}},
        {"lock held elsewhere", true, {"open", "excl", "flock", "drain", "nxcl", "close"}},
    };
    ScaledClock fast(1);
    for (const Case& c : cases) {
        auto sys = std::make_shared<RecordingSystem>();
        sys->lockBusy = c.lockBusy;
        {
            CEscPort port(fast, sys);
            port.OpenMonitor(PortLocation{0, "/dev/x"});
            port.Close();
            port.Close();  // a second close does nothing
        }
        EXPECT_EQ(sys->log, c.expected) << c.name;
    }
}

TEST(EscPortCalls, ReopenAndDestructorAlsoClearTheFlag) {
    auto sys = std::make_shared<RecordingSystem>();
    {
        CEscPort port(DefaultClock(), sys);
        port.OpenFlow(PortLocation{0, "/dev/x"});
        port.OpenFlow(PortLocation{0, "/dev/x"});
    }
    int excl = 0, nxcl = 0, close = 0;
    for (size_t i = 0; i < sys->log.size(); ++i) {
        excl += sys->log[i] == "excl";
        nxcl += sys->log[i] == "nxcl";
        if (sys->log[i] == "close") {
            ++close;
            ASSERT_GT(i, 1u);
            EXPECT_EQ(sys->log[i - 1], "nxcl");
            EXPECT_EQ(sys->log[i - 2], "drain");
        }
    }
    EXPECT_EQ(excl, 2);
    EXPECT_EQ(nxcl, 2);
    EXPECT_EQ(close, 2);
}

TEST(EscPortCalls, MonitorOpenStopsConfiguringAtTheFirstFailedStep) {
    ScaledClock fast(1);
    auto flushFails = std::make_shared<RecordingSystem>();
    flushFails->flushFails = true;
    CEscPort a(fast, flushFails);
    EXPECT_TRUE(a.OpenMonitor(PortLocation{0, "/dev/x"})) << "the handle is still valid";
    EXPECT_EQ(flushFails->log, (Log{"open", "excl", "flock", "flush"}));

    // The read/send open goes on regardless.
    auto flowFlush = std::make_shared<RecordingSystem>();
    flowFlush->flushFails = true;
    CEscPort b(fast, flowFlush);
    EXPECT_TRUE(b.OpenFlow(PortLocation{0, "/dev/x"}));
    EXPECT_EQ(flowFlush->log, (Log{"open", "excl", "flock", "flush", "getattr", "setattr"}));
}

TEST(EscPortCalls, LineIsRaw19200EightNoneOneAndKeepsFlowControl) {
    auto sys = std::make_shared<RecordingSystem>();
    CEscPort port(DefaultClock(), sys);
    ASSERT_TRUE(port.OpenFlow(PortLocation{0, "/dev/x"}));
    const termios& t = sys->applied;
    EXPECT_EQ(cfgetospeed(&t), B19200);
    EXPECT_EQ(cfgetispeed(&t), B19200);
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO), 0u);
    EXPECT_EQ(t.c_iflag & (IXON | IXOFF), 0u);
    EXPECT_NE(t.c_cflag & CRTSCTS, 0u);
}

TEST(EscPortCalls, WriteIsAllOrFail) {
    ScaledClock fast(1);
    auto sys = std::make_shared<RecordingSystem>();
    CEscPort port(fast, sys);
    ASSERT_TRUE(port.OpenFlow(PortLocation{0, "/dev/x"}));
    const uint8_t frame[4] = {227, 11, 0, 35};
    sys->writeLimit = 3;  // three bytes go, then the port takes no more
    EXPECT_FALSE(port.Write(frame, 4));
    sys->writeLimit = 1000;
    EXPECT_TRUE(port.Write(frame, 4));
}

TEST(EscPortCalls, OpenFailureLeavesNoHandle) {
    auto sys = std::make_shared<RecordingSystem>();
    sys->failOpenErrno = EACCES;
    CEscPort port(DefaultClock(), sys);
    EXPECT_FALSE(port.OpenFlow(PortLocation{0, "/dev/x"}));
    EXPECT_EQ(port.LastError().kind, PortErrorKind::PermissionDenied);
    port.Close();
    EXPECT_EQ(sys->log, (Log{"open"}));
}

}  // namespace
}  // namespace komba
