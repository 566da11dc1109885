#pragma once
// Everything the main window owns for the ESC link, in one place: the port, the
// settings record, the connection monitor's state and the reply buffers. The
// monitor and the read/send flows work on it; the window, the command-line tool
// and the tests each make one.
#include <array>
#include <cstdint>
#include <string>

#include "link/Clock.h"
#include "link/EscChannel.h"
#include "link/EscProtocol.h"
#include "link/Host.h"
#include "link/PortLocation.h"
#include "settings/EscSettings.h"

namespace komba {

class PortFinder;

enum ConnectAnswer {
    ConnectNotAsked = 0,
    ConnectYes = 2,
    ConnectNo = 3,
    ConnectDeclined = 4,
};

// The ESC-mode flag: what is attached.
enum EscMode { kModeCard = 0, kModeEsc = 1, kModeNone = 3 };

// Whether the settings view is up: the monitor shows it once an identified ESC
// is ready and takes it down when the ESC goes.
enum class ViewState { Hidden = 0, Shown = 2 };

struct MonitorState {
    int identified = 0;
    ViewState viewState = ViewState::Hidden;
    int failCount = 0;
    int busyCount = 0;
    int waitCount = 0;
    ConnectAnswer connectAnswer = ConnectNotAsked;
    bool escNotReady = false;
    PollAlternation poll;
    ProgramCard cardKind = ProgramCard::None;
    std::string cardText;
    int previousProfile = 0;
    bool timerRunning = false;
};

// Reply buffers, zero-filled at the start of each operation and not between its
// exchanges: a reply that did not arrive leaves what the buffer held.
struct ReplyBuffers {
    std::array<uint8_t, 3> poll{};
    std::array<uint8_t, 2> small{};  // 0, 213, 217, 219, 220
    std::array<uint8_t, 2> temperature{};
    std::array<uint8_t, 2> voltage{};
    std::array<uint8_t, 15> version{};
    std::array<uint8_t, 17> settings{};
    std::array<uint8_t, 15> custom{};
    std::array<uint8_t, 13> name{};
    std::array<uint8_t, 17> defaults{};
    std::array<uint8_t, 17> counts{};
    std::array<uint8_t, 17> identifiers{};
    std::array<uint8_t, 4> checksum1{};
    std::array<uint8_t, 4> checksum2{};

    void Clear() { *this = ReplyBuffers{}; }
};

class EscLink {
public:
    // `finder` may be null: the port was given by the user and never changes.
    EscLink(EscChannel& channel, Host& host, PortFinder* finder,
            const Clock& clock = DefaultClock());

    EscChannel& channel;
    Host& host;
    PortFinder* finder;
    const Clock& clock;  // pauses between repeated writes

    PortLocation port;
    EscSettings settings;
    MonitorState monitor;
    ReplyBuffers replies;

    bool internalMode = false;
    int escMode = kModeNone;
    bool escSeen = false;
    bool escPresent = false;          // the view's ESC-present flag
    bool firmwareFinalStage = false;  // the firmware workflow's last stage repaints itself
    bool readRequested = false;
    bool sendRequested = false;
    // Why the last identification did not count ("settings (no answer)"); empty
    // once one did.
    std::string identifyProblem;

    // Runs port discovery; a failed one leaves the port as it was.
    void DiscoverPort();
    void StartMonitor();
    void StopMonitor();
    void Trace(const std::string& line) { host.Trace(line); }
};

}  // namespace komba
