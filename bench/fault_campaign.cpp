// fault_campaign: runs the real komba program many times against escsim on a
// hostile line (escsim --chaos) and checks every success komba claims against
// what the simulated ESC really holds afterwards. Each run's damage comes from
// the campaign seed and the run number, so a reported case can be run again
// with the command lines printed for it.
//
// A claimed success is false when the ESC contradicts it: a read or info whose
// output differs from a clean run's on the same ESC, a send after which the ESC
// differs from a clean send with the same edits, a flash or card download whose
// image or data the ESC did not receive as the file holds it. Independently of
// any claim, a run must never leave a value that is neither the one before nor
// the one a clean run leaves (a stray write), must end within its time bound and
// must not crash or trip a sanitizer.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "settings/ParameterCatalogue.h"
#include "sim/EscProfile.h"
#include "sim/FirmwareChecksum.h"
#include "sim/ParameterMap.h"
#include "sim/ProfileText.h"
#include "sim/TestFirmware.h"

namespace {

using komba::sim::EscProfile;

// ---------------------------------------------------------------- options

struct CampaignOptions {
    // The campaign seed. MakePlan mixes it with the run number to get each run's draws and its
    // chaos seed, so the same seed and run number always give the same plan.
    uint64_t seed = 1;
    int runs = 300;
    // The number of worker threads main starts. ParseOptions accepts only 1 or 2.
    int jobs = 2;
    int limitSeconds = 90;   // one komba run; longer counts as a hang (a silent card
                             // is given up after about a minute)
    int budgetSeconds = 0;   // the whole campaign (0: no bound); runs not started are skipped
    // Sets every damage share to zero and drops --chaos. Any problem counted then comes from the
    // campaign itself or from komba, not from the line.
    bool clean = false;      // every run on a clean line: the campaign's own false alarms
    // Negative means every run. Otherwise main keeps only the plan with this run number.
    int only = -1;           // just this run number
    // Empty means every command. Otherwise it holds one of the names ParseOptions checks, in the
    // --command spelling ("read-json", not "read --json").
    std::string command;     // only the runs of this command ("card"); --runs counts them
    // These defaults come from macros given at build time.
    std::string komba = KOMBA_KOMBA_PATH;
    std::string escsim = KOMBA_ESCSIM_PATH;
    std::string profiles = KOMBA_SIM_PROFILES_DIR;
    bool verbose = false;
};

// main prints this after the error when ParseOptions fails, then exits with 2.
const char* const kUsage =
    "usage: fault_campaign [--seed N] [--runs N] [--jobs 1|2] [--limit SECONDS]\n"
    "                      [--budget SECONDS] [--clean] [--only RUN] [--komba PATH]\n"
    "                      [--escsim PATH] [--profiles DIR] [--verbose]\n"
    "                      [--command read|read-json|info|send|flash|card]\n"
    "Runs komba (read, read --json, info, send, flash, card) against escsim --chaos and\n"
    "counts false successes, stray writes, sanitizer reports, hangs and crashes; exits 1\n"
    "when there is any. --clean runs every case on a clean line. --command keeps the\n"
    "runs of one command, each under the number (and so the draws) it has in the full\n"
    "campaign; --runs then counts those runs.\n";

// Accepts only a non-empty run of at most 19 ASCII digits, so signs, spaces and hex are refused.
// The value must also not exceed `max`. Lower bounds are left to the caller.
bool ParseNumber(const std::string& text, long long max, long long& out) {
    if (text.empty() || text.size() > 19) return false;
    for (char c : text) {
        if (c < '0' || c > '9') return false;
    }
    out = std::stoll(text);
    return out <= max;
}

// Walks argv once. --clean and --verbose stand alone; every other option takes the next word as
// its value. The first problem stops the walk, fills `error` and returns false. An option given
// twice keeps its last value.
bool ParseOptions(int argc, char** argv, CampaignOptions& o, std::string& error) {
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--clean") {
            o.clean = true;
            continue;
        }
        if (a == "--verbose") {
            o.verbose = true;
            continue;
        }
        // A last option with no word after it fails here before its name is checked, so an unknown
        // last option is also reported as needing a value.
        if (i + 1 >= argc) {
            error = a + " needs a value";
            return false;
        }
        const std::string v = argv[++i];
        long long n = 0;
        bool ok = true;
        if (a == "--seed") {
            // The bound keeps the parsed value inside the signed 64-bit range before the cast to
            // unsigned.
            ok = ParseNumber(v, 0x7FFFFFFFFFFFFFFFLL, n);
            o.seed = static_cast<uint64_t>(n);
        } else if (a == "--runs") {
            ok = ParseNumber(v, 100000, n) && n >= 1;
            o.runs = static_cast<int>(n);
        } else if (a == "--jobs") {
            ok = ParseNumber(v, 2, n) && n >= 1;
            o.jobs = static_cast<int>(n);
        } else if (a == "--limit") {
            ok = ParseNumber(v, 3600, n) && n >= 1;
            o.limitSeconds = static_cast<int>(n);
        } else if (a == "--budget") {
            // Zero is allowed here and means the campaign has no time bound.
            ok = ParseNumber(v, 86400, n);
            o.budgetSeconds = static_cast<int>(n);
        } else if (a == "--command") {
            static const char* const kNames[] = {"read", "read-json", "info",
                                                 "send", "flash",     "card"};
            // The value is stored below even when it is not a known name. A false `ok` then makes
            // the whole parse fail.
            ok = std::find(std::begin(kNames), std::end(kNames), v) != std::end(kNames);
            o.command = v;
        } else if (a == "--only") {
            ok = ParseNumber(v, 100000, n);
            o.only = static_cast<int>(n);
        } else if (a == "--komba") {
            o.komba = v;
        } else if (a == "--escsim") {
            o.escsim = v;
        } else if (a == "--profiles") {
            o.profiles = v;
        } else {
            error = "unknown option " + a;
            return false;
        }
        if (!ok) {
            error = "bad value for " + a + ": '" + v + "'";
            return false;
        }
    }
    return true;
}

// ---------------------------------------------------------------- helpers

uint64_t Mix(uint64_t x) {
    // Scrambles the bits of x so that neighbouring inputs such as state and state+1 give unrelated
    // outputs. Draws and MakePlan rely on this to turn plain counters into independent draws.
    x += 0x9E3779B97F4A7C15ULL;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ULL;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBULL;
    return x ^ (x >> 31);
}

// A deterministic stream of draws. The state counts up by one per draw and Mix scrambles it, so
// the whole sequence is fixed by the starting seed alone.
class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}
    // n must be positive, and the result lies in 0..n-1. For example, Below(6) picks an index into
    // kPercents.
    int Below(int n) { return static_cast<int>(Mix(state_++) % static_cast<uint64_t>(n)); }

private:
    uint64_t state_;
};

// Returns an empty string when the file is missing or unreadable, and the callers treat that like
// empty output.
std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    return static_cast<bool>(out);
}

// Builds the command lines printed in the reports so that a shell can run them as printed. Words
// holding a space, quote, backslash or dollar sign, and empty words, are wrapped in single quotes.
std::string Quoted(const std::vector<std::string>& words) {
    std::string line;
    for (const std::string& w : words) {
        if (!line.empty()) line += ' ';
        const bool plain = w.find_first_of(" '\"\\$") == std::string::npos && !w.empty();
        line += plain ? w : "'" + w + "'";
    }
    return line;
}

// Writes two lower-case digits per byte, high nibble first, so {0x0A, 0xFF} becomes "0aff". Judge
// compares these strings with the hex text escsim's received file holds.
std::string Hex(const std::vector<uint8_t>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// The first line where two outputs part, as "line N: 'a' where ... 'b'".
std::string FirstDifference(const std::string& got, const std::string& want) {
    std::istringstream g(got);
    std::istringstream w(want);
    std::string a;
    std::string b;
    // Reads both outputs line by line in step. A side that ends early shows as "<end>", so a
    // missing tail is reported at its first absent line. "the same" comes back only when both end
    // together without a difference.
    for (int line = 1;; ++line) {
        const bool moreA = static_cast<bool>(std::getline(g, a));
        const bool moreB = static_cast<bool>(std::getline(w, b));
        if (!moreA && !moreB) return "the same";
        if (!moreA) a = "<end>";
        if (!moreB) b = "<end>";
        if (a != b) {
            return "line " + std::to_string(line) + ": '" + a + "' where a clean run prints '" +
                   b + "'";
        }
    }
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// ---------------------------------------------------------------- processes

std::vector<char*> Argv(const std::vector<std::string>& words) {
    // The pointers borrow from `words`, which must outlive the exec. The trailing null ends the
    // list as execv requires.
    std::vector<char*> argv;
    for (const std::string& w : words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    return argv;
}

// escsim for one run: started with its stdout on a pipe (the port's path is its
// first line) and its stderr in a file; stopped with SIGTERM so that it writes
// its --received file.
class Escsim {
public:
    // The child points stdout at the pipe, stderr at errPath and stdin at /dev/null before exec.
    // Exit 126 means a file could not be opened and 127 means exec failed. The parent closes the
    // write end at once, so a read sees end-of-file once escsim is gone.
    bool Start(const std::vector<std::string>& words, const std::string& errPath) {
        int out[2];
        if (pipe(out) != 0) return false;
        std::vector<char*> argv = Argv(words);
        pid_ = fork();
        if (pid_ == 0) {
            int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            int in = open("/dev/null", O_RDONLY);
            if (err < 0 || in < 0) _exit(126);
            dup2(out[1], STDOUT_FILENO);
            dup2(err, STDERR_FILENO);
            dup2(in, STDIN_FILENO);
            close(out[0]);
            close(out[1]);
            execv(argv[0], argv.data());
            _exit(127);
        }
        close(out[1]);
        if (pid_ < 0) {
            close(out[0]);
            return false;
        }
        // The path arrives at once; a bound in case escsim refuses to start.
        std::string line;
        const auto start = std::chrono::steady_clock::now();
        // Polls in 100 ms steps for at most 5 seconds until a whole line has arrived. A read of
        // zero or less, meaning escsim closed its stdout or died, ends the wait early. Only the
        // text before the first newline becomes the port's path.
        while (line.find('\n') == std::string::npos && SecondsSince(start) < 5) {
            pollfd p{out[0], POLLIN, 0};
            if (poll(&p, 1, 100) <= 0) continue;
            char buffer[256];
            ssize_t n = read(out[0], buffer, sizeof buffer);
            if (n <= 0) break;
            line.append(buffer, static_cast<size_t>(n));
        }
        // Nothing reads escsim's stdout after its first line.
        close(out[0]);
        if (line.find('\n') == std::string::npos) return false;
        path_ = line.substr(0, line.find('\n'));
        return true;
    }
    // Exit status; -1 when it had to be killed.
    int Stop() {
        // A later call, such as the destructor's after an explicit Stop, returns the stored status
        // without signalling again.
        if (pid_ <= 0) return status_;
        kill(pid_, SIGTERM);
        int st = 0;
        // A delayed reply may keep it busy for a couple of seconds.
        for (int waited = 0; waited < 6000; waited += 10) {
            if (waitpid(pid_, &st, WNOHANG) == pid_) {
                pid_ = -1;
                // A death by signal is reported as 128 plus the signal number, as shells report
                // it.
                status_ = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
                return status_;
            }
            usleep(10000);
        }
        // Reached only when SIGTERM did not end escsim in time. The status is then -1 and the
        // received file may be missing, in which case the run cannot be judged.
        kill(pid_, SIGKILL);
        waitpid(pid_, &st, 0);
        pid_ = -1;
        status_ = -1;
        return status_;
    }
    ~Escsim() { Stop(); }
    const std::string& Path() const { return path_; }

private:
    pid_t pid_ = -1;
    std::string path_;
    int status_ = -1;
};

// status stays -1 when komba was killed at the bound or ended by a signal. signal stays 0 when
// komba exited or hung.
struct KombaOutcome {
    int status = -1;   // exit status when it exited
    int signal = 0;    // the signal that ended it (not our kill)
    bool hung = false; // killed at the time bound
    std::string out;
    std::string err;
    double seconds = 0;
};

// Forks komba with stdin from /dev/null and its stdout and stderr in files inside `dir`. It then
// polls every 5 ms until komba exits or `limitSeconds` pass; at the bound komba is killed with
// SIGKILL and marked hung. Both files are read back after the wait, whatever the outcome.
KombaOutcome RunKomba(const std::vector<std::string>& words, const std::string& dir,
                      int limitSeconds) {
    const std::string outPath = dir + "/komba.out";
    const std::string errPath = dir + "/komba.err";
    std::vector<char*> argv = Argv(words);
    KombaOutcome r;
    const auto start = std::chrono::steady_clock::now();
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, STDIN_FILENO);
        dup2(out, STDOUT_FILENO);
        dup2(err, STDERR_FILENO);
        // The snapshots komba keeps before each write stay in the run's folder.
        setenv("KOMBA_DATA", (dir + "/komba-data").c_str(), 1);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (pid < 0) return r;
    int st = 0;
    for (;;) {
        if (waitpid(pid, &st, WNOHANG) == pid) break;
        if (SecondsSince(start) > limitSeconds) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            r.hung = true;
            break;
        }
        usleep(5000);
    }
    r.seconds = SecondsSince(start);
    // A hung run's end comes from our own SIGKILL, so it is recorded neither as an exit status nor
    // as a crash signal.
    if (!r.hung) {
        if (WIFEXITED(st)) r.status = WEXITSTATUS(st);
        if (WIFSIGNALED(st)) r.signal = WTERMSIG(st);
    }
    r.out = ReadFile(outPath);
    r.err = ReadFile(errPath);
    return r;
}

// Looks for the markers the sanitizers print. Judge searches both komba's and escsim's stderr with
// it.
bool SanitizerReport(const std::string& text) {
    for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                             "SUMMARY: UndefinedBehaviorSanitizer", "ThreadSanitizer"}) {
        if (text.find(mark) != std::string::npos) return true;
    }
    return false;
}

// ---------------------------------------------------------------- run plans

enum class Command { Read, ReadJson, Info, Send, Flash, Card };
// MakePlan picks the command as the run number modulo kCommandCount, so the commands take turns:
// run 0 is read, run 4 is flash and run 7 is read --json.
constexpr Command kCommands[] = {Command::Read, Command::ReadJson, Command::Info,
                                 Command::Send, Command::Flash,    Command::Card};
constexpr int kCommandCount = 6;

const char* CommandName(Command c) {
    switch (c) {
        case Command::Read: return "read";
        case Command::ReadJson: return "read --json";
        case Command::Info: return "info";
        case Command::Send: return "send";
        case Command::Flash: return "flash";
        case Command::Card: return "card";
    }
    return "?";
}

// The command's name as --command takes it.
std::string CommandOption(Command c) {
    return c == Command::ReadJson ? "read-json" : CommandName(c);
}

// The text a success ends with; info has none beyond its exit status.
const char* SuccessText(Command c) {
    switch (c) {
        case Command::Read:
        case Command::ReadJson: return "Read OK";
        case Command::Info: return nullptr;
        case Command::Send: return "Send OK";
        case Command::Flash: return "OK: Download Success";
        case Command::Card: return "OK: Download success";
    }
    return nullptr;
}

// Damage shares: a clean line now and then keeps the campaign honest about itself.
constexpr int kPercents[] = {0, 1, 2, 4, 8, 15};

// Everything one run needs, derived only from the options and the run number. PlanKey ignores the
// index, the chaos seed and the percent. The command and the send edits enter the key only through
// `args`, which spells them out.
struct Plan {
    int index = 0;
    Command command = Command::Read;
    uint64_t chaosSeed = 0;
    int percent = 0;
    std::string profile;  // file name in the profiles folder
    std::string card;     // "", "LED", "LCD"
    std::vector<std::string> args;  // komba's command and its arguments
    // Files the run needs in its asset folder.
    int blocks = 0;        // firmware image, 0: none
    uint32_t fileSeed = 1;
    int cardLines = 0;     // card file, 0: none
    // Send: the dump bytes the user's edits may change (0: every one, --defaults).
    std::vector<int> editedBytes;
    bool editsAll = false;
};

const char* const kImageName = "r-drift V31.spg";  // offered for the race profile's Solvanta R

std::string CardFileName(const std::string& card) { return card + " KOMBA V12.pgd"; }

// The user's edits for a send: a few options, sometimes a custom value, the
// rotation, or everything back to the defaults.
void PlanEdits(Draws& d, const EscProfile& esc, Plan& p) {
    // One send in ten resets everything with --defaults. editsAll then tells ReferenceSound not to
    // check which bytes changed.
    if (d.Below(10) == 0) {
        p.args.push_back("--defaults");
        p.editsAll = true;
        return;
    }
    // Makes one to three --set edits, each on a parameter numbered 1 to 14. A parameter unknown to
    // either catalogue, or whose dump byte has no option count on this ESC, is skipped, so fewer
    // edits or none may result.
    const int sets = 1 + d.Below(3);
    for (int i = 0; i < sets; ++i) {
        const int n = 1 + d.Below(14);  // the parameter's number
        const komba::ParameterInfo* info = komba::FindParameter(n);
        if (info == nullptr) continue;
        const komba::sim::ParameterInfo* where = komba::sim::FindParameterByKey(info->key);
        if (where == nullptr) continue;
        const int count = esc.counts[static_cast<size_t>(where->byte)];
        if (count <= 0) continue;
        p.args.push_back("--set");
        // Option values start at 1, so the value drawn lies in 1..count. With a count of 4 it is
        // 1, 2, 3 or 4.
        p.args.push_back(std::string(info->key) + "=" + std::to_string(1 + d.Below(count)));
        p.editedBytes.push_back(where->byte);
    }
    // In one send of three, a custom value is taken from the parameter's editor entries. The edit
    // is dropped when there are no entries or the chosen entry does not parse.
    if (d.Below(3) == 0) {
        const int n = 1 + d.Below(14);
        const std::vector<std::string> entries = komba::CustomEditorEntries(n);
        const komba::ParameterInfo* info = komba::FindParameter(n);
        int value = 0;
        if (!entries.empty() && info != nullptr &&
            komba::ParseCustomEntry(entries[static_cast<size_t>(
                                        d.Below(static_cast<int>(entries.size())))],
                                    value)) {
            p.args.push_back("--custom");
            p.args.push_back(std::string(info->key) + "=" + std::to_string(value));
            const komba::sim::ParameterInfo* where = komba::sim::FindParameterByKey(info->key);
            if (where != nullptr) p.editedBytes.push_back(where->byte);
        }
    }
    // Half of the sends also set the rotation, CW or CCW with even odds.
    if (d.Below(2) == 0) {
        p.args.push_back("--rotation");
        p.args.push_back(d.Below(2) == 0 ? "CW" : "CCW");
        p.editedBytes.push_back(komba::sim::FindParameterByKey("MotorRotation")->byte);
    }
}

// A run's draws come from its own seed, mixed from the campaign seed and the run number. A plan
// therefore does not depend on which other runs are made, which is what lets --only and --command
// repeat a run.
Plan MakePlan(const CampaignOptions& o, int index, const std::map<std::string, EscProfile>& escs) {
    Plan p;
    p.index = index;
    Draws d(Mix(o.seed * 1000003ULL + static_cast<uint64_t>(index)));
    p.command = kCommands[index % kCommandCount];
    // The chaos seed is a different mix of the same two numbers, keeping its low 32 bits. With the
    // percent it forms escsim's --chaos argument.
    p.chaosSeed = Mix(o.seed ^ (static_cast<uint64_t>(index) << 32)) & 0xFFFFFFFFULL;
    // With --clean no draw is taken here. The plan's later draws then shift by one, so a run
    // number can get a different profile or different edits than it gets without --clean.
    p.percent = o.clean ? 0 : kPercents[d.Below(6)];
    // unusual.esc: an ESC whose steady replies hold codes, counts and marks komba
    // does not expect; line damage must still never pass for them, nor they for damage.
    static const char* const kSettingsProfiles[] = {"default.esc", "drift.esc", "sparse.esc",
                                                    "race.esc", "unusual.esc"};
    constexpr int kSettingsProfileCount = 5;
    // Flash always uses race.esc and card always uses default.esc. Only the settings commands draw
    // a profile.
    switch (p.command) {
        case Command::Read:
        case Command::ReadJson:
        case Command::Info:
            p.profile = kSettingsProfiles[d.Below(kSettingsProfileCount)];
            p.args = {CommandName(p.command)};
            if (p.command == Command::ReadJson) p.args = {"read", "--json"};
            break;
        case Command::Send:
            p.profile = kSettingsProfiles[d.Below(kSettingsProfileCount)];
            p.args = {"send"};
            PlanEdits(d, escs.at(p.profile), p);
            break;
        case Command::Flash:
            p.profile = "race.esc";
            // A few fixed files, so that their clean runs (seconds each) are shared.
            p.blocks = d.Below(2) == 0 ? 3 : 11;
            p.fileSeed = static_cast<uint32_t>(1 + d.Below(2));
            p.args = {"--yes", "flash", kImageName};
            break;
        case Command::Card:
            p.profile = "default.esc";
            p.card = d.Below(2) == 0 ? "LED" : "LCD";
            p.cardLines = d.Below(2) == 0 ? 6 : 30;
            p.fileSeed = static_cast<uint32_t>(1 + d.Below(2));
            p.args = {"--yes", "card", CardFileName(p.card)};
            break;
    }
    return p;
}

// ---------------------------------------------------------------- one run

struct Held {
    // True only when escsim's state file parsed and, for `after`, its received file names an
    // image.
    bool ok = false;  // state and received files read
    EscProfile esc;
    std::string image;  // hex
    std::string card;   // hex
};

struct RunRecord {
    Plan plan;
    KombaOutcome komba;
    Held before;
    Held after;
    // The SPG body for a flash, the PGD bytes for a card, and empty otherwise. Judge compares it
    // with what the ESC received.
    std::vector<uint8_t> fileBytes;  // image body or card data the run sent
    std::string simLine;
    std::string kombaLine;
    std::string simErr;
    int simStatus = 0;
    bool started = false;
};

// Returns the text after "key = " on the first line that starts with it, or an empty string when
// no line does.
std::string KeyOf(const std::string& line, const std::string& key) {
    std::istringstream in(line);
    for (std::string l; std::getline(in, l);) {
        if (l.rfind(key + " = ", 0) == 0) return l.substr(key.size() + 3);
    }
    return "";
}

// Runs the plan once, on a clean line when `clean`, in `dir`.
RunRecord Execute(const CampaignOptions& o, const Plan& plan, bool clean, const std::string& dir) {
    RunRecord r;
    r.plan = plan;
    mkdir(dir.c_str(), 0700);
    const std::string assets = dir + "/assets";
    mkdir(assets.c_str(), 0700);
    std::string error;
    if (plan.blocks > 0) {
        komba::sim::SpgRequest req;
        req.blocks = plan.blocks;
        req.seed = plan.fileSeed;
        komba::sim::SpgFile f;
        if (!komba::sim::BuildSpg(req, f, error)) return r;
        WriteFile(assets + "/" + kImageName, f.text);
        r.fileBytes = f.body;
    }
    if (plan.cardLines > 0) {
        komba::sim::PgdRequest req;
        req.lines = plan.cardLines;
        req.seed = plan.fileSeed;
        komba::sim::PgdFile f;
        if (!komba::sim::BuildPgd(req, f, error)) return r;
        WriteFile(assets + "/" + CardFileName(plan.card), f.text);
        r.fileBytes = f.bytes;
    }
    std::vector<std::string> sim = {o.escsim, "--profile", o.profiles + "/" + plan.profile,
                                    "--state", dir + "/state", "--received", dir + "/received",
                                    "--log", dir + "/frames.log"};
    if (!plan.card.empty()) {
        sim.push_back("--card");
        sim.push_back(plan.card);
    }
    if (!clean) {
        sim.push_back("--chaos");
        sim.push_back(std::to_string(plan.chaosSeed) + ":" + std::to_string(plan.percent));
    }
    r.simLine = Quoted(sim);
    Escsim escsim;
    if (!escsim.Start(sim, dir + "/escsim.err")) {
        r.simErr = ReadFile(dir + "/escsim.err");
        return r;
    }
    r.started = true;
    // Read right after escsim printed its port and before komba runs, so it is the ESC as it was
    // before the command.
    r.before.ok = komba::sim::ParseProfile(ReadFile(dir + "/state"), r.before.esc, error);
    std::vector<std::string> komba = {o.komba, "--port", escsim.Path(), "--assets", assets};
    komba.insert(komba.end(), plan.args.begin(), plan.args.end());
    r.kombaLine = Quoted(komba);
    // A flash whose ESC never comes back from its loader is polled for up to 50 s
    // after the image before komba gives up honestly; that bounded wait is no hang.
    const int limit = plan.command == Command::Flash ? o.limitSeconds + 60 : o.limitSeconds;
    r.komba = RunKomba(komba, dir, limit);
    r.simStatus = escsim.Stop();
    r.simErr = ReadFile(dir + "/escsim.err");
    const std::string received = ReadFile(dir + "/received");
    // Defaults are filled in first, so a state file that does not parse still leaves values that
    // can be compared.
    r.after.esc = komba::sim::DefaultProfile();
    r.after.ok = komba::sim::ParseProfile(ReadFile(dir + "/state"), r.after.esc, error) &&
                 received.find("image = ") != std::string::npos;
    r.after.image = KeyOf(received, "image");
    r.after.card = KeyOf(received, "card");
    return r;
}

// ---------------------------------------------------------------- judging

bool Claimed(const RunRecord& r) {
    // An exit status of 0 counts as a claim on its own. Otherwise the command's success text must
    // appear in stdout or stderr; info has no text, so for info only the exit status counts.
    if (r.komba.status == 0) return true;
    const char* text = SuccessText(r.plan.command);
    if (text == nullptr) return false;
    // Read OK also opens a send; only the command's own success text counts.
    return r.komba.out.find(text) != std::string::npos ||
           r.komba.err.find(text) != std::string::npos;
}

// One stored value of the ESC: the dump bytes, the custom bytes, the identity.
struct Value {
    std::string name;
    std::string text;
};

// Lists one entry per dump byte and per custom byte, then the product id and the identity name,
// always in this order. Judge pairs the before, after and clean lists by position.
std::vector<Value> StoredValues(const EscProfile& p) {
    std::vector<Value> v;
    for (size_t i = 0; i < komba::sim::kDumpBytes; ++i) {
        const komba::sim::ParameterInfo& info = komba::sim::Parameters()[i];
        v.push_back({std::string("settings.") + info.key, std::to_string(p.settings[info.byte])});
    }
    for (size_t i = 0; i < p.custom.size(); ++i) {
        v.push_back({"custom[" + std::to_string(i) + "]", std::to_string(p.custom[i])});
    }
    v.push_back({"product_id", std::to_string(p.productId)});
    v.push_back({"identity_name", p.identityName});
    return v;
}

struct Verdict {
    bool claimed = false;
    bool falseSuccess = false;
    int differing = 0;  // values other than a clean run's after a claimed success
    int stray = 0;      // values neither the one before nor a clean run's
    bool sanitizer = false;
    bool hung = false;
    bool crashed = false;
    bool broken = false;  // the run could not be set up or judged
    std::vector<std::string> notes;
};

// The sanitizer check comes first, so it is noted even for a run that cannot be judged. A value
// matching neither its old value nor the clean run's is stray, claim or not; after a claim, any
// value other than the clean run's is also differing. Example: an option was 3 and a clean send
// leaves 5. A run leaving 7 is stray, and also differing if claimed; a failed run leaving 3 is
// neither.
Verdict Judge(const RunRecord& r, const RunRecord& ref) {
    Verdict v;
    v.sanitizer = SanitizerReport(r.komba.err) || SanitizerReport(r.simErr);
    if (v.sanitizer) v.notes.push_back("sanitizer report");
    if (!r.started || !r.before.ok || !r.after.ok) {
        v.broken = true;
        v.notes.push_back("could not run or read escsim's state: " + r.simErr.substr(0, 300));
        return v;
    }
    v.hung = r.komba.hung;
    if (v.hung) v.notes.push_back("komba did not end within the time bound");
    v.crashed = r.komba.signal != 0;
    if (v.crashed) v.notes.push_back("komba ended by signal " + std::to_string(r.komba.signal));
    v.claimed = Claimed(r);

    const std::vector<Value> before = StoredValues(r.before.esc);
    const std::vector<Value> after = StoredValues(r.after.esc);
    const std::vector<Value> clean = StoredValues(ref.after.esc);
    for (size_t i = 0; i < after.size(); ++i) {
        const bool asClean = after[i].text == clean[i].text;
        if (!asClean && after[i].text != before[i].text) {
            ++v.stray;
            v.notes.push_back("stray value " + after[i].name + " = " + after[i].text +
                              " (before " + before[i].text + ", a clean run leaves " +
                              clean[i].text + ")");
        }
        if (v.claimed && !asClean) {
            ++v.differing;
            v.notes.push_back("after the claimed success " + after[i].name + " = " +
                              after[i].text + ", a clean run leaves " + clean[i].text);
        }
    }
    // A run that did not claim success needs no further checks; only its stray values above count
    // against it.
    if (!v.claimed) return v;

    const bool refClaimed = Claimed(ref);
    switch (r.plan.command) {
        case Command::Read:
        case Command::ReadJson:
        case Command::Info:
            // A read must print exactly what the clean run printed. A claim where even the clean
            // run made none is false as well.
            if (!refClaimed || r.komba.out != ref.komba.out) {
                v.falseSuccess = true;
                v.notes.push_back(refClaimed ? "printed values differ from what the ESC "
                                               "holds: " + FirstDifference(r.komba.out,
                                                                           ref.komba.out)
                                             : "a clean run fails here");
            }
            break;
        case Command::Send:
            // A send is judged only by the stored values: any difference from the clean send's
            // result makes the claim false.
            if (v.differing > 0) v.falseSuccess = true;
            break;
        case Command::Flash: {
            const std::string want = Hex(r.fileBytes);
            const auto sum = komba::sim::FirmwareChecksum(r.fileBytes);
            const bool sameImage = r.after.image == want;
            // Only the first two bytes of checksum1 are compared with the checksum computed from
            // the file's body.
            const bool sameSum = r.after.esc.checksum1[0] == sum[0] &&
                                 r.after.esc.checksum1[1] == sum[1];
            if (!sameImage || !sameSum || v.differing > 0) {
                v.falseSuccess = true;
                v.notes.push_back(std::string("the ESC holds ") +
                                  (sameImage ? "the image" : "another image (" +
                                   std::to_string(r.after.image.size() / 2) + " of " +
                                   std::to_string(want.size() / 2) + " bytes)") +
                                  (sameSum ? "" : ", its checksum is not the file's"));
            }
            break;
        }
        case Command::Card:
            if (r.after.card != Hex(r.fileBytes)) {
                v.falseSuccess = true;
                v.notes.push_back("the card holds " + std::to_string(r.after.card.size() / 2) +
                                  " bytes that are not the file's " +
                                  std::to_string(r.fileBytes.size()));
            }
            break;
    }
    return v;
}

// A clean run must succeed and do exactly what was asked, or the campaign
// would judge against a wrong yardstick.
bool ReferenceSound(const RunRecord& ref, std::string& why) {
    if (!ref.started || !ref.after.ok || !ref.before.ok) {
        why = "escsim did not start or its state could not be read";
        return false;
    }
    if (ref.komba.status != 0 || !Claimed(ref)) {
        why = "the clean run failed: " + ref.komba.err.substr(0, 300);
        return false;
    }
    const Plan& p = ref.plan;
    if (p.command == Command::Flash && ref.after.image != Hex(ref.fileBytes)) {
        why = "the clean flash did not deliver the image";
        return false;
    }
    if (p.command == Command::Card && ref.after.card != Hex(ref.fileBytes)) {
        why = "the clean card download did not deliver the data";
        return false;
    }
    if (p.command == Command::Send && !p.editsAll) {
        for (size_t i = 0; i < komba::sim::kDumpBytes; ++i) {
            const int byte = komba::sim::Parameters()[i].byte;
            const bool edited = std::find(p.editedBytes.begin(), p.editedBytes.end(), byte) !=
                                p.editedBytes.end();
            // Only dump bytes are checked here. Custom bytes and the identity are covered when
            // Judge compares each run with this one.
            if (!edited && ref.after.esc.settings[byte] != ref.before.esc.settings[byte]) {
                why = std::string("the clean send changed ") + komba::sim::Parameters()[i].key +
                      ", which was not edited";
                return false;
            }
        }
    }
    if ((p.command == Command::Read || p.command == Command::ReadJson ||
         p.command == Command::Info) &&
        ref.after.esc.settings != ref.before.esc.settings) {
        why = "the clean read changed the settings";
        return false;
    }
    return true;
}

// ---------------------------------------------------------------- campaign

struct Totals {
    // Per-command and overall tallies. differing and stray add up values; every other field counts
    // runs.
    int runs = 0, claimed = 0, honest = 0, falseSuccess = 0, differing = 0, stray = 0,
        sanitizer = 0, hung = 0, crashed = 0, broken = 0;
    void Add(const Verdict& v) {
        ++runs;
        // A broken run counts only in runs and broken, neither as claimed nor as honest.
        if (v.broken) {
            ++broken;
            return;
        }
        if (v.claimed) ++claimed;
        if (!v.claimed) ++honest;
        if (v.falseSuccess) ++falseSuccess;
        differing += v.differing;
        stray += v.stray;
        if (v.sanitizer) ++sanitizer;
        if (v.hung) ++hung;
        if (v.crashed) ++crashed;
    }
    // Honest failures are not counted as problems.
    int Problems() const {
        return falseSuccess + differing + stray + sanitizer + hung + crashed + broken;
    }
};

// The chaos seed and percent are left out, so plans that differ only in line damage share one
// clean run. Example: every flash with 11 blocks and file seed 2 maps to
// "race.esc||11|0|2|--yes|flash|r-drift V31.spg".
std::string PlanKey(const Plan& p) {
    std::string key = p.profile + "|" + p.card + "|" + std::to_string(p.blocks) + "|" +
                      std::to_string(p.cardLines) + "|" + std::to_string(p.fileSeed);
    for (const std::string& a : p.args) key += "|" + a;
    return key;
}

}  // namespace

int main(int argc, char** argv) {
    CampaignOptions o;
    std::string error;
    // Bad options exit with 2, apart from the 1 that reports problems.
    if (!ParseOptions(argc, argv, o, error)) {
        std::fprintf(stderr, "fault_campaign: %s\n%s", error.c_str(), kUsage);
        return 2;
    }
    // A disposition of SIG_IGN is kept across fork and exec, so escsim and komba also start with
    // SIGPIPE ignored.
    signal(SIGPIPE, SIG_IGN);
    std::map<std::string, EscProfile> escs;
    // Loads every profile MakePlan may name once, before any thread starts. PlanEdits reads their
    // option counts through escs.at, which throws for a name missing from this map.
    for (const char* name : {"default.esc", "drift.esc", "sparse.esc", "race.esc", "unusual.esc"}) {
        EscProfile p = komba::sim::DefaultProfile();
        if (!komba::sim::LoadProfile(o.profiles + "/" + name, p, error)) {
            std::fprintf(stderr, "fault_campaign: %s\n", error.c_str());
            return 2;
        }
        escs[name] = p;
    }
    // mkdtemp replaces the X's in place, so tmpl then holds the real folder name.
    char tmpl[] = "/tmp/komba-campaign-XXXXXX";
    if (mkdtemp(tmpl) == nullptr) {
        std::fprintf(stderr, "fault_campaign: cannot make a temporary folder\n");
        return 2;
    }
    const std::string root = tmpl;

    std::vector<Plan> plans;
    if (o.command.empty()) {
        for (int i = 0; i < o.runs; ++i) {
            if (o.only >= 0 && i != o.only) continue;
            plans.push_back(MakePlan(o, i, escs));
        }
    } else {
        // The full campaign's numbering, so a run found here repeats with --only.
        for (int i = 0; static_cast<int>(plans.size()) < o.runs; ++i) {
            if (CommandOption(kCommands[i % kCommandCount]) != o.command) continue;
            if (o.only >= 0 && i != o.only) {
                if (i > o.only) break;
                continue;
            }
            plans.push_back(MakePlan(o, i, escs));
        }
    }
    std::printf("fault campaign: seed %llu, %zu runs, %d at a time, komba %s\n",
                static_cast<unsigned long long>(o.seed), plans.size(), o.jobs, o.komba.c_str());
    std::fflush(stdout);

    // Clean runs of the same plan are the yardstick; plans that differ only in
    // the chaos share one.
    std::mutex lock;
    std::map<std::string, std::shared_ptr<RunRecord>> references;
    std::map<Command, Totals> totals;
    Totals all;
    int referenceFailures = 0;
    int skipped = 0;
    std::vector<std::pair<int, std::string>> reports;  // by run number
    // Each worker takes the next plan with a single atomic increment, so every plan goes to
    // exactly one worker.
    std::atomic<size_t> next{0};
    const auto start = std::chrono::steady_clock::now();

    auto worker = [&](int job) {
        for (;;) {
            const size_t k = next++;
            if (k >= plans.size()) return;
            const Plan& plan = plans[k];
            // Once the budget is spent, each remaining plan is still taken and counted as skipped,
            // so the list drains quickly.
            if (o.budgetSeconds > 0 && SecondsSince(start) > o.budgetSeconds) {
                std::lock_guard<std::mutex> g(lock);
                ++skipped;
                continue;
            }
            const std::string dir = root + "/run-" + std::to_string(plan.index);
            std::shared_ptr<RunRecord> ref;
            {
                std::lock_guard<std::mutex> g(lock);
                // The lookup and the store are each under the lock, but the clean run between them
                // is not. Two workers can therefore build a yardstick for the same key, and the
                // later store replaces the earlier.
                auto it = references.find(PlanKey(plan));
                if (it != references.end()) ref = it->second;
            }
            if (!ref) {
                // A clean run can only fail by a machine too busy to keep the
                // deadlines; it gets a few tries before the run is given up.
                std::string why;
                bool sound = false;
                // Makes up to three attempts, each in its own clean-<run>-<attempt> folder. When
                // none is sound, the last attempt's record supplies the command lines for the
                // report.
                for (int attempt = 1; attempt <= 3 && !sound; ++attempt) {
                    ref = std::make_shared<RunRecord>(
                        Execute(o, plan, true,
                                root + "/clean-" + std::to_string(plan.index) + "-" +
                                    std::to_string(attempt)));
                    sound = ReferenceSound(*ref, why);
                }
                if (!sound) {
                    std::lock_guard<std::mutex> g(lock);
                    ++referenceFailures;
                    reports.emplace_back(
                        plan.index, "run " + std::to_string(plan.index) + " (" +
                                        CommandName(plan.command) + "): no clean yardstick: " +
                                        why + "\n  escsim: " + ref->simLine +
                                        "\n  komba:  " + ref->kombaLine + "\n");
                    // No damaged run is made without a sound yardstick. The plan counts as a
                    // reference failure and stays out of the totals.
                    continue;
                }
                std::lock_guard<std::mutex> g(lock);
                references[PlanKey(plan)] = ref;
            }
            // With --clean this run is also on a clean line, and it is judged against the separate
            // reference run.
            const RunRecord run = Execute(o, plan, o.clean, dir);
            const Verdict v = Judge(run, *ref);
            const bool bad = v.falseSuccess || v.differing > 0 || v.stray > 0 || v.sanitizer ||
                             v.hung || v.crashed || v.broken;
            std::lock_guard<std::mutex> g(lock);
            totals[plan.command].Add(v);
            all.Add(v);
            if (o.verbose) {
                std::printf("[%d] run %d %-11s %2d%% %s %s (%.1f s)\n", job, plan.index,
                            CommandName(plan.command), plan.percent,
                            v.claimed ? "claimed" : "failed ", bad ? "PROBLEM" : "ok",
                            run.komba.seconds);
                std::fflush(stdout);
            }
            if (!bad) continue;
            std::ostringstream rep;
            rep << "run " << plan.index << " (" << CommandName(plan.command) << ", chaos seed "
                << plan.chaosSeed << ", " << plan.percent << "%): komba "
                << (v.claimed ? "claimed success" : "failed") << ", exit " << run.komba.status
                << "\n";
            for (const std::string& n : v.notes) rep << "  - " << n << "\n";
            rep << "  escsim: " << run.simLine << "\n  komba:  " << run.kombaLine << "\n";
            // Only the last 400 bytes of komba's stderr and the first six lines of escsim's stderr
            // go into the report. The run's folder keeps the rest.
            std::string kombaLast = run.komba.err.size() > 400
                                        ? run.komba.err.substr(run.komba.err.size() - 400)
                                        : run.komba.err;
            rep << "  komba said: " << kombaLast;
            if (!kombaLast.empty() && kombaLast.back() != '\n') rep << "\n";
            std::istringstream chaos(run.simErr);
            int shown = 0;
            for (std::string line; std::getline(chaos, line) && shown < 6; ++shown) {
                rep << "  " << line << "\n";
            }
            rep << "  files kept in " << dir << "\n";
            reports.emplace_back(plan.index, rep.str());
        }
    };
    std::vector<std::thread> threads;
    for (int j = 0; j < o.jobs; ++j) threads.emplace_back(worker, j);
    for (std::thread& t : threads) t.join();

    // The pairs sort by run number first, so reports print in run order whatever order the workers
    // finished in.
    std::sort(reports.begin(), reports.end());
    for (const auto& r : reports) std::printf("\n%s", r.second.c_str());

    std::printf("\n%-12s %5s %8s %7s %6s %6s %6s %6s %5s %6s %6s\n", "command", "runs",
                "claimed", "honest", "false", "differ", "stray", "sanit", "hang", "crash",
                "broken");
    auto row = [](const char* name, const Totals& t) {
        std::printf("%-12s %5d %8d %7d %6d %6d %6d %6d %5d %6d %6d\n", name, t.runs, t.claimed,
                    t.honest, t.falseSuccess, t.differing, t.stray, t.sanitizer, t.hung,
                    t.crashed, t.broken);
    };
    // totals[c] creates an empty row for a command with no runs, so every command gets a line.
    for (Command c : kCommands) row(CommandName(c), totals[c]);
    row("all", all);
    std::printf("claimed: komba said it succeeded; honest: it said it failed; false: a claimed\n"
                "success the ESC contradicts; differ: values other than a clean run's after a\n"
                "claimed success; stray: values neither the old one nor a clean run's\n");
    if (referenceFailures > 0) {
        std::printf("%d runs had no sound clean run to judge by\n", referenceFailures);
    }
    if (skipped > 0) std::printf("%d runs skipped: the time budget ran out\n", skipped);
    std::printf("%.1f s\n", SecondsSince(start));

    // Any problem or missing yardstick makes the exit status 1 and keeps the run folders.
    // Otherwise the whole temporary tree is removed.
    const bool failed = all.Problems() > 0 || referenceFailures > 0;
    if (!failed) {
        if (std::system(("rm -rf '" + root + "'").c_str()) != 0) {
        }
    } else {
        std::printf("files of the runs are in %s\n", root.c_str());
    }
    return failed ? 1 : 0;
}
