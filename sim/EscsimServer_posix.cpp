/*
 * Serves an EscSimulator over a serial endpoint until a signal, an exit fault or a port failure
 * ends it. Run opens the optional frame log, writes the starting state, opens a pseudo-terminal or
 * the named device, installs the signal pipe and the optional symlink, and prints the served path.
 * Loop gathers bytes in a pending buffer and cuts them into frames with the simulator. Each frame
 * goes to Handle, which logs it, applies the configured chaos, saves the profile when its revision
 * changed and writes the reply, at once or paced at wire speed. After the loop the received image
 * and card data are written, and the destructors restore the signal handlers and remove the link.
 */
#include "sim/EscsimServer_posix.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <time.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "sim/AtomicFile.h"
#include "sim/EscSimulator.h"
#include "sim/Framing.h"
#include "sim/ReplyChaos.h"
#include "sim/SerialEndpoint_posix.h"

namespace komba::sim {
namespace {

// Used as the poll timeout in WriteAll once the port stops taking bytes.
constexpr int kWriteStallMs = 1000;  // a reader that stalls this long loses the reply

// The only state the signal handler can reach; -1 means no pipe, so a signal caught before Install
// or after the destructor writes nothing.
int g_signalWrite = -1;

// Calls only write(), which may be used in a handler. The pipe is nonblocking, so a full pipe
// loses the byte instead of hanging the handler; one unread byte already wakes the poll.
void OnSignal(int) {
    if (g_signalWrite >= 0) {
        char byte = 1;
        ssize_t ignored = write(g_signalWrite, &byte, 1);
        (void)ignored;
    }
}

// SIGTERM and SIGINT become a readable pipe, so the main poll sees them.
class SignalPipe {
public:
    bool Install(std::string& error) {
        int fds[2];
        if (pipe(fds) != 0) {
            error = std::string("pipe: ") + std::strerror(errno);
            return false;
        }
        read_.Reset(fds[0]);
        write_.Reset(fds[1]);
        // Only the write end is nonblocking, because the handler must never block; the read end is
        // only polled, never read.
        fcntl(fds[1], F_SETFL, fcntl(fds[1], F_GETFL) | O_NONBLOCK);
        // Set before the handlers are installed, so a signal caught right after sigaction already
        // finds the pipe.
        g_signalWrite = fds[1];
        struct sigaction action {};
        action.sa_handler = OnSignal;
        sigemptyset(&action.sa_mask);
        sigaction(SIGTERM, &action, &oldTerm_);
        sigaction(SIGINT, &action, &oldInt_);
        // With SIGPIPE ignored, a write to a closed peer fails with an error that WriteAll returns
        // instead of ending the process.
        signal(SIGPIPE, SIG_IGN);
        installed_ = true;
        return true;
    }
    // Clears g_signalWrite in the body, before the UniqueFd members close the pipe, so a late
    // signal cannot write to a closed or reused descriptor.
    ~SignalPipe() {
        if (!installed_) return;
        sigaction(SIGTERM, &oldTerm_, nullptr);
        sigaction(SIGINT, &oldInt_, nullptr);
        g_signalWrite = -1;
    }
    int Fd() const { return read_.Get(); }

private:
    UniqueFd read_;
    UniqueFd write_;
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
    bool installed_ = false;
};

// A symlink to the served path, removed again if it still points there.
class LinkGuard {
public:
    bool Create(const std::string& link, const std::string& target, std::string& error) {
        struct stat st {};
        // A link left behind by a killed run is ours to replace; anything else is not.
        if (lstat(link.c_str(), &st) == 0) {
            if (!S_ISLNK(st.st_mode)) {
                error = link + ": exists and is not a symbolic link";
                return false;
            }
            // If this unlink fails, the symlink call below fails on the existing entry and reports
            // the error.
            unlink(link.c_str());
        }
        if (symlink(target.c_str(), link.c_str()) != 0) {
            error = link + ": cannot create link: " + std::strerror(errno);
            return false;
        }
        link_ = link;
        target_ = target;
        return true;
    }
    // readlink does not terminate the text, so the comparison uses its returned length. A link
    // that now points elsewhere, for example one another run replaced, is left in place.
    ~LinkGuard() {
        if (link_.empty()) return;
        char buffer[4096];
        ssize_t n = readlink(link_.c_str(), buffer, sizeof buffer);
        if (n >= 0 && target_ == std::string(buffer, static_cast<size_t>(n))) {
            unlink(link_.c_str());
        }
    }

private:
    std::string link_;
    std::string target_;
};

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

// Monotonic, so pacing and the frame window are not disturbed by wall-clock changes.
int64_t NowNs() {
    timespec ts{};
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return int64_t{ts.tv_sec} * 1000000000 + ts.tv_nsec;
}

// A paced byte leaves at its moment: sleep until shortly before it, then wait
// out the rest awake, since waking from a sleep alone takes tens of
// microseconds, a tenth of a byte time, on every byte.
constexpr int64_t kSpinNs = 80000;

// For example, with `when` 1 ms ahead it sleeps until 80 us before, then spins the last 80 us.
// Closer than 80 us it only spins, and a past moment returns at once. clock_nanosleep returns its
// error number instead of setting errno; the absolute deadline lets an interrupted sleep resume
// without drift.
void SleepUntilNs(int64_t when) {
    const int64_t wake = when - kSpinNs;
    if (wake > NowNs()) {
        timespec ts{};
        ts.tv_sec = static_cast<time_t>(wake / 1000000000);
        ts.tv_nsec = static_cast<long>(wake % 1000000000);
        while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &ts, nullptr) == EINTR) {
        }
    }
    while (NowNs() < when) {
    }
}

// A zero or EAGAIN write waits up to kWriteStallMs for POLLOUT before trying again. False on
// another error or a stall, possibly after part of the data has gone out.
bool WriteAll(int fd, const uint8_t* data, size_t size) {
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n > 0) {
            data += n;
            size -= static_cast<size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        if (n < 0 && errno != EAGAIN && errno != EWOULDBLOCK) return false;
        pollfd p{fd, POLLOUT, 0};
        if (poll(&p, 1, kWriteStallMs) <= 0) return false;
    }
    return true;
}

class Server {
public:
    // options_ is kept by reference, so the caller's options must outlive the Server.
    Server(const EscsimOptions& options, const EscProfile& profile)
        : options_(options), sim_(profile, options.faults), chaos_(options.chaos) {}

    // Exit code 2 means the log, state, link or received file failed; 1 means the device or the
    // signal pipe failed. Otherwise Loop's status is returned, provided the received file can be
    // written.
    int Run() {
        std::string error;
        if (!options_.logPath.empty()) {
            log_.reset(std::fopen(options_.logPath.c_str(), "w"));
            if (!log_) {
                std::fprintf(stderr, "escsim: %s: %s\n", options_.logPath.c_str(),
                             std::strerror(errno));
                return 2;
            }
        }
        // savedRevision_ starts at UINT64_MAX, so when a state path is given this first call
        // writes the starting profile before any frame arrives.
        if (!SaveState(error)) {
            std::fprintf(stderr, "escsim: %s\n", error.c_str());
            return 2;
        }
        bool opened = options_.device.empty() ? OpenPseudoTerminal(endpoint_, error)
                                              : OpenDevice(options_.device, endpoint_, error);
        if (!opened || !signals_.Install(error)) {
            std::fprintf(stderr, "escsim: %s\n", error.c_str());
            return 1;
        }
        if (!options_.link.empty() && !link_.Create(options_.link, endpoint_.path, error)) {
            std::fprintf(stderr, "escsim: %s\n", error.c_str());
            return 2;
        }
        // The path is printed only once everything is ready, and flushed so that a parent reading
        // a pipe sees it immediately.
        std::printf("%s\n", endpoint_.path.c_str());
        std::fflush(stdout);
        const int status = Loop();
        // Runs after every kind of loop end, including a failed port.
        if (!SaveReceived(error)) {
            std::fprintf(stderr, "escsim: %s\n", error.c_str());
            return 2;
        }
        return status;
    }

private:
    int Loop() {
        std::vector<uint8_t> pending;
        int64_t arrivalNs = 0;  // the frame's first byte: the pacing schedule starts here
        int64_t lastNs = 0;     // its latest byte: a frame is complete or broken after a gap
        for (;;) {
            int timeoutMs = -1;
            if (!pending.empty()) {
                // The timeout is what remains of the completion window after the last byte,
                // rounded up. Example: last byte 7.5 ms ago, left = 12.5 ms, timeout 12 + 1 = 13
                // ms; a window already over gives 0.
                int64_t left = lastNs + int64_t{kFrameCompletionMs} * 1000000 - NowNs();
                timeoutMs = left <= 0 ? 0 : static_cast<int>(left / 1000000) + 1;
            }
            pollfd fds[2] = {{endpoint_.io.Get(), POLLIN, 0}, {signals_.Fd(), POLLIN, 0}};
            int ready = poll(fds, 2, timeoutMs);
            if (ready < 0 && errno != EINTR) {
                std::fprintf(stderr, "escsim: poll: %s\n", std::strerror(errno));
                return 1;
            }
            // The signal pipe is checked first, so a shutdown wins even when port bytes are ready.
            if (ready > 0 && fds[1].revents != 0) return 0;
            if (ready > 0 && fds[0].revents != 0 && !ReadMore(pending, arrivalNs, lastNs)) {
                return 1;
            }
            // Handles every frame the buffer holds. An incomplete frame inside its window waits
            // for the next poll; once the window is over it is handled as it stands.
            while (!pending.empty()) {
                FrameCut cut = sim_.CutFrame(pending.data(), pending.size());
                bool waiting = NowNs() < lastNs + int64_t{kFrameCompletionMs} * 1000000;
                if (!cut.complete && waiting) break;
                // A frame is only broken if nothing more is waiting: a busy machine may
                // have kept this loop away while the rest of it arrived.
                if (!cut.complete && MoreWaiting()) {
                    // After reading, the same frame is cut again with the new bytes.
                    if (!ReadMore(pending, arrivalNs, lastNs)) return 1;
                    continue;
                }
                // Frames are handled in arrival order; the rest of the buffer stays pending for
                // the next cut.
                std::vector<uint8_t> frame(pending.begin(), pending.begin() + cut.length);
                pending.erase(pending.begin(), pending.begin() + cut.length);
                if (!Handle(frame, arrivalNs)) {
                    return sim_.ExitRequested() || portRemoved_ ? 0 : 1;
                }
            }
        }
    }

    bool MoreWaiting() {
        pollfd p{endpoint_.io.Get(), POLLIN, 0};
        return poll(&p, 1, 0) > 0 && (p.revents & POLLIN) != 0;
    }

    // False when the port failed or closed.
    bool ReadMore(std::vector<uint8_t>& pending, int64_t& arrivalNs, int64_t& lastNs) {
        uint8_t buffer[512];
        ssize_t n = read(endpoint_.io.Get(), buffer, sizeof buffer);
        if (n > 0) {
            lastNs = NowNs();
            if (pending.empty()) arrivalNs = lastNs;
            pending.insert(pending.end(), buffer, buffer + n);
            return true;
        }
        if (n < 0 && (errno == EAGAIN || errno == EINTR)) return true;
        std::fprintf(stderr, "escsim: %s: %s\n", endpoint_.path.c_str(),
                     n == 0 ? "end of file" : std::strerror(errno));
        return false;
    }

    // False ends the program.
    bool Handle(const std::vector<uint8_t>& frame, int64_t arrivalNs) {
        if (log_) {
            std::fprintf(log_.get(), "%s\n", FrameLogLine(frame).c_str());
            std::fflush(log_.get());
        }
        const ChaosKind intake = chaos_.Intake(frame);
        if (intake == ChaosKind::DropFrame) {
            NoteChaos(frame, intake);
            return true;
        }
        std::vector<uint8_t> reply;
        if (intake == ChaosKind::FrameFlip) {
            NoteChaos(frame, intake);
            reply = sim_.HandleFrame(chaos_.Arriving(frame));
        } else {
            reply = sim_.HandleFrame(frame);
        }
        std::string error;
        // A failed save is only reported; serving goes on, and the next frame tries again because
        // savedRevision_ was not advanced.
        if (!SaveState(error)) std::fprintf(stderr, "escsim: %s\n", error.c_str());
        if (sim_.ExitRequested()) return false;
        if (intake == ChaosKind::RemovePort) {
            NoteChaos(frame, intake);
            portRemoved_ = true;
            return false;
        }
        if (intake == ChaosKind::Silent) {
            if (!silenceNoted_) NoteChaos(frame, intake);
            silenceNoted_ = true;
            return true;
        }
        if (chaos_.Active()) {
            ChaosKind kind = ChaosKind::None;
            const std::vector<ChaosStep> steps = chaos_.Reply(frame, reply, kind);
            if (kind != ChaosKind::None) {
                NoteChaos(frame, kind);
                WriteSteps(steps);
                return true;
            }
        }
        if (reply.empty()) return true;
        if (!options_.pace) {
            if (!WriteAll(endpoint_.io.Get(), reply.data(), reply.size())) ReportLostReply();
            return true;
        }
        // Absolute schedule from the frame's arrival: its own wire time, then each
        // reply byte at the moment its stop bit would end.
        const auto frameBytes = static_cast<int64_t>(frame.size());
        for (size_t i = 0; i < reply.size(); ++i) {
            // Example: a 1-byte frame; reply byte 0 is due at WireTimeNs(2) = 1,041,666 ns after
            // arrival, and each later byte about 520,833 ns after the one before it.
            SleepUntilNs(arrivalNs + WireTimeNs(frameBytes + static_cast<int64_t>(i) + 1));
            if (!WriteAll(endpoint_.io.Get(), &reply[i], 1)) {
                ReportLostReply();
                // The remaining reply bytes are dropped once one byte cannot be written.
                break;
            }
        }
        return true;
    }

    // Writes only when the simulator's revision differs from the one last saved, so frames that
    // change nothing cost no file write.
    bool SaveState(std::string& error) {
        if (options_.statePath.empty() || sim_.Revision() == savedRevision_) return true;
        if (!WriteFileAtomically(options_.statePath, FormatProfile(sim_.Profile()), error)) {
            return false;
        }
        savedRevision_ = sim_.Revision();
        return true;
    }

    // The damage done, so that a run's failures can be matched with it.
    void NoteChaos(const std::vector<uint8_t>& frame, ChaosKind kind) {
        // A dropped frame never reaches sim_.HandleFrame, so one is added to give it the number it
        // would have had.
        std::fprintf(stderr, "escsim: chaos: frame %zu (%u, %zu bytes): %s\n",
                     sim_.ReceivedFrames().size() + (kind == ChaosKind::DropFrame ? 1 : 0),
                     unsigned{frame[0]}, frame.size(), ChaosKindName(kind));
    }

    // Each delay counts from the end of the previous step and comes before that step's bytes.
    // Writing stops at the first step the port does not take.
    void WriteSteps(const std::vector<ChaosStep>& steps) {
        for (const ChaosStep& step : steps) {
            if (step.delayMs > 0) SleepUntilNs(NowNs() + int64_t{step.delayMs} * 1000000);
            if (!step.bytes.empty() &&
                !WriteAll(endpoint_.io.Get(), step.bytes.data(), step.bytes.size())) {
                ReportLostReply();
                return;
            }
        }
    }

    // What the loader and the program card took, as hex: the image since the
    // loader was last entered, the card data since the card was last opened.
    bool SaveReceived(std::string& error) {
        if (options_.receivedPath.empty()) return true;
        // The high nibble comes first: byte 0xA5 becomes "a5", and an empty vector becomes an
        // empty string.
        auto hex = [](const std::vector<uint8_t>& bytes) {
            std::string text;
            static const char kDigits[] = "0123456789abcdef";
            for (uint8_t b : bytes) {
                text += kDigits[b >> 4];
                text += kDigits[b & 15];
            }
            return text;
        };
        return WriteFileAtomically(options_.receivedPath,
                                   "image = " + hex(sim_.ReceivedImage()) + "\ncard = " +
                                       hex(sim_.CardData()) + "\n",
                                   error);
    }

    void ReportLostReply() {
        std::fprintf(stderr, "escsim: %s: reply dropped, the line does not take it\n",
                     endpoint_.path.c_str());
    }

    const EscsimOptions& options_;
    EscSimulator sim_;
    FilePtr log_;
    SerialEndpoint endpoint_;
    SignalPipe signals_;
    LinkGuard link_;
    uint64_t savedRevision_ = UINT64_MAX;  // nothing saved yet
    ReplyChaos chaos_;
    bool portRemoved_ = false;  // the chaos took the port away: a normal end
    // Keeps the Silent note to one per run, although every later frame is silenced too.
    bool silenceNoted_ = false;
};

}  // namespace

// PR_SET_TIMERSLACK acts on the calling thread, which is the one that runs the server and sleeps
// in SleepUntilNs.
int RunEscsim(const EscsimOptions& options, const EscProfile& profile) {
    // Paced bytes are sent at their exact moments; the kernel's default timer
    // slack (50 us) would add to every reply.
    if (options.pace) prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
    Server server(options, profile);
    return server.Run();
}

}  // namespace komba::sim
