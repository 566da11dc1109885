// Ctrl-C and terminate signals while komba works on an ESC: komba stops at a
// safe point, says what state the ESC (or card) is left in, lets go of the
// port and exits with the status a shell expects (130, 143). Also the backup
// files `send --from` refuses before it touches the ESC.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <termios.h>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <thread>

#include "setups/Json.h"
#include "sim/TestFirmware.h"
#include "tests/cli/KombaRun.h"

namespace komba::test {
namespace {

using Lines = std::vector<std::string>;

// How a komba process ended: by its own exit, or killed by a signal.
struct Ending {
    bool exited = false;
    int code = -1;    // the exit status when it exited
    int signal = 0;   // the signal that killed it otherwise
    bool hung = false;
    double afterSignal = 0;  // seconds from the (first) signal to the end
    std::string out;
    std::string err;
};

// Starts komba, waits until `ready` says the moment has come (polled on
// escsim's frame log), sends `sig` (`times` times in a row), and waits for
// komba's end. A komba that
// never reaches the moment, or does not end after the signal, is killed and
// reported as hung.
Ending RunAndSignal(const std::vector<std::string>& args, const std::string& logPath,
                    const std::function<bool(const Lines&, double seconds)>& ready, int sig,
                    int times, bool& signalled) {
    TempDir dir;
    const std::string outPath = dir.File("stdout");
    const std::string errPath = dir.File("stderr");
    signalled = false;
    pid_t pid = StartKomba(args, outPath, errPath);
    Ending e;
    if (pid < 0) return e;
    const auto start = std::chrono::steady_clock::now();
    auto elapsed = [&]() {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    };
    int st = 0;
    bool done = false;
    double signalAt = 0;
    while (!done && elapsed() < 60) {
        if (waitpid(pid, &st, WNOHANG) == pid) {
            done = true;
            break;
        }
        if (!signalled && ready(LogLines(logPath), elapsed())) {
            for (int i = 0; i < times; ++i) {
                // Apart, so that the second is not merged into the pending first.
                if (i > 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
                kill(pid, sig);
            }
            signalled = true;
            signalAt = elapsed();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    if (!done) {
        kill(pid, SIGKILL);
        waitpid(pid, &st, 0);
        e.hung = true;
    }
    e.afterSignal = elapsed() - signalAt;
    e.exited = WIFEXITED(st);
    e.code = e.exited ? WEXITSTATUS(st) : -1;
    e.signal = WIFSIGNALED(st) ? WTERMSIG(st) : 0;
    e.out = ReadWholeFile(outPath);
    e.err = ReadWholeFile(errPath);
    return e;
}

// True while the pseudo-terminal's slave still carries the exclusive flag that
// keeps every other program (but root) out of the port.
bool PortLeftExclusive(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == EBUSY;
    int exclusive = 0;
    const bool known = ::ioctl(fd, TIOCGEXCL, &exclusive) == 0;
    ::close(fd);
    return !known || exclusive != 0;
}

std::vector<std::vector<int>> Frames(const Lines& lines) {
    std::vector<std::vector<int>> frames;
    for (const std::string& line : lines) {
        std::istringstream in(line);
        std::vector<int> bytes;
        for (int b; in >> b;) bytes.push_back(b);
        frames.push_back(bytes);
    }
    return frames;
}

size_t CountOfSize(const Lines& lines, size_t size) {
    size_t n = 0;
    for (const auto& f : Frames(lines)) n += f.size() == size ? 1 : 0;
    return n;
}

size_t CountStartingWith(const Lines& lines, int code) {
    size_t n = 0;
    for (const auto& f : Frames(lines)) n += !f.empty() && f[0] == code ? 1 : 0;
    return n;
}

size_t MultiByteFrames(const Lines& lines) {
    size_t n = 0;
    for (const auto& f : Frames(lines)) n += f.size() > 1 ? 1 : 0;
    return n;
}

// escsim on a pseudo-terminal with real byte timing, a frame log and an
// asset folder for komba.
struct Bench {
    explicit Bench(const std::string& profile, std::vector<std::string> extra = {}) {
        WriteWholeFile(dir.File("esc.profile"), profile);
        std::vector<std::string> args = {"--pace", "--profile", dir.File("esc.profile"),
                                         "--log", log(), "--state", dir.File("state")};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<EscsimProcess>(KOMBA_ESCSIM_PATH, args);
        ::mkdir(dir.File("assets").c_str(), 0700);
    }
    std::string log() const { return dir.File("frames.log"); }
    std::vector<std::string> Args(std::vector<std::string> args) const {
        std::vector<std::string> all = {"--port", sim->path(), "--assets", dir.File("assets")};
        all.insert(all.end(), args.begin(), args.end());
        return all;
    }

    TempDir dir;
    std::unique_ptr<EscsimProcess> sim;
};

const char* const kRaceR = "version = \"Solvanta-R\"\nproduct_id = 0xd8\n";

TEST(KombaStop, SignalsEndAtASafePointSayTheStateAndReleaseThePort) {
    enum class Kind { Flash, Send, Card, Connect };
    struct Case {
        const char* name;
        Kind kind;
        const char* profile;
        std::vector<std::string> simArgs;
        std::vector<std::string> komba;
        // The moment to send the signal, judged from escsim's frame log.
        std::function<bool(const Lines&, double)> ready;
        int sig;
        std::vector<const char*> says;
        // A second signal while the first is honoured may end komba at once;
        // the port must not stay exclusive even then.
        bool twice = false;
    };
    const std::vector<Case> cases = {
        {"flash, SIGINT",
         Kind::Flash,
         kRaceR,
         {},
         {"--yes", "flash", "r-drift V31.spg"},
         [](const Lines& l, double) { return CountOfSize(l, 153) >= 6; },
         SIGINT,
         {"ESC waits in its loader", "komba flash \"r-drift V31.spg\""}},
        {"flash, SIGTERM",
         Kind::Flash,
         kRaceR,
         {},
         {"--yes", "flash", "r-drift V31.spg"},
         [](const Lines& l, double) { return CountOfSize(l, 153) >= 3; },
         SIGTERM,
         {"ESC waits in its loader", "Run the flash again"}},
        {"flash, SIGINT twice",
         Kind::Flash,
         kRaceR,
         {},
         {"--yes", "flash", "r-drift V31.spg"},
         [](const Lines& l, double) { return CountOfSize(l, 153) >= 4; },
         SIGINT,
         {},
         true},
        // The first writes are refused and tried again: the send lasts long
        // enough for the signal to come in its middle even on a busy machine.
        {"send, SIGINT",
         Kind::Send,
         "",
         {"--refuse-writes", "15"},
         {"send", "--set", "ABS=3"},
         [](const Lines& l, double) { return MultiByteFrames(l) >= 1; },
         SIGINT,
         {"Stopped during the send", "mix of old and new settings", "run the send again"}},
        {"card, SIGTERM",
         Kind::Card,
         "card = LED\n",
         {},
         {"--yes", "card", "Vizuz EZE Dareziv Ivav V12"},
         [](const Lines& l, double) { return CountStartingWith(l, 207) >= 20; },
         SIGTERM,
         {"card holds a partial file", "komba card \"Vizuz EZE Dareziv Ivav V12\""}},
        {"connect, SIGINT",
         Kind::Connect,
         "",
         {"--stop-after-polls", "0"},
         {"read"},
         [](const Lines&, double seconds) { return seconds >= 1.0; },
         SIGINT,
         {"Stopped before the ESC was connected"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b(c.profile, c.simArgs);
        ASSERT_TRUE(b.sim->ok());
        sim::SpgRequest image;
        image.blocks = 120;
        sim::SpgFile spg;
        std::string error;
        ASSERT_TRUE(sim::BuildSpg(image, spg, error)) << error;
        WriteWholeFile(b.dir.File("assets/r-drift V31.spg"), spg.text);
        sim::PgdRequest card;
        card.lines = 64;
        sim::PgdFile pgd;
        ASSERT_TRUE(sim::BuildPgd(card, pgd, error)) << error;
        WriteWholeFile(b.dir.File("assets/LED KOMBA V12.pgd"), pgd.text);

        bool signalled = false;
        const Ending e =
            RunAndSignal(b.Args(c.komba), b.log(), c.ready, c.sig, c.twice ? 2 : 1, signalled);
        ASSERT_TRUE(signalled) << "komba ended before the moment came:\n" << e.err;
        EXPECT_FALSE(e.hung) << e.err;
        // The next safe point is never far: one loader block, one card row, one
        // monitor tick.
        EXPECT_LT(e.afterSignal, 3.0);
        EXPECT_FALSE(PortLeftExclusive(b.sim->path()));
        if (c.twice) {
            // Either the first signal's stop was done before the second came,
            // or the second ended komba by its default action.
            EXPECT_TRUE((e.exited && e.code == 128 + c.sig) || e.signal == c.sig)
                << e.code << " " << e.signal << "\n" << e.err;
            continue;
        }
        EXPECT_TRUE(e.exited) << "killed by signal " << e.signal;
        EXPECT_EQ(e.code, 128 + c.sig) << e.err;
        for (const char* text : c.says) {
            EXPECT_NE(e.err.find(text), std::string::npos) << text << "\n" << e.err;
        }
        // Not a failure, a timeout or a success in disguise.
        for (const char* wrong : {"Download Failure", "Update Fail", "Download Success",
                                  "Download success", "within", "Send OK"}) {
            EXPECT_EQ(e.err.find(wrong), std::string::npos) << wrong << "\n" << e.err;
        }

        const Lines frames = LogLines(b.log());
        if (c.kind == Kind::Flash) {
            // Every loader frame arrived whole (escsim cuts frames by the pause
            // after them: a record cut short would show as a frame of another
            // length), the last one sent was a short record whose
            // acknowledgement komba waited for, and the loader was never left.
            size_t longs = 0;
            size_t shorts = 0;
            bool inLoader = false;
            std::vector<int> last;
            for (const auto& f : Frames(frames)) {
                if (f.size() == 153) inLoader = true;
                if (!inLoader) continue;
                EXPECT_TRUE(f.size() == 153 || f.size() == 25 || f.size() == 1) << f.size();
                EXPECT_FALSE(f.size() == 1 && f[0] == 221) << "the loader was left";
                longs += f.size() == 153;
                shorts += f.size() == 25;
                last = f;
            }
            EXPECT_GT(longs, 2u);
            EXPECT_LT(longs, 120u);
            EXPECT_EQ(longs, shorts) << "the stop came inside a block";
            EXPECT_EQ(last.size(), 25u);
        }
        if (c.kind == Kind::Send) {
            // Items reached, by their write command (a refused write is repeated).
            std::set<int> items;
            for (const auto& f : Frames(frames)) {
                if (f.size() > 1) items.insert(f[0]);
            }
            EXPECT_GE(items.size(), 1u);
            EXPECT_LT(items.size(), 15u) << "the send was not stopped";
        }
    }
}

// What komba sent a program card after its entry (223), walked on the bytes
// rather than the frames: escsim cuts frames by the pauses between bytes, and on
// a busy machine two of the card's bytes may share one. Each 207 is followed by
// two data bytes, which are no commands whatever their value.
struct CardStream {
    size_t dataGroups = 0;
    size_t dataBytes = 0;
    std::vector<size_t> stores;  // data bytes sent before each page store (253)
    size_t closes = 0;           // 14: the transfer closed as complete
    int lastCommand = -1;
};

CardStream WalkCard(const Lines& lines) {
    std::vector<int> bytes;
    for (const auto& f : Frames(lines)) bytes.insert(bytes.end(), f.begin(), f.end());
    CardStream s;
    const auto entry = std::find(bytes.begin(), bytes.end(), 223);
    if (entry == bytes.end()) return s;
    int dataLeft = 0;
    for (auto b = entry + 1; b != bytes.end(); ++b) {
        if (dataLeft > 0) {
            --dataLeft;
            ++s.dataBytes;
            continue;
        }
        s.lastCommand = *b;
        if (*b == 207) {
            dataLeft = 2;
            ++s.dataGroups;
        }
        if (*b == 253) s.stores.push_back(s.dataBytes);
        if (*b == 14) ++s.closes;
    }
    return s;
}

// A signal during a card download: before the card answered its entry nothing
// was written and komba says so; during the data komba runs on to the next page
// store, so that the card holds whole pages, and says how much of the file they
// are. Either way komba exits as a signalled program does, never with success.
TEST(KombaStop, CardDownloadStopsAtAPageStoreOrBeforeAnyData) {
    enum class Phase { StartWait, Data };
    struct Case {
        const char* name;
        const char* card;  // LED or LCD
        Phase phase;
        int sig;
        size_t afterGroups;  // data phase: signal once escsim saw this many 207 frames
    };
    const std::vector<Case> cases = {
        {"silent LED card, SIGINT", "LED", Phase::StartWait, SIGINT, 0},
        {"silent LCD card, SIGTERM", "LCD", Phase::StartWait, SIGTERM, 0},
        // Mid-page, and on the last group of the first page.
        {"LED data, SIGINT", "LED", Phase::Data, SIGINT, 40},
        {"LED data, SIGTERM", "LED", Phase::Data, SIGTERM, 32},
        {"LCD data, SIGINT", "LCD", Phase::Data, SIGINT, 100},
        {"LCD data, SIGTERM", "LCD", Phase::Data, SIGTERM, 10},
    };
    constexpr int kLines = 64;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const bool led = std::string(c.card) == "LED";
        const size_t pageBytes = led ? 4 * 16 : 8 * 16;
        std::vector<std::string> simArgs;
        if (c.phase == Phase::StartWait) simArgs.push_back("--card-silent");
        Bench b(std::string("card = ") + c.card + "\n", simArgs);
        ASSERT_TRUE(b.sim->ok());
        sim::PgdRequest request;
        request.lines = kLines;
        sim::PgdFile pgd;
        std::string error;
        ASSERT_TRUE(sim::BuildPgd(request, pgd, error)) << error;
        const std::string file = std::string(c.card) + " KOMBA V12.pgd";
        WriteWholeFile(b.dir.File("assets/" + file), pgd.text);

        auto ready = [&c](const Lines& l, double) {
            // A silent card is asked its entry again and again: the third try
            // is well inside the wait.
            return c.phase == Phase::StartWait ? CountStartingWith(l, 235) >= 3
                                               : WalkCard(l).dataGroups >= c.afterGroups;
        };
        bool signalled = false;
        const Ending e = RunAndSignal(b.Args({"--yes", "card", file}), b.log(), ready, c.sig, 1,
                                      signalled);
        ASSERT_TRUE(signalled) << "komba ended before the moment came:\n" << e.err;
        EXPECT_FALSE(e.hung) << e.err;
        // The next page store is at most one page of data away.
        EXPECT_LT(e.afterSignal, 3.0);
        EXPECT_FALSE(PortLeftExclusive(b.sim->path()));
        EXPECT_TRUE(e.exited) << "killed by signal " << e.signal;
        EXPECT_EQ(e.code, 128 + c.sig) << e.err;
        for (const char* wrong : {"Download success", "Fail"}) {
            EXPECT_EQ(e.err.find(wrong), std::string::npos) << wrong << "\n" << e.err;
        }
        const Lines frames = LogLines(b.log());
        const CardStream sent = WalkCard(frames);
        if (c.phase == Phase::StartWait) {
            EXPECT_NE(e.err.find("nothing was written to the card"), std::string::npos) << e.err;
            EXPECT_EQ(e.err.find("partial"), std::string::npos) << e.err;
            EXPECT_EQ(sent.dataBytes, 0u);
            EXPECT_EQ(CountStartingWith(frames, 207), 0u);
            continue;
        }
        // Whole pages went out, the last command was the store of the last one,
        // and the transfer stopped well before the end.
        const size_t bytes = sent.dataBytes;
        EXPECT_GT(bytes, 0u);
        EXPECT_LT(bytes, pgd.bytes.size());
        EXPECT_EQ(bytes % pageBytes, 0u) << bytes;
        EXPECT_EQ(sent.stores.size(), bytes / pageBytes);
        ASSERT_FALSE(sent.stores.empty());
        EXPECT_EQ(sent.stores.back(), bytes);
        EXPECT_EQ(sent.lastCommand, 253);
        EXPECT_EQ(sent.closes, 0u) << "the transfer was closed as complete";
        // The signal came after this many data bytes; the page they began is finished.
        EXPECT_GE(bytes, 2 * c.afterGroups);
        const std::string holds = "holds a partial file, the first " + std::to_string(bytes) +
                                  " of " + std::to_string(pgd.bytes.size()) + " bytes";
        EXPECT_NE(e.err.find(holds), std::string::npos) << holds << "\n" << e.err;
        EXPECT_NE(e.err.find("komba card \"" + file + "\""), std::string::npos) << e.err;
    }
}

TEST(KombaStop, BackupThatIsNoRegularFileOrTooLargeIsRefusedAtOnce) {
    struct Case {
        const char* name;
        std::function<std::string(const TempDir&)> make;
        const char* says;
    };
    const std::vector<Case> cases = {
        {"fifo",
         [](const TempDir& d) {
             const std::string path = d.File("backup.fifo");
             EXPECT_EQ(::mkfifo(path.c_str(), 0600), 0);
             return path;
         },
         "not a regular file"},
        {"directory", [](const TempDir& d) { return d.path(); }, "not a regular file"},
        {"terminal", [](const TempDir&) { return std::string("/dev/ptmx"); }, "not a regular file"},
        {"oversized",
         [](const TempDir& d) {
             const std::string path = d.File("huge.json");
             WriteWholeFile(path, "{\"a\": \"" + std::string(kMaxJsonText, 'x') + "\"}");
             return path;
         },
         "too large for a settings backup"},
        {"sparse giant",
         [](const TempDir& d) {
             const std::string path = d.File("giant.json");
             int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
             EXPECT_GE(fd, 0);
             EXPECT_EQ(::ftruncate(fd, 8LL << 30), 0);
             ::close(fd);
             return path;
         },
         "too large for a settings backup"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b("");
        ASSERT_TRUE(b.sim->ok());
        const std::string file = c.make(b.dir);
        const KombaResult r = RunKomba(b.Args({"send", "--from", file}), {}, 5000);
        EXPECT_EQ(r.status, 2) << r.err;
        EXPECT_LT(r.seconds, 2.0);
        EXPECT_NE(r.err.find("Cannot read " + file), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        // Refused before the ESC was looked for: escsim heard nothing.
        EXPECT_TRUE(LogLines(b.log()).empty());
    }
}

}  // namespace
}  // namespace komba::test
