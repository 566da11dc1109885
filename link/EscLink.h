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
#include "link/SnapshotKeeper.h"
#include "settings/EscSettings.h"

namespace komba {

class PortFinder;

enum ConnectAnswer {
    ConnectNotAsked = 0,
    ConnectYes = 2,
    ConnectNo = 3,
    ConnectDeclined = 4,
};

// What the monitor found attached.
enum class Attached { Card = 0, Esc = 1, None = 3 };

// Whether the settings view is up: the monitor shows it once an identified ESC
// is ready and takes it down when the ESC goes.
enum class ViewState { Hidden = 0, Shown = 2 };

// The connection monitor's state. The monitor alone changes it; flows read it and
// tell the monitor what they did through EscLink's named calls.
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
    Attached attached = Attached::None;
    bool escPresent = false;  // the settings view shows an ESC
    // Why the last identification did not count ("settings (no answer)"); empty
    // once one did, and once the ESC stopped answering (or its port stayed shut).
    std::string identifyProblem;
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

    // Fixed for the link's life.
    EscChannel& channel;
    Host& host;
    PortFinder* const finder;
    const Clock& clock;  // pauses between repeated writes

    // The port: named by the front end at the start, then kept by discovery.
    PortLocation port;
    // The ESC's record: filled by the reads, edited by the front end, written by
    // the send.
    EscSettings settings;
    // One operation's reply buffers.
    ReplyBuffers replies;

    // Set once by the front end before the monitor starts ("data.data" present).
    bool internalMode = false;
    // Where the ESC's settings are kept before a send, a defaults load or a
    // firmware update writes; null keeps nothing.
    SnapshotKeeper* keeper = nullptr;

    // The monitor's state, for reading. Only the monitor's own code (and tests
    // that set up a scenario) take the changeable state.
    const MonitorState& monitor() const { return monitor_; }
    MonitorState& monitorState() { return monitor_; }

    // What the flows tell the monitor.
    // A read or firmware update takes back a declined "Connect ESC?": true when
    // there was one to take back (the front end is told).
    bool TakeBackDeclinedConnection();
    // The user's answer to a confirmation, acted on at the ESC's next waiting status.
    void AnswerConnection(bool yes) { monitor_.connectAnswer = yes ? ConnectYes : ConnectNo; }
    // A card update, whatever its end, let the card go.
    void ReleaseCard() { monitor_.attached = Attached::None; }
    // The next code of the poll alternation (the firmware check polls as the monitor does).
    uint8_t NextPollCode(bool connected) { return monitor_.poll.Next(connected); }

    // Runs port discovery; a failed one leaves the port as it was.
    void DiscoverPort();
    void StartMonitor();
    void StopMonitor();
    void Trace(const std::string& line) { host.Trace(line); }

private:
    MonitorState monitor_;
};

}  // namespace komba
