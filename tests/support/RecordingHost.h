#pragma once
// A host that records what the flows told their front end, in order, and answers
// questions from a script.
#include <algorithm>
#include <deque>
#include <string>
#include <vector>

#include "firmware/FirmwareChooser.h"
#include "firmware/flows/EscTypeChooser.h"
#include "link/EscChannel.h"
#include "link/Host.h"

namespace komba::test {

class RecordingHost : public Host {
public:
    void Message(const std::string& text, const std::string& caption) override {
        messages.push_back(caption.empty() ? text : caption + ": " + text);
        events.push_back("message " + text);
    }
    bool AskYesNo(const std::string& text, const std::string&) override {
        questions.push_back(text);
        events.push_back("ask " + text);
        bool yes = answers.empty() ? defaultAnswer : answers.front();
        if (!answers.empty()) answers.pop_front();
        return yes;
    }
    bool AskYesNoAbout(const std::string& text, const std::string& detail,
                       const std::string& caption) override {
        details.push_back(detail);
        return AskYesNo(text, caption);
    }
    void StartTimer() override { timerRunning = true; }
    void StopTimer() override { timerRunning = false; }

    // What the flows said happened, as one event each.
    void EscReady(const EscSettings&) override {
        escReady = true;
        events.push_back("esc ready");
    }
    void EscLost(const PortError& error) override {
        escReady = false;
        lostWith.push_back(error.kind);
        events.push_back("esc lost");
    }
    void EscNotProgrammable() override {
        escReady = false;
        events.push_back("esc not programmable");
    }
    void EscNotReady() override {
        escReady = false;
        events.push_back("esc not ready");
    }
    void CardAttached(ProgramCard kind) override {
        events.push_back(kind == ProgramCard::Led ? "card LED" : "card LCD");
    }
    void EscBusy() override { events.push_back("esc busy"); }
    void ConnectDeclined() override { events.push_back("connect declined"); }
    void DeclineWithdrawn() override { events.push_back("decline withdrawn"); }
    void ProfileChanged(int profile) override { layouts.push_back(profile); }
    void OptionCountsChanged(const EscSettings&) override { ++optionCountUpdates; }
    void LiveValues(const std::string& t, const std::string& v) override {
        temperature = t;
        voltage = v;
    }
    void TransferProgress(int percent) override { progress.push_back(percent); }
    void TransferEnded() override { events.push_back("transfer ended"); }
    void CardReleased() override { events.push_back("card released"); }
    void ConnectionTrouble(const PortError& error) override { troubles.push_back(error.kind); }
    void ConnectionTroubleCleared() override { troubles.push_back(PortErrorKind::None); }
    void FirmwareUpdated() override { ++firmwareUpdates; }
    void Redraw() override { ++redraws; }
    void Trace(const std::string& line) override { traces.push_back(line); }

    void RunFirmwareChooser(FirmwareChooser& chooser) override {
        chooserLists.push_back(chooser.DisplayNames());
        events.push_back("chooser");
        if (chooserCancels) {
            chooser.Cancel();
            return;
        }
        if (chooserPick >= 0) chooser.Select(chooserPick);
        std::string message;
        if (!chooser.Ok(message)) {
            messages.push_back(message);
            chooser.Cancel();
        }
    }
    void RunEscTypeChooser(EscTypeChooser& chooser) override {
        events.push_back("esc type " + std::to_string(chooser.Mode()));
        if (escTypePick >= 0) chooser.Select(escTypePick);
    }
    bool CancelRequested() override { return cancelAfter >= 0 && ++cancelChecks > cancelAfter; }
    void CancelOffered(bool offered) override { cancelOffers.push_back(offered); }

    // How often `line` was traced from trace number `from` on.
    long TracedSince(size_t from, const std::string& line) const {
        return std::count(traces.begin() + static_cast<long>(from), traces.end(), line);
    }
    bool Saw(const std::string& event) const {
        for (const auto& e : events) {
            if (e == event) return true;
        }
        return false;
    }

    std::deque<bool> answers;
    bool defaultAnswer = false;
    // The firmware chooser: the entry to pick (-1: the one selected on opening),
    // or Cancel; the model chooser's entry; when the user abandons a wait.
    int chooserPick = -1;
    bool chooserCancels = false;
    int escTypePick = -1;
    int cancelAfter = -1;
    int cancelChecks = 0;
    std::vector<bool> cancelOffers;  // each offer of the Cancel (true) and its withdrawal
    std::vector<std::vector<std::string>> chooserLists;

    std::vector<std::string> messages;
    std::vector<std::string> questions;
    std::vector<std::string> events;
    std::vector<std::string> traces;
    std::vector<int> layouts;
    std::vector<int> progress;
    std::string temperature;
    std::string voltage;
    bool escReady = false;  // since the last EscReady, nothing said it went
    std::vector<PortErrorKind> lostWith;
    // The detail of each question asked with one, in order.
    std::vector<std::string> details;
    // Each tick's word on the port: why it could not be opened, or None once it opened.
    std::vector<PortErrorKind> troubles;
    int firmwareUpdates = 0;
    bool timerRunning = false;
    int redraws = 0;
    int optionCountUpdates = 0;
};

}  // namespace komba::test
