// The escsim program end to end: spawned as a process, talked to through the
// pseudo-terminal path it prints, as the host would.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "sim/EscLoader.h"
#include "sim/ProfileText.h"
#include "sim/TestFirmware.h"
#include "tests/support/EscsimProcess.h"

namespace komba::sim {
namespace {

using Bytes = std::vector<uint8_t>;
using Clock = std::chrono::steady_clock;

using test::TempDir;

std::string ReadFile(const std::string& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The child process, killed if a test ends without stopping it.
class Escsim {
public:
    explicit Escsim(const std::vector<std::string>& args) {
        int out[2];
        if (pipe(out) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            dup2(out[1], STDOUT_FILENO);
            close(out[0]);
            close(out[1]);
            std::vector<char*> argv{const_cast<char*>(KOMBA_ESCSIM_PATH)};
            for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        stdout_ = out[0];
    }
    ~Escsim() {
        if (stdout_ >= 0) close(stdout_);
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            waitpid(pid_, nullptr, 0);
        }
    }

    // The first stdout line, or "" if none comes within `ms`.
    std::string FirstLine(int ms = 5000) {
        std::string line;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        char c = 0;
        while (Clock::now() < deadline) {
            pollfd p{stdout_, POLLIN, 0};
            if (poll(&p, 1, 50) <= 0) continue;
            if (read(stdout_, &c, 1) != 1 || c == '\n') return line;
            line += c;
        }
        return "";
    }

    // Exit status, or -1 if it has not ended within `ms`.
    int Wait(int ms = 5000) {
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (Clock::now() < deadline) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
            usleep(5000);
        }
        return -1;
    }

    void Signal(int sig) { kill(pid_, sig); }

private:
    pid_t pid_ = -1;
    int stdout_ = -1;
};

// The host's end of the line, raw at 19200.
class Port {
public:
    explicit Port(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_NOCTTY);
        if (fd_ < 0) return;
        termios tio{};
        tcgetattr(fd_, &tio);
        cfmakeraw(&tio);
        cfsetispeed(&tio, B19200);
        cfsetospeed(&tio, B19200);
        tcsetattr(fd_, TCSANOW, &tio);
    }
    ~Port() {
        if (fd_ >= 0) close(fd_);
    }
    bool Open() const { return fd_ >= 0; }

    // Purge, write the frame in one write, read up to `length` bytes.
    Bytes Exchange(const Bytes& frame, size_t length, int ms = 1000) {
        tcflush(fd_, TCIFLUSH);
        if (write(fd_, frame.data(), frame.size()) != static_cast<ssize_t>(frame.size())) {
            return {};
        }
        return Read(length, ms);
    }

    void Purge() { tcflush(fd_, TCIOFLUSH); }

    bool Write(const Bytes& bytes) {
        return write(fd_, bytes.data(), bytes.size()) == static_cast<ssize_t>(bytes.size());
    }

    Bytes Read(size_t length, int ms) {
        Bytes got;
        const auto deadline = Clock::now() + std::chrono::milliseconds(ms);
        while (got.size() < length && Clock::now() < deadline) {
            pollfd p{fd_, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0) continue;
            uint8_t buffer[64];
            ssize_t n = read(fd_, buffer, std::min(sizeof buffer, length - got.size()));
            if (n <= 0) break;
            got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }

private:
    int fd_ = -1;
};

TEST(EscsimTest, ServesTheEscOnAPseudoTerminal) {
    TempDir temp;
    const std::string& dir = temp.path();
    ASSERT_FALSE(dir.empty());
    const std::string link = dir + "/esc", log = dir + "/frames.log", state = dir + "/state.esc";
    Escsim escsim({"--link", link, "--log", log, "--state", state, "--start", "waiting"});
    const std::string path = escsim.FirstLine();
    ASSERT_EQ(path.rfind("/dev/pts/", 0), 0u) << path;

    char target[256] = {};
    ASSERT_GT(readlink(link.c_str(), target, sizeof target - 1), 0);
    EXPECT_EQ(std::string(target), path);
    EscProfile saved;
    std::string error;
    ASSERT_TRUE(LoadProfile(state, saved, error)) << error;
    EXPECT_EQ(saved.state, EscState::Waiting);

    {
        // The host opens and closes the port for each operation; the line must survive.
        Port first(link);
        ASSERT_TRUE(first.Open());
        EXPECT_EQ(first.Exchange({250}, 2), (Bytes{250, 214}));
        EXPECT_EQ(first.Exchange({0}, 2), (Bytes{0, 0}));
    }
    Port port(link);
    ASSERT_TRUE(port.Open());
    EXPECT_EQ(port.Exchange({249}, 2), (Bytes{249, 213}));
    Bytes dump = port.Exchange({216}, 17);
    ASSERT_EQ(dump.size(), 17u);
    const EscProfile initial = DefaultProfile();
    EXPECT_EQ(Bytes(dump.begin() + 1, dump.end()),
              Bytes(initial.settings.begin() + 1, initial.settings.end()));
    EXPECT_EQ(port.Exchange({227, 11, 0, 42}, 5), (Bytes{227, 11, 0, 42, 3}));
    EXPECT_EQ(port.Exchange({226, 3}, 3), (Bytes{226, 3, 3}));
    EXPECT_EQ(port.Exchange({216}, 17).at(3), 3);
    EXPECT_TRUE(port.Exchange({7}, 1, 100).empty());

    ASSERT_TRUE(LoadProfile(state, saved, error)) << error;
    EXPECT_EQ(saved.state, EscState::Ready);
    EXPECT_EQ(saved.settings[3], 3);
    EXPECT_EQ(saved.custom[11], 42);
    EXPECT_EQ(ReadFile(log), "250\n0\n249\n216\n227 11 0 42\n226 3\n216\n7\n");

    escsim.Signal(SIGTERM);
    EXPECT_EQ(escsim.Wait(), 0);
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";
}

TEST(EscsimTest, PaceKeepsToTheWireSpeed) {
    Escsim escsim({"--pace"});
    const std::string path = escsim.FirstLine();
    Port port(path);
    ASSERT_TRUE(port.Open()) << path;
    ASSERT_EQ(port.Exchange({250}, 2).size(), 2u);  // warm up

    const auto start = Clock::now();
    Bytes dump = port.Exchange({216}, 17);
    const auto us =
        std::chrono::duration_cast<std::chrono::microseconds>(Clock::now() - start).count();
    ASSERT_EQ(dump.size(), 17u);
    // 1 byte out and 17 back at 520.83 us each; the upper bound only catches a stall.
    EXPECT_GE(us, 18 * 520);
    EXPECT_LT(us, 200000);
}

TEST(EscsimTest, ExitOnClosesThePortWithoutAnswering) {
    TempDir temp;
    const std::string& dir = temp.path();
    const std::string link = dir + "/esc";
    Escsim escsim({"--link", link, "--exit-on", "216:2"});
    const std::string path = escsim.FirstLine();
    Port port(path);
    ASSERT_TRUE(port.Open()) << path;
    EXPECT_EQ(port.Exchange({216}, 17).size(), 17u);
    EXPECT_TRUE(port.Exchange({216}, 17, 300).empty());
    EXPECT_EQ(escsim.Wait(), 0);
    struct stat st {};
    EXPECT_NE(lstat(link.c_str(), &st), 0) << "link left behind";
}

TEST(EscsimTest, AWriteFrameSplitInTransitIsJoined) {
    Escsim escsim({});
    Port port(escsim.FirstLine());
    ASSERT_TRUE(port.Open());
    // A short gap: long enough for escsim to read the first part on its own, well
    // inside the time it waits for the rest even on a loaded machine.
    ASSERT_TRUE(port.Write({226}));
    usleep(1000);
    ASSERT_TRUE(port.Write({2}));
    EXPECT_EQ(port.Read(3, 1000), (Bytes{226, 2, 3}));
    ASSERT_TRUE(port.Write({229, 8, 0}));
    usleep(1000);
    ASSERT_TRUE(port.Write({55}));
    EXPECT_EQ(port.Read(5, 1000), (Bytes{229, 8, 0, 55, 3}));
    // A value that never comes: refused once the wait is over.
    EXPECT_EQ(port.Exchange({230}, 2), (Bytes{230, 0}));
    EXPECT_EQ(port.Exchange({216}, 17).at(3), 2);
}

TEST(EscsimTest, ServesAGivenDevice) {
    // The test holds the master of its own pseudo-terminal; escsim gets the slave.
    int master = posix_openpt(O_RDWR | O_NOCTTY);
    ASSERT_GE(master, 0);
    ASSERT_EQ(grantpt(master), 0);
    ASSERT_EQ(unlockpt(master), 0);
    const std::string slave = ptsname(master);
    Escsim escsim({"--device", slave});
    EXPECT_EQ(escsim.FirstLine(), slave);
    const uint8_t pollCode = 250;
    ASSERT_EQ(write(master, &pollCode, 1), 1);
    Bytes reply(2);
    size_t got = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(2);
    while (got < 2 && Clock::now() < deadline) {
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 10) <= 0) continue;
        ssize_t n = read(master, reply.data() + got, 2 - got);
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    EXPECT_EQ(reply, (Bytes{250, 213}));
    escsim.Signal(SIGINT);
    EXPECT_EQ(escsim.Wait(), 0);
    close(master);
}

Bytes Acked(const Bytes& record) {
    Bytes reply = record;
    reply.push_back(kLoaderAck);
    return reply;
}

TEST(EscsimTest, TakesAnImageThroughItsLoader) {
    SpgRequest request;
    request.blocks = 2;
    request.last = 4;
    request.seed = 3;
    SpgFile file;
    std::string error;
    ASSERT_TRUE(BuildSpg(request, file, error)) << error;
    const Bytes& body = file.body;
    const Bytes long1(body.begin(), body.begin() + 153);
    const Bytes short1(body.begin() + 153, body.begin() + 178);
    const Bytes long2(body.begin() + 178, body.begin() + 331);
    const Bytes short2(body.begin() + 331, body.end());
    ASSERT_EQ(short2.size(), 6u);

    TempDir temp;
    const std::string state = temp.path() + "/state.esc";
    Escsim escsim({"--state", state});
    Port port(escsim.FirstLine());
    ASSERT_TRUE(port.Open());
    port.Exchange({213}, 2);
    port.Exchange({213}, 2);
    ASSERT_EQ(port.Exchange({213}, 2), (Bytes{213, 38}));
    EXPECT_EQ(port.Exchange({220}, 2), (Bytes{220, 0}));
    EXPECT_EQ(port.Exchange({214}, 2), (Bytes{214, 0xD8}));
    // The wake bytes' replies must be in before the purge 20 ms later, or they
    // would sit in front of the first echo.
    ASSERT_TRUE(port.Write({214}));
    usleep(20000);
    ASSERT_TRUE(port.Write({214}));
    usleep(20000);
    port.Purge();

    EXPECT_EQ(port.Exchange(long1, 154), Acked(long1));
    EXPECT_EQ(port.Exchange(short1, 26), Acked(short1));
    // A record that reaches the loader in two reads is joined by its length.
    const Bytes head(long2.begin(), long2.begin() + 60);
    const Bytes rest(long2.begin() + 60, long2.end());
    ASSERT_TRUE(port.Write(head));
    usleep(1000);
    ASSERT_TRUE(port.Write(rest));
    EXPECT_EQ(port.Read(154, 1000), Acked(long2));
    EXPECT_EQ(port.Exchange(short2, 7), Acked(short2));

    // Leave, and poll the restarted ESC straight after, as the verification does.
    ASSERT_TRUE(port.Write({221}));
    EXPECT_EQ(port.Exchange({250}, 3), (Bytes{250, 213, 'A'}));
    EXPECT_EQ(port.Exchange({208}, 4), (Bytes{208, file.trailer[0], file.trailer[1], 1}));
    const Bytes identity = {241, 0x1A, 0x12, 0x34, 85, 170};
    Bytes stored = identity;
    stored.push_back(3);
    EXPECT_EQ(port.Exchange(identity, 7), stored);
    const Bytes name = {242, 'Z', 'e', 'l', 'v', 'a', 'r', 'o', 'n'};
    stored = name;
    stored.push_back(3);
    EXPECT_EQ(port.Exchange(name, 10), stored);

    EscProfile saved;
    ASSERT_TRUE(LoadProfile(state, saved, error)) << error;
    EXPECT_EQ(saved.checksum1[0], file.trailer[0]);
    EXPECT_EQ(saved.checksum1[1], file.trailer[1]);
    EXPECT_EQ(saved.productId, 0x1A);
    EXPECT_EQ(saved.identityName, "Zelvaron");
}

TEST(EscsimTest, ACardTakesEveryByteAsAFrameAtOnce) {
    Escsim escsim({"--card", "LED"});
    Port port(escsim.FirstLine());
    ASSERT_TRUE(port.Open());
    // The card's replies are read within 20 ms: none may wait for a write's value.
    const auto start = Clock::now();
    ASSERT_EQ(port.Exchange({235}, 2), (Bytes{235, 9}));
    ASSERT_EQ(port.Exchange({223}, 2), (Bytes{223, 9}));
    // Data bytes that are ESC write commands, twice over.
    for (int i = 0; i < 32; i += 2) {
        const auto value = static_cast<uint8_t>(224 + i % 16);
        EXPECT_EQ(port.Exchange({207}, 2), (Bytes{207, 9}));
        EXPECT_EQ(port.Exchange({value}, 1), (Bytes{value}));
        const auto next = static_cast<uint8_t>(value + 1);
        EXPECT_EQ(port.Exchange({next}, 6), (Bytes{next, 0, 0, 0, 0, 0}));
    }
    EXPECT_EQ(port.Exchange({253}, 2), (Bytes{253, 9}));
    EXPECT_EQ(port.Exchange({14}, 2), (Bytes{14, 9}));
    const auto ms =
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    // 52 exchanges; waiting for the rest of a write would cost 20 ms on each of 33.
    EXPECT_LT(ms, 330) << ms;
}

TEST(EscsimTest, BadArgumentsExitWithTwo) {
    TempDir temp;
    const std::string& dir = temp.path();
    const std::string bad = dir + "/bad.esc";
    std::ofstream(bad) << "voltage = lots\n";
    for (const std::vector<std::string>& args : {std::vector<std::string>{"--refuse-writes"},
                                                 {"--profile", bad},
                                                 {"--profile", dir + "/missing.esc"},
                                                 {"--log", dir + "/no/such/dir/log"}}) {
        Escsim escsim(args);
        EXPECT_EQ(escsim.Wait(), 2) << args[0];
    }
}

}  // namespace
}  // namespace komba::sim
