#include "cli/Commands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string>

#include "cli/CliHost.h"
#include "cli/FirmwareCommands.h"
#include "cli/SettingsReport.h"
#include "cli/SetupCommands.h"
#include "cli/UpdateCommand.h"
#include "link/ConnectionMonitor.h"
#include "link/EscPort.h"
#include "link/StopRequest.h"
#include "link/discovery/PortDiscovery.h"
#include "settings/flows/SettingsFlows.h"
#include "setups/Json.h"
#include "setups/ProgramFolders.h"
#include "setups/SetupStore.h"

namespace komba {

namespace {

#ifdef _WIN32
constexpr const char* kSeparators = "\\/";
#else
constexpr const char* kSeparators = "/";
#endif

std::string Dirname(const std::string& path) {
    size_t slash = path.find_last_of(kSeparators);
    return slash == std::string::npos ? "." : path.substr(0, slash);
}

bool FileExists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

namespace {

// The asset folder (see AssetFolder) and, for an installed komba, the shipped one.
std::string AssetFolder(const CliOptions& o, const char* executablePath,
                        std::string* shipped) {
    std::string dir = o.assets;
    if (dir.empty()) {
        char buf[4096];
#ifdef _WIN32
        DWORD n = GetModuleFileNameA(nullptr, buf, sizeof buf);
        std::string exe = n > 0 && n < sizeof buf ? std::string(buf, n) : executablePath;
#else
        ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
        std::string exe = n > 0 ? std::string(buf, static_cast<size_t>(n)) : executablePath;
#endif
        // Beside the executable in a build tree or an unpacked zip; installed
        // (bin/ next to share/komba/), the user's data folder, which starts as a
        // copy of the shipped database. A failed copy shows later as a missing
        // database, named with this folder.
        const ProgramFolders folders =
            FindProgramFolders(Dirname(exe), UserDataFolder(o.dataFolder));
        std::string seedError;
        if (!SeedUserAssets(folders, seedError)) {
            std::fprintf(stderr, "komba: %s\n", seedError.c_str());
        }
        dir = folders.assets;
        if (shipped != nullptr) *shipped = folders.shippedAssets;
    }
    if (std::string(kSeparators).find(dir.back()) == std::string::npos) dir += kSeparators[0];
    return dir;
}

}  // namespace

std::string AssetFolder(const CliOptions& o, const char* executablePath) {
    return AssetFolder(o, executablePath, nullptr);
}

std::unique_ptr<PortFinder> MakeFinder() {
    const char* sys = std::getenv("KOMBA_SYSFS_ROOT");
    const char* dev = std::getenv("KOMBA_DEV_ROOT");
    return MakePlatformPortFinder(sys ? sys : "/sys", dev ? dev : "/dev");
}

// How long a pause runs before it looks at a stop request again.
constexpr int64_t kStopSliceMs = 50;

// Open errors that waiting will not cure.
bool IsLastingPortError(PortErrorKind kind) {
    return kind == PortErrorKind::PermissionDenied || kind == PortErrorKind::Busy ||
           kind == PortErrorKind::NotSerial || kind == PortErrorKind::NotFound;
}

// An ESC that is on and cabled is ready within two ticks; a wait longer than
// this is one the user may have to end by switching it on.
constexpr int64_t kWaitingNoticeMs = 1200;

// What the connection is waiting for, as the monitor sees the line now.
std::string WaitingText(const EscLink& link) {
    if (link.port.path.empty()) {
        return "Waiting for the ESC's USB adapter (CP210x): plug it in";
    }
    const MonitorState& m = link.monitor();
    // Something answered on the line: it is on, and only not ready yet.
    if (m.escNotReady || m.waitCount > 0 || m.connectAnswer != ConnectNotAsked ||
        m.identified > 0 || m.busyCount > 0) {
        return "Waiting for the ESC on " + link.port.path + " to become ready";
    }
    return "Waiting for the ESC on " + link.port.path + ": switch it on and check the cable";
}

// Ready: the settings view would show. Locked: identified, but the ESC (a Race
// ESC outside internal mode) is not open for programming; only the firmware
// update applies to it.
enum class Connection { Ready, Locked, Declined, Card, Busy, Failed };

// Runs the monitor's ticks every 500 ms, as the window does, until the ESC is
// identified and its settings view would show.
Connection Connect(EscLink& link, CliHost& host, const CliOptions& o, bool portGiven,
                   std::FILE* err) {
    const Clock& clock = DefaultClock();
    const int64_t deadline = clock.NowMs() + static_cast<int64_t>(o.timeoutSeconds * 1000);
    if (!portGiven) link.DiscoverPort();
    link.StartMonitor();
    // Someone at a terminal is told once what the wait is for, when the ESC did
    // not answer at once; a script reading stderr sees only the outcome.
    const bool onTerminal = isatty(fileno(err)) != 0;
    const int64_t start = clock.NowMs();
    bool waitingSaid = false;
    // Nothing the connection sends changes the ESC: a stop here leaves it as it was.
    auto stopped = [&]() {
        if (!StopRequested()) return false;
        std::fprintf(err, "Stopped before the ESC was connected; nothing on it was changed.\n");
        return true;
    };
    while (true) {
        const int64_t tickStart = clock.NowMs();
        if (stopped()) return Connection::Failed;
        if (host.timerRunning()) OnMonitorTick(link);
        // Even an ESC that became ready in this tick is left alone: the command
        // was asked to stop before it began.
        if (stopped()) return Connection::Failed;
        const MonitorState& m = link.monitor();
        const CliHost::Findings& found = host.findings();
        if (found.ready) return Connection::Ready;
        if (found.notProgrammable) return Connection::Locked;
        if (found.declined) return Connection::Declined;
        if (found.card != ProgramCard::None) return Connection::Card;
        if (found.busy) return Connection::Busy;
        const PortError& pe = link.channel.LastError();
        if (!link.channel.IsOpen() && portGiven && IsLastingPortError(pe.kind)) {
            std::fprintf(err, "%s\n", DescribePortError(pe).c_str());
            return Connection::Failed;
        }
        if (onTerminal && !waitingSaid && clock.NowMs() - start >= kWaitingNoticeMs &&
            clock.NowMs() < deadline) {
            waitingSaid = true;
            std::fprintf(err, "%s (up to %g s; Ctrl-C stops) ...\n",
                         WaitingText(link).c_str(), o.timeoutSeconds);
            std::fflush(err);
        }
        if (clock.NowMs() >= deadline) {
            if (link.port.path.empty()) {
                PortError none;
                none.kind = PortErrorKind::NoPort;
                std::fprintf(err, "%s\n", DescribePortError(none).c_str());
            } else if (pe.kind != PortErrorKind::None) {
                std::fprintf(err, "%s\n", DescribePortError(pe).c_str());
            } else if (!m.identifyProblem.empty()) {
                std::fprintf(err,
                             "The ESC on %s answers, but its identification arrives "
                             "damaged: %s; check the adapter and cable.\n",
                             link.port.path.c_str(), m.identifyProblem.c_str());
            } else if (m.identified > 0 && link.settings.profile == kProfileNone &&
                       m.viewState == ViewState::Hidden) {
                std::fprintf(err,
                             "The ESC on %s was identified but is not open for "
                             "programming.\n",
                             link.port.path.c_str());
            } else {
                std::fprintf(err,
                             "No ESC became ready on %s within %g s: check that it is "
                             "powered and connected.\n",
                             link.port.path.c_str(), o.timeoutSeconds);
            }
            return Connection::Failed;
        }
        // The pause between ticks, in slices so that a stop is seen within one.
        for (int64_t left = tickStart + kMonitorPeriodMs - clock.NowMs();
             left > 0 && !StopRequested(); left = tickStart + kMonitorPeriodMs - clock.NowMs()) {
            clock.SleepMs(left < kStopSliceMs ? left : kStopSliceMs);
        }
    }
}

int Ports(std::FILE* out) {
    std::unique_ptr<PortFinder> finder = MakeFinder();
    std::vector<BridgeInfo> bridges = finder->Bridges();
    if (bridges.empty()) std::fprintf(out, "No CP210x bridge found.\n");
    for (const BridgeInfo& b : bridges) {
        std::fprintf(out, "VID %04X  PID %04X  serial %-20s  %s\n", b.vendorId, b.productId,
                     b.serial.empty() ? "(none)" : b.serial.c_str(),
                     b.hasPort ? b.port.path.c_str() : "(no port)");
    }
    PortLocation location;
    finder->Discover(location);
    std::fprintf(out, "\nDiscovery report:\n%s", finder->Report().c_str());
    if (!finder->Report().empty() && finder->Report().back() != '\n') std::fputc('\n', out);
    return kExitOk;
}

int FlowFailure(const FlowResult& r, std::FILE* err) {
    switch (r.outcome) {
        case FlowOutcome::Done:
            return kExitOk;
        case FlowOutcome::NoPort:
            std::fprintf(err, "%s\n", DescribePortError(r.portError).c_str());
            return kExitUsage;
        case FlowOutcome::Declined:
            std::fprintf(err,
                         "The ESC was not connected (\"Connect ESC?\" was answered No); "
                         "it was acknowledged instead. Run again with --yes to connect.\n");
            return kExitFailed;
        case FlowOutcome::Stopped:
            // The send stops between two items: every item before the one named
            // is written and checked, none from it on is sent.
            if (r.itemsWritten == 0) {
                std::fprintf(err, "Stopped before anything was written: the ESC's settings "
                                  "are unchanged.\n");
            } else {
                std::fprintf(err,
                             "Stopped during the send: the settings before %s were written; "
                             "%s and the settings after it were not. The ESC now holds a mix "
                             "of old and new settings: run the send again.\n",
                             r.failedItem.c_str(), r.failedItem.c_str());
            }
            return kExitFailed;
        default:
            return kExitFailed;  // the flow showed its message
    }
}

// A backup is a small regular file. Anything else (a FIFO, a terminal, a
// device) could block for ever before the ESC is even looked for, so it is
// refused; the size is checked before reading, and the reading itself has a
// time bound and ends on a stop request.
bool ReadFile(const std::string& path, std::string& text, std::string& why) {
    constexpr int64_t kReadLimitMs = 5000;
#ifdef _WIN32
    const int fd = ::open(path.c_str(), O_RDONLY | O_BINARY);
#else
    // Non-blocking: opening a FIFO must not wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
#endif
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct FdCloser {
        int fd;
        ~FdCloser() { ::close(fd); }
    } closer{fd};
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        why = "not a regular file (a settings backup is a file komba or the window saved)";
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) > kMaxJsonText) {
        why = "too large for a settings backup (" + std::to_string(st.st_size) +
              " bytes, at most " + std::to_string(kMaxJsonText) + ")";
        return false;
    }
    // One byte more than a backup may hold: a file that grew since fstat costs
    // no more than the parser's refusal.
    const Clock& clock = DefaultClock();
    const int64_t deadline = clock.NowMs() + kReadLimitMs;
    text.assign(kMaxJsonText + 1, '\0');
    size_t got = 0;
    while (got < text.size()) {
        if (StopRequested() || clock.NowMs() >= deadline) {
            why = StopRequested() ? "stopped" : "reading it took too long";
            return false;
        }
        const size_t want = text.size() - got < 65536 ? text.size() - got : 65536;
        const auto n = ::read(fd, &text[got], static_cast<unsigned>(want));
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            why = std::strerror(errno);
            return false;
        }
        got += static_cast<size_t>(n);
    }
    text.resize(got);
    return true;
}

}  // namespace

bool ReadSettingsFile(const std::string& path, std::string& text, std::string& why) {
    return ReadFile(path, text, why);
}

int ReportFlowFailure(const FlowResult& result, std::FILE* err) {
    return FlowFailure(result, err);
}

int RunCommand(const CliOptions& o, const char* executablePath, std::FILE* out, std::FILE* err) {
    if (o.command == "help") {
        std::fputs(kUsage, out);
        return kExitOk;
    }
    if (o.command == "version") {
        std::fprintf(out, "komba %s\n", kVersion);
        return kExitOk;
    }
    if (o.command == "ports") return Ports(out);
    if (o.command == "inspect") return Inspect(o.target, out, err);
    if (o.command == "check-update") {
        return RunUpdateCommand(o, AssetFolder(o, executablePath), err);
    }

    const bool library = o.command == "setups" || o.command == "team";
    if (library && !LibraryCommandNeedsEsc(o)) {
        return RunLibraryCommand(o, AssetFolder(o, executablePath), out, err);
    }
    if (library) {
        const int status = PrepareLibraryCommandOnEsc(o, AssetFolder(o, executablePath), err);
        if (status >= 0) return status;
    }
    if (o.command == "send") {
        const int status = CheckStoreBeforeWrite(o, err);
        if (status >= 0) return status;
    }

    // Check a backup before touching the ESC.
    JsonValue backup;
    if (!o.fromFile.empty()) {
        std::string text, error;
        if (!ReadFile(o.fromFile, text, error)) {
            std::fprintf(err, "Cannot read %s: %s.\n", o.fromFile.c_str(), error.c_str());
            return kExitUsage;
        }
        if (!ParseJson(text, backup, error)) {
            std::fprintf(err, "%s is not a settings backup: %s.\n", o.fromFile.c_str(),
                         error.c_str());
            return kExitUsage;
        }
    }

    CliHost host(o.yes, o.trace, stdin, err);
    CEscPort port;
    std::unique_ptr<PortFinder> finder;
    const bool portGiven = !o.port.empty();
    if (!portGiven) finder = MakeFinder();
    EscLink link(port, host, finder.get());
    // Whatever may write to the ESC keeps its settings first.
    CliSnapshotKeeper keeper(o.dataFolder, err);
    link.keeper = &keeper;
    link.internalMode = FileExists(AssetFolder(o, executablePath) + "data.data");
    if (portGiven) link.port.path = o.port;

    Connection c = Connect(link, host, o, portGiven, err);
    if (c == Connection::Failed) return kExitUsage;
    const bool firmwareCommand =
        o.command == "firmware" || o.command == "flash" || o.command == "card";
    if (firmwareCommand) {
        std::string shipped;
        const std::string assets = AssetFolder(o, executablePath, &shipped);
        const int status = RunFirmwareCommand(o, link, host, assets, shipped,
                                              c == Connection::Card, c == Connection::Declined,
                                              out, err);
        if (!o.restore) return status;
        if (status != kExitOk) {
            TellWhereThePreFlashSettingsAre(keeper, err);
            return status;
        }
        return RestoreAfterFlashCommand(link, keeper, out, err);
    }
    if (c == Connection::Locked) {
        std::fprintf(err, "The ESC on %s was identified but is not open for programming (a "
                          "Race ESC): only `komba flash` applies to it.\n",
                     link.port.path.c_str());
        return kExitUsage;
    }
    if (c == Connection::Card) {
        std::fprintf(err, "A program card (%s) is attached, not an ESC: this command needs an ESC.\n",
                     host.findings().card == ProgramCard::Led ? "LED" : "LCD");
        return kExitUsage;
    }
    if (c == Connection::Busy) {
        std::fprintf(err, "The ESC answers busy: it is waiting for a firmware update "
                          "(komba flash).\n");
        return kExitUsage;
    }
    if (c == Connection::Declined) {
        if (o.command == "info") {
            std::fprintf(err, "The ESC was not connected (\"Connect ESC?\" was answered No).\n");
            return kExitFailed;
        }
        return ComparisonTrouble(o, FlowFailure(ReadSettings(link), err));
    }

    if (o.command == "info") {
        if (o.json) {
            std::fputs(SettingsToJson(link.settings).Write().c_str(), out);
        } else {
            std::fputs(IdentificationText(link.settings).c_str(), out);
        }
        return kExitOk;
    }

    FlowResult read = ReadSettings(link);
    if (read.outcome != FlowOutcome::Done) {
        const int status = ComparisonTrouble(o, FlowFailure(read, err));
        if (o.command == "send") std::fprintf(err, "Nothing was written to the ESC.\n");
        return status;
    }

    if (library) return RunLibraryCommandOnEsc(o, link, AssetFolder(o, executablePath), out, err);

    if (o.command == "read") {
        if (o.json) {
            std::fputs(SettingsToJson(link.settings).Write().c_str(), out);
        } else {
            std::fputs(IdentificationText(link.settings).c_str(), out);
            std::fputs("\n", out);
            std::fputs(ParametersTable(link.settings).c_str(), out);
        }
        return kExitOk;
    }

    // send
    std::string error;
    if (!o.fromFile.empty() && !ApplyBackup(link.settings, backup, error)) {
        std::fprintf(err, "%s: %s.\n", o.fromFile.c_str(), error.c_str());
        return kExitFailed;
    }
    if (!ApplyEdits(link.settings, o, error)) {
        std::fprintf(err, "%s; nothing was written.\n", error.c_str());
        return kExitFailed;
    }
    FlowResult sent = SendSettings(link);
    if (sent.outcome != FlowOutcome::Done) return FlowFailure(sent, err);
    std::fputs(ParametersTable(link.settings).c_str(), out);
    return kExitOk;
}

}  // namespace komba
