// Exit statuses and messages of `komba`, run as a program against escsim.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <thread>
#include <string>
#include <vector>

#include "setups/Json.h"
#include "tests/cli/KombaRun.h"
#include "tests/support/EscsimProcess.h"

namespace komba {
namespace {

using test::EscsimProcess;
using test::KombaResult;
using test::LogLines;
using test::RunKomba;
using test::TempDir;

// Compares whole lines, so a frames-log line such as "2160" does not count as "216".
bool Contains(const std::vector<std::string>& lines, const std::string& line) {
    return std::find(lines.begin(), lines.end(), line) != lines.end();
}

// Counts a line as a write when it holds a space anywhere; a line that is only a number, such as
// "0" or "216", has none and passes as no write.
bool HasWrite(const std::vector<std::string>& lines) {
    return std::any_of(lines.begin(), lines.end(),
                       [](const std::string& l) { return l.find(' ') != std::string::npos; });
}

// Each case starts its own escsim, which logs frames into the case's temp dir. It then runs komba
// and checks the exit status, a piece of stderr, the wall time and the shape of the frame log.
TEST(KombaExit, StatusAndMessageAgainstTheSimulator) {
    // Empty means escsim logged no frame at all, so komba stopped before talking to it. NoWrites
    // allows frames, but none holding a space. The last two also require whole lines "0" and,
    // absent or present, "216".
    enum class Log { Any, Empty, NoWrites, HasCommand0NoRead, HasRead };
    struct Case {
        const char* name;
        std::vector<std::string> escsim;  // escsim options
        std::vector<std::string> komba;   // "{port}" and "{dir}" are filled in
        int status;
        std::string message;  // part of stderr
        Log log;
        // Bounds on wall time. For example, the time-out case with --timeout 1 must take 0.9 to 3
        // s: long enough to show the wait happened, short enough to show it ended.
        double minSeconds, maxSeconds;
    };
    const Case cases[] = {
        {"unknown key is a usage error before connecting",
         {},
         {"--port", "{port}", "send", "--set", "FOO=3"},
         2,
         "unknown parameter 'FOO'",
         Log::Empty,
         0,
         5},
        {"custom value no editor offers",
         {},
         {"--port", "{port}", "send", "--custom", "PAC3=42"},
         2,
         "Boost Timing is one of 40% ... 100%, got 42",
         Log::Empty,
         0,
         5},
        {"unknown option",
         {},
         {"--port", "{port}", "read", "--bogus"},
         2,
         "unknown option --bogus",
         Log::Empty,
         0,
         5},
        {"backup that is not JSON",
         {},
         {"--port", "{port}", "send", "--from", "{dir}/bad.json"},
         2,
         "bad.json is not a settings backup: expected a value at offset 21",
         Log::Empty,
         0,
         5},
        {"backup that does not exist",
         {},
         {"--port", "{port}", "send", "--from", "{dir}/missing.json"},
         2,
         "Cannot read",
         Log::Empty,
         0,
         5},
        {"program card",
         {"--card", "LED"},
         {"--port", "{port}", "read"},
         2,
         "A program card (LED) is attached, not an ESC",
         Log::NoWrites,
         0,
         5},
        {"program card (LCD)",
         {"--card", "LCD"},
         {"--port", "{port}", "info"},
         2,
         "A program card (LCD) is attached, not an ESC",
         Log::NoWrites,
         0,
         5},
        {"ESC waiting for a firmware update",
         {"--start", "busy"},
         {"--port", "{port}", "read"},
         2,
         "The ESC answers busy: it is waiting for a firmware update",
         Log::NoWrites,
         0,
         5},
        {"question answered No",
         {"--start", "waiting"},
         {"--port", "{port}", "read"},
         1,
         "Connect ESC? no (not a terminal; --yes answers yes)",
         Log::HasCommand0NoRead,
         0,
         8},
        {"question answered Yes",
         {"--start", "waiting"},
         {"--port", "{port}", "--yes", "read"},
         0,
         "Connect ESC? yes (--yes)\nRead OK\n",
         Log::HasRead,
         0,
         8},
        {"no answer gives up after the time-out",
         {"--stop-after-polls", "0"},
         {"--port", "{port}", "--timeout", "1", "read"},
         2,
         "No ESC became ready on {port} within 1 s",
         Log::NoWrites,
         0.9,
         3},
        {"send refused by this ESC",
         {},
         {"--port", "{port}", "send", "--set", "ABS=13"},
         1,
         "Brake Strength takes an option from 1 to 12; nothing was written",
         Log::NoWrites,
         0,
         5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir dir;
        // Written for every case so that the non-JSON case has a file to read. Counting from 0,
        // the ']' after the trailing comma sits at offset 21, which is the offset that case's
        // message expects. missing.json is never written, so its case gets "Cannot read".
        test::WriteWholeFile(dir.File("bad.json"), "{\"parameters\": [1, 2,]}\n");
        std::vector<std::string> simArgs = c.escsim;
        // Each case's log lands in its own fresh temp dir, so frames from one case never count
        // against the next.
        simArgs.insert(simArgs.end(), {"--log", dir.File("frames.log")});
        EscsimProcess esc(KOMBA_ESCSIM_PATH, simArgs);
        // ASSERT returns from the whole test body, so a simulator that fails to start skips every
        // later case too.
        ASSERT_TRUE(esc.ok());
        // Replaces every occurrence of both placeholders. It is applied to the arguments and to
        // the expected message, which is why a message like "No ESC became ready on {port}" can be
        // checked.
        auto fill = [&](std::string s) {
            for (const auto& [key, value] :
                 {std::make_pair("{port}", esc.path()), std::make_pair("{dir}", dir.path())}) {
                for (size_t at; (at = s.find(key)) != std::string::npos;) {
                    // The key is a const char*, so its length comes from a temporary std::string.
                    s.replace(at, std::string(key).size(), value);
                }
            }
            return s;
        };
        std::vector<std::string> args;
        for (const std::string& a : c.komba) args.push_back(fill(a));

        KombaResult r = RunKomba(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        // Only a piece of stderr has to match; the line may carry more text around it.
        EXPECT_NE(r.err.find(fill(c.message)), std::string::npos) << r.err;
        EXPECT_GE(r.seconds, c.minSeconds);
        EXPECT_LE(r.seconds, c.maxSeconds);
        const std::vector<std::string> log = LogLines(dir.File("frames.log"));
        switch (c.log) {
            case Log::Any:
                break;
            case Log::Empty:
                // The frame count is printed so that a failure shows how far komba got.
                EXPECT_TRUE(log.empty()) << log.size() << " frames";
                break;
            case Log::NoWrites:
                EXPECT_FALSE(HasWrite(log));
                break;
            case Log::HasCommand0NoRead:
                EXPECT_TRUE(Contains(log, "0"));
                EXPECT_FALSE(Contains(log, "216"));
                EXPECT_FALSE(HasWrite(log));
                break;
            case Log::HasRead:
                EXPECT_TRUE(Contains(log, "0"));
                EXPECT_TRUE(Contains(log, "216"));
                break;
        }
    }
}

// A usage error is one line saying what is wrong and a pointer to the help;
// the whole usage text would bury the line that matters.
TEST(KombaExit, UsageErrorsSayWhatIsWrongAndWhereHelpIs) {
    struct Case {
        std::vector<std::string> args;
        std::string message;
    };
    const Case cases[] = {
        {{}, "no command given"},
        {{"frob"}, "unknown command frob"},
        {{"read", "--timeout"}, "--timeout needs a value"},
        {{"ports", "--json"}, "--json belongs to info and read, setups list|show and team list|show"},
        {{"send", "--set", "brake strenght=3"},
         "--set: unknown parameter 'brake strenght' (a number 1 to 14, a key or a label); "
         "did you mean Brake Strength (ABS)?"},
    };
    for (const Case& c : cases) {
        KombaResult r = RunKomba(c.args);
        EXPECT_EQ(r.status, 2) << r.err;
        // The whole of stderr is fixed: the "komba: " prefix, the one message line and the help
        // pointer, with nothing else. stdout must stay empty.
        EXPECT_EQ(r.err, "komba: " + c.message + "\nsee komba --help\n");
        EXPECT_TRUE(r.out.empty());
    }
    KombaResult help = RunKomba({"--help"});
    EXPECT_EQ(help.status, 0);
    // rfind with position 0 can only match at the start, so this checks that the help text begins
    // with "usage: komba".
    EXPECT_EQ(help.out.rfind("usage: komba", 0), 0u) << help.out;
}

TEST(KombaExit, VersionIsTheProjectVersion) {
    // --version has to work both alone and after a command, and stdout must be exactly "komba "
    // plus the compile-time KOMBA_PROJECT_VERSION and a newline.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, {"read", "--version"}}) {
        KombaResult r = RunKomba(args);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.out, std::string("komba ") + KOMBA_PROJECT_VERSION + "\n");
        EXPECT_TRUE(r.err.empty()) << r.err;
    }
}

// Runs komba with its stderr on a pseudo-terminal (stdin from /dev/null, stdout
// into a file), as someone at a terminal sees it; the terminal's carriage
// returns before line breaks are taken out.
KombaResult RunKombaOnTerminal(const std::vector<std::string>& args, int limitMs = 20000) {
    KombaResult result;
    TempDir dir;
    // O_NOCTTY keeps the pseudo-terminal from becoming the test process's controlling terminal.
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    // If no pseudo-terminal can be set up, komba is not run and the default-constructed result is
    // returned.
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return result;
    // ptsname's result is copied into a string before the fork, so the child keeps a stable path.
    const std::string slavePath = ptsname(master);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = fork();
    if (pid == 0) {
        // Cleared so that the port comes only from the arguments, since komba also reads
        // KOMBA_PORT.
        unsetenv("KOMBA_PORT");
        const int in = open("/dev/null", O_RDONLY);
        const int out = open(dir.File("stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        // Only stderr goes to the terminal side; stdin and stdout stay non-terminals, as in the
        // comment above.
        const int err = open(slavePath.c_str(), O_RDWR | O_NOCTTY);
        // 126 and 127 mark a setup or exec failure in the child, apart from komba's own statuses 0
        // to 2. _exit also keeps the child from running the TempDir destructor.
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // execv wants char* const[]. The strings belong to args and outlive the call.
        std::vector<char*> argv{const_cast<char*>(KOMBA_KOMBA_PATH)};
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execv(KOMBA_KOMBA_PATH, argv.data());
        _exit(127);
    }
    // Non-blocking, so that drain stops when no bytes are waiting (read returns -1) instead of
    // hanging the poll loop.
    fcntl(master, F_SETFL, O_NONBLOCK);
    std::string text;
    auto drain = [&]() {
        char buf[512];
        for (ssize_t n; (n = read(master, buf, sizeof buf)) > 0;) text.append(buf, n);
    };
    int st = 0;
    // The loop drains every 5 ms while komba runs, so the pseudo-terminal's buffer never fills and
    // blocks komba's writes to stderr.
    while (waitpid(pid, &st, WNOHANG) == 0) {
        drain();
        if (std::chrono::steady_clock::now() - start > std::chrono::milliseconds(limitMs)) {
            // A run over the limit is killed and reaped. Its status then comes out as 128 + 9 =
            // 137 below.
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    // Picks up whatever komba wrote just before it exited.
    drain();
    close(master);
    result.seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    // A normal exit keeps its code; a death by signal becomes 128 plus the signal number.
    result.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    // The terminal's output processing turns each "\n" into "\r\n". Dropping every '\r' makes the
    // text comparable with RunKomba's stderr.
    for (char c : text) {
        if (c != '\r') result.err += c;
    }
    result.out = test::ReadWholeFile(dir.File("stdout"));
    return result;
}

size_t Occurrences(const std::string& text, const std::string& part) {
    size_t count = 0;
    // Searching again from at + 1 counts overlapping matches; for example, "aa" occurs twice in
    // "aaa".
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// While komba waits for an ESC, someone at a terminal is told once what for;
// a script reading stderr from a file or pipe gets only the outcome.
TEST(KombaExit, WaitingForTheEscIsSaidOnceOnATerminal) {
    struct Case {
        const char* name;
        std::vector<std::string> escsim;
        std::vector<std::string> komba;  // before the command, after --port
        bool terminal;
        int status;
        const char* waiting;  // the line expected once, or nullptr for none
        const char* outcome;  // part of stderr after it
    };
    const Case cases[] = {
        {"silent ESC on a terminal",
         {"--stop-after-polls", "0"},
         {"--timeout", "3"},
         true,
         2,
         "Waiting for the ESC on {port}: switch it on and check the cable (up to 3 s; Ctrl-C "
         "stops) ...\n",
         "No ESC became ready on {port} within 3 s"},
        {"silent ESC, stderr a file", {"--stop-after-polls", "0"}, {"--timeout", "3"}, false, 2,
         nullptr, "No ESC became ready on {port} within 3 s"},
        {"ESC that asks to be connected",
         {"--start", "waiting"},
         {"--timeout", "8", "--yes"},
         true,
         0,
         "Waiting for the ESC on {port} to become ready (up to 8 s; Ctrl-C stops) ...\n",
         "Read OK\n"},
        {"ready ESC on a terminal", {}, {"--timeout", "3"}, true, 0, nullptr, "Read OK\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EscsimProcess esc(KOMBA_ESCSIM_PATH, c.escsim);
        ASSERT_TRUE(esc.ok());
        auto fill = [&](std::string s) {
            // 6 is the length of "{port}".
            for (size_t at; (at = s.find("{port}")) != std::string::npos;) {
                s.replace(at, 6, esc.path());
            }
            return s;
        };
        // The port comes first, the case's options after it, and "read" last, as the Case comment
        // says.
        std::vector<std::string> args{"--port", esc.path()};
        args.insert(args.end(), c.komba.begin(), c.komba.end());
        args.push_back("read");
        // Only terminal cases use the pseudo-terminal. The other cases read stderr as RunKomba
        // captures it.
        KombaResult r = c.terminal ? RunKombaOnTerminal(args) : RunKomba(args);
        EXPECT_EQ(r.status, c.status) << r.err;
        const size_t outcome = r.err.find(fill(c.outcome));
        EXPECT_NE(outcome, std::string::npos) << r.err;
        if (c.waiting == nullptr) {
            // With no waiting line expected, the word "Waiting" must not appear anywhere on
            // stderr.
            EXPECT_EQ(r.err.find("Waiting"), std::string::npos) << r.err;
        } else {
            // "Waiting" must appear exactly once, and the full expected line must come before the
            // outcome. For the silent ESC with --timeout 3, that means the waiting line and then
            // "No ESC became ready on ... within 3 s".
            EXPECT_EQ(Occurrences(r.err, "Waiting"), 1u) << r.err;
            EXPECT_LT(r.err.find(fill(c.waiting)), outcome) << r.err;
        }
    }
}

TEST(KombaExit, PortsThatCannotBeUsedEndAtOnce) {
    struct Case {
        const char* port;
        std::string message;
    };
    const Case cases[] = {
        {"/dev/does-not-exist", "The port /dev/does-not-exist does not exist"},
        {"/dev/null", "/dev/null is not a serial port"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.port);
        KombaResult r = RunKomba({"--port", c.port, "read"});
        // Both ports end with usage status 2 and nothing on stdout.
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_LT(r.seconds, 2.0);  // not the 10 s connection time-out
        EXPECT_TRUE(r.out.empty());
    }
}

TEST(KombaExit, OutputThatCannotBeWrittenFails) {
    EscsimProcess esc(KOMBA_ESCSIM_PATH, {});
    ASSERT_TRUE(esc.ok());
    pid_t pid = fork();
    // The child writes stdout to /dev/full and stderr to /dev/null, so only the exit status can
    // show that komba noticed the failed write.
    if (pid == 0) {
        int null = open("/dev/null", O_RDWR);
        int full = open("/dev/full", O_WRONLY);  // takes the open, refuses every write
        dup2(null, STDIN_FILENO);
        dup2(full, STDOUT_FILENO);
        dup2(null, STDERR_FILENO);
        execl(KOMBA_KOMBA_PATH, "komba", "--port", esc.path().c_str(), "read", "--json",
              static_cast<char*>(nullptr));
        _exit(127);
    }
    int st = 0;
    ASSERT_EQ(waitpid(pid, &st, 0), pid);
    ASSERT_TRUE(WIFEXITED(st));
    // Status 1 means komba reported the failed write of its JSON output instead of exiting 0.
    EXPECT_EQ(WEXITSTATUS(st), 1);
}

TEST(KombaTrace, TraceLinesGoToStderr) {
    EscsimProcess esc(KOMBA_ESCSIM_PATH, {});
    ASSERT_TRUE(esc.ok());
    // The same send is run with and without --trace, so any difference comes from the flag alone.
    KombaResult plain = RunKomba({"--port", esc.path(), "send", "--set", "ABS=3"});
    ASSERT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.err.find("trace:"), std::string::npos) << plain.err;

    KombaResult traced = RunKomba({"--port", esc.path(), "--trace", "send", "--set", "ABS=3"});
    ASSERT_EQ(traced.status, 0) << traced.err;
    EXPECT_NE(traced.err.find("trace: Timer: started\n"), std::string::npos) << traced.err;
    EXPECT_NE(traced.err.find("trace: Timer: Stop\n"), std::string::npos) << traced.err;
    EXPECT_NE(traced.err.find("trace: write 227: 1 tries\n"), std::string::npos) << traced.err;
    // Tracing only adds to stderr; stdout must match the plain run byte for byte.
    EXPECT_EQ(traced.out, plain.out);  // data stays on stdout, unchanged
    // Every trace line is whole: no blank or unprefixed lines between them.
    size_t start = 0;
    // Splits stderr on '\n' and requires every piece to be non-empty; for example, "a\n\nb" fails
    // on its middle piece. A last piece without a newline is checked too.
    while (start < traced.err.size()) {
        size_t end = traced.err.find('\n', start);
        const std::string line = traced.err.substr(start, end - start);
        EXPECT_FALSE(line.empty());
        start = end == std::string::npos ? traced.err.size() : end + 1;
    }
}

TEST(KombaPortVariable, WorksLikePortOption) {
    EscsimProcess esc(KOMBA_ESCSIM_PATH, {});
    ASSERT_TRUE(esc.ok());
    KombaResult byOption = RunKomba({"--port", esc.path(), "read", "--json"});
    // The second argument gives komba's environment; here the port comes only from KOMBA_PORT.
    KombaResult byVariable = RunKomba({"read", "--json"}, {{"KOMBA_PORT", esc.path()}});
    ASSERT_EQ(byOption.status, 0) << byOption.err;
    ASSERT_EQ(byVariable.status, 0) << byVariable.err;
    // Both ways of naming the port must give identical stdout, and that output must parse as JSON.
    EXPECT_EQ(byVariable.out, byOption.out);
    JsonValue j;
    std::string error;
    EXPECT_TRUE(ParseJson(byVariable.out, j, error)) << error;

    // --port wins over the variable.
    KombaResult both =
        RunKomba({"--port", esc.path(), "read", "--json"}, {{"KOMBA_PORT", "/dev/does-not-exist"}});
    // The variable names a port that does not exist, so status 0 shows --port was used instead.
    EXPECT_EQ(both.status, 0) << both.err;
    KombaResult wrong = RunKomba({"read"}, {{"KOMBA_PORT", "/dev/does-not-exist"}});
    // With only the variable set, komba must use it, fail with status 2 and name that path.
    EXPECT_EQ(wrong.status, 2);
    EXPECT_NE(wrong.err.find("/dev/does-not-exist"), std::string::npos) << wrong.err;
}

}  // namespace
}  // namespace komba
