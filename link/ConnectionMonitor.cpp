#include "link/ConnectionMonitor.h"

#include <string>

#include "settings/ValueTexts.h"

namespace komba {

namespace {

void ShowCard(EscLink& link, ProgramCard kind, const char* text) {
    MonitorState& m = link.monitorState();
    if (text != nullptr) m.cardText = text;
    m.cardKind = kind;
    link.StopMonitor();
    m.failCount = 0;
    m.attached = Attached::Card;
    link.host.CardAttached(kind);
    link.host.Redraw();
}

void OnBusy(EscLink& link) {
    MonitorState& m = link.monitorState();
    ++m.busyCount;
    Exchange(link.channel, cmd::kAcknowledge, link.replies.small.data(), 2, kShortReplyMs);
    if (m.busyCount == 3) {
        m.busyCount = 0;
        link.StopMonitor();
        m.failCount = 0;
        m.attached = Attached::Esc;
        link.host.EscBusy();
        link.host.Redraw();
    }
}

// Status 214 while no view is shown: the ESC waits for the user's consent.
void OnWaiting(EscLink& link) {
    MonitorState& m = link.monitorState();
    m.busyCount = 0;
    ++m.waitCount;
    if (m.connectAnswer == ConnectYes) {
        m.connectAnswer = ConnectNotAsked;
        Exchange(link.channel, cmd::kAcknowledge, link.replies.small.data(), 2, kShortReplyMs);
        m.poll.SwitchOn();
    } else if (m.connectAnswer == ConnectNo) {
        m.connectAnswer = ConnectDeclined;
        m.attached = Attached::Esc;
        m.failCount = 0;
        link.host.ConnectDeclined();
        link.host.Redraw();
    }
    // Asked once, at the third waiting status; acted on at the next one.
    if (m.waitCount == 3) {
        link.StopMonitor();
        bool yes = link.host.AskYesNo("Connect ESC?", "");
        m.connectAnswer = yes ? ConnectYes : ConnectNo;
        link.StartMonitor();
    }
}

// A live value is shown only from a reply that counted (see ReadLiveValue);
// anything else keeps the last value shown until the next tick.
void RefreshLiveValues(EscLink& link) {
    ReplyBuffers& r = link.replies;
    EscSettings& s = link.settings;
    if (ReadLiveValue(link.channel, cmd::kTemperature, r.temperature.data()) == ReplyFault::None) {
        s.temperatureText = TemperatureMonitorText(r.temperature[1]);
    }
    if (ReadLiveValue(link.channel, cmd::kVoltage, r.voltage.data()) == ReplyFault::None) {
        s.voltageText = VoltageText(r.voltage[1]);
    }
    link.host.LiveValues(s.temperatureText, s.voltageText);
}

// Keeps why the last identification did not count; the front end draws again
// when that changes, since it may say so while no ESC is shown.
void SetIdentifyProblem(EscLink& link, const std::string& problem) {
    MonitorState& m = link.monitorState();
    if (m.identifyProblem == problem) return;
    m.identifyProblem = problem;
    link.host.Redraw();
}

void IdleBranch(EscLink& link) {
    MonitorState& m = link.monitorState();
    // An ESC that no longer answers takes the reason its identification failed
    // with it: whatever answers next is identified afresh.
    if (!link.channel.IsOpen()) {
        SetIdentifyProblem(link, "");
        link.DiscoverPort();
        return;
    }
    uint8_t code = m.poll.Next(false);
    // An ESC still open for programming from an earlier session answers with the
    // connected reply, one byte longer than the idle one; that byte must not
    // reach the confirmation that follows.
    if (!Exchange(link.channel, code, link.replies.poll.data(), 2, kShortReplyMs,
                  kConnectedPollWireLength)) {
        SetIdentifyProblem(link, "");
        link.DiscoverPort();
        return;
    }
    const uint8_t st = link.replies.poll[1];
    if (st == status::kCardLed) ShowCard(link, ProgramCard::Led, "LED");
    if (st == status::kCardLcdIdle) ShowCard(link, ProgramCard::Lcd, "LCD");

    bool confirmed = false;
    switch (st) {
        case status::kReady:
            m.attached = Attached::Esc;
            m.busyCount = 0;
            m.poll.OnReady();
            confirmed = ConfirmProgramming(link.channel);
            break;
        case status::kBusy:
            OnBusy(link);
            break;
        case status::kStopAlternating:
            m.poll.OnStopAlternating();
            break;
        case status::kWaiting:
            OnWaiting(link);
            break;
        default:
            break;
    }
    if (confirmed && IdentifyEsc(link)) m.identified = 1;
}

// Why the settings view comes down: the ESC went away, or it is identified but
// will not be opened for programming (profile 9).
enum class TakeDown { Lost, NotProgrammable };

void TakeDownView(EscLink& link, int previousProfile, TakeDown why) {
    MonitorState& m = link.monitorState();
    EscSettings& s = link.settings;
    Host& host = link.host;
    const bool lost = why == TakeDown::Lost;
    m.viewState = ViewState::Hidden;
    // An ESC that is still there keeps its name and version on show.
    if (lost) {
        s.versionText.clear();
        s.firmwareName.clear();
    }
    s.versionMarker = 0;
    m.previousProfile = previousProfile;
    s.profile = kProfileNone;
    m.identified = 0;
    m.escPresent = false;
    host.OptionCountsChanged(s);
    if (lost) {
        host.EscLost(link.channel.LastError());
    } else {
        host.EscNotProgrammable();
    }
    host.Redraw();
}

// Returns false when nothing else may happen in this tick.
bool IdentifiedBranch(EscLink& link) {
    MonitorState& m = link.monitorState();
    EscSettings& s = link.settings;
    Host& host = link.host;
    if (!link.channel.IsOpen()) {
        m.poll.SwitchOn();
        if (++m.failCount > kMaxFailedOpens) {
            m.failCount = 0;
            if (m.viewState != ViewState::Hidden) LoseEsc(link, 0);
        }
        link.DiscoverPort();
        return true;
    }
    uint8_t code = m.poll.Next(true);
    if (!Exchange(link.channel, code, link.replies.poll.data(), 3, kShortReplyMs)) {
        m.poll.SwitchOn();
        if (++m.failCount > kMaxMissedPolls) {
            m.failCount = 0;
            if (m.viewState != ViewState::Hidden) LoseEsc(link, s.profile);
        }
        return true;
    }
    const uint8_t st = link.replies.poll[1];
    const bool connectedMark = link.replies.poll[2] == status::kConnectedMark;

    if (st == status::kCardLed) ShowCard(link, ProgramCard::Led, nullptr);
    if (st == status::kCardLcdConnected) ShowCard(link, ProgramCard::Lcd, nullptr);
    if (st == status::kBusy) OnBusy(link);

    if (st == status::kWaiting && connectedMark) {
        link.channel.Purge();
        if (m.viewState != ViewState::Hidden) {
            Exchange(link.channel, cmd::kAcknowledge, link.replies.small.data(), 2, kShortReplyMs);
        } else {
            OnWaiting(link);
        }
    }

    if (st == status::kReady && connectedMark) {
        m.poll.OnReady();
        m.failCount = 0;
        if (s.profile == kProfileNotProgrammable) {
            // Identified but not opened for programming: no settings view.
            m.poll.SwitchOn();
            if (m.viewState != ViewState::Hidden) {
                TakeDownView(link, kProfileNotProgrammable, TakeDown::NotProgrammable);
            } else {
                // Said at every such tick: a front end that never showed the view
                // still learns what it found.
                host.EscNotProgrammable();
            }
            return false;
        }
        ShowReadyView(link);
        return true;
    }

    // Anything but the ready status: the ESC is there but not ready.
    m.poll.SwitchOn();
    // Set before the front end is told, so that what it draws knows it.
    const bool wasReady = !m.escNotReady;
    m.escNotReady = true;
    if (wasReady) {
        host.EscNotReady();
        host.Redraw();
    }
    return true;
}

}  // namespace

void ShowReadyView(EscLink& link) {
    MonitorState& m = link.monitorState();
    Host& host = link.host;
    const bool wasNotReady = m.escNotReady;
    if (m.escNotReady) {
        m.escNotReady = false;
        host.Redraw();
    }
    if (m.viewState == ViewState::Hidden) {
        m.viewState = ViewState::Shown;
        m.escPresent = true;
        host.EscReady(link.settings);
        host.Redraw();
    } else if (wasNotReady) {
        // Ready again with its view still up.
        host.EscReady(link.settings);
    }
    RefreshLiveValues(link);
}

void ShowReadyAfterFlash(EscLink& link) {
    MonitorState& m = link.monitorState();
    m.poll.OnReady();
    m.waitCount = 0;
    ShowReadyView(link);
}

bool ConfirmReady(EscLink& link) {
    MonitorState& m = link.monitorState();
    if (!m.escNotReady) return true;
    uint8_t* poll = link.replies.poll.data();
    if (!Exchange(link.channel, m.poll.Next(true), poll, 3, kShortReplyMs)) return false;
    if (poll[1] != status::kReady || poll[2] != status::kConnectedMark) return false;
    m.poll.OnReady();
    m.escNotReady = false;
    return true;
}

bool IdentifyEsc(EscLink& link) {
    ReplyProblems problems = FetchRecord(link, RecordRead::Identification);
    SetIdentifyProblem(link, problems.Text());
    if (!problems.empty()) {
        link.Trace("\nidentification: " + link.monitorState().identifyProblem);
        return false;
    }
    DecodeRecord(link);
    return true;
}

void LoseEsc(EscLink& link, int previousProfile) {
    TakeDownView(link, previousProfile, TakeDown::Lost);
}

void OnMonitorTick(EscLink& link) {
    MonitorState& m = link.monitorState();
    link.channel.OpenMonitor(link.port);
    // The front end learns at every tick why the port stays shut, or that it opened.
    if (link.channel.IsOpen()) {
        link.host.ConnectionTroubleCleared();
    } else {
        link.host.ConnectionTrouble(link.channel.LastError());
    }
    link.replies.Clear();
    bool goOn = true;
    if (m.identified == 0) IdleBranch(link);
    if (m.identified > 0) goOn = IdentifiedBranch(link);
    link.channel.Close();
    if (goOn && m.identified > 0 && link.settings.profile != m.previousProfile) {
        link.host.ProfileChanged(link.settings.profile);
        m.previousProfile = link.settings.profile;
    }
}

}  // namespace komba
