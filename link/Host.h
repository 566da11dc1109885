#pragma once
// The one way the ESC flows (monitor, read, send, firmware, card, update check)
// reach their front end. They say what happened and what they need; each front
// end (the main window, the command-line tool, the recording fake of the tests)
// decides what that means for it. No flow names a control of the window.
#include <string>

#include "link/ProgramCard.h"

namespace komba {

class EscSettings;
class FirmwareChooser;
class EscTypeChooser;
struct PortError;

// Where a firmware update stands after its first record: the image is being
// sent, the new firmware is being checked, or the ESC is being set up (its
// identity and factory settings written).
enum class TransferPhase { Sending, Checking, SettingUp };

class Host {
public:
    class CancelOffer;

    virtual ~Host() = default;

    // ---- What the flows need from the user --------------------------------------
    // A message box with one OK button. Caption is "" , "Fail" or "OK".
    virtual void Message(const std::string& text, const std::string& caption) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // A Yes/No question with what a Yes will do (`detail`), shown along with the
    // question, whose own text stays as it is. A front end with no place of its own
    // for the detail asks it as part of the question.
    virtual bool AskYesNoAbout(const std::string& text, const std::string& detail,
                               const std::string& caption) {
        return AskYesNo(text + "\n\n" + detail, caption);
    }
    // A question whose Yes gives something up for good (values not sent, the
    // firmware and settings on the ESC, the contents of a card): a front end that
    // has a default answer makes it No. `detail` may be empty.
    virtual bool AskBeforeLoss(const std::string& text, const std::string& detail,
                               const std::string& caption) {
        return detail.empty() ? AskYesNo(text, caption) : AskYesNoAbout(text, detail, caption);
    }
    // The firmware chooser (the window's "Select Firmware" dialog) on a chooser
    // that has been opened with a list: the user selects and presses OK or Cancel.
    virtual void RunFirmwareChooser(FirmwareChooser& chooser) = 0;
    // The ESC model chooser ("Select Esc Type") on a prepared model list.
    virtual void RunEscTypeChooser(EscTypeChooser& chooser) = 0;
    // True once the user asked to abandon a long wait (a program card that does
    // not answer). Asked between exchanges.
    virtual bool CancelRequested() { return false; }
    // From `offered` true on, abandoning the running operation is safe (nothing
    // written yet: the wait for a program card, the loader's identification), so
    // a front end may offer its Cancel; false takes the offer back (the transfer
    // proper begins, or the wait is over) along with a request not acted on.
    virtual void CancelOffered(bool /*offered*/) {}
    // Diagnostic trace lines (the debugger output of the original design).
    virtual void Trace(const std::string& line) = 0;

    // ---- The connection monitor's timer -----------------------------------------
    // The front end runs the monitor's tick while the timer runs; the flows stop
    // it around every port operation.
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;

    // ---- What the connection monitor found --------------------------------------
    // A front end without a view (the command line) takes only the outcomes it
    // reports; the others have nothing to show there and are left as they are.

    // An identified ESC is ready for programming: its settings can be shown.
    virtual void EscReady(const EscSettings&) {}
    // The ESC that was shown went away; `error` is the port's last error (kind
    // None when the port stayed open but the ESC stopped answering).
    virtual void EscLost(const PortError&) {}
    // The ESC is identified but will not be opened for programming: only the
    // firmware update applies to it.
    virtual void EscNotProgrammable() {}
    // The ESC answers but is not ready for programming (it was, or is about to be).
    virtual void EscNotReady() {}
    // A program card is attached instead of an ESC; its update is offered.
    virtual void CardAttached(ProgramCard) {}
    // The ESC answers busy: it waits for a firmware update, which is offered.
    virtual void EscBusy() {}
    // The user answered No to "Connect ESC?": reading and the firmware update are
    // offered; the next read or update takes the answer back.
    virtual void ConnectDeclined() {}
    // A read or update took the declined connection back: reading is no longer offered.
    virtual void DeclineWithdrawn() {}
    // The identified ESC's firmware profile differs from the one laid out for.
    virtual void ProfileChanged(int /*profile*/) {}
    // The option counts of the settings record changed (identification, a read,
    // the ESC gone): which settings exist for this ESC.
    virtual void OptionCountsChanged(const EscSettings&) {}
    // The settings record now holds what the ESC holds (a read or a send went
    // through): a view shows the values before the message that reports them.
    virtual void SettingsChanged(const EscSettings&) {}
    // Live temperature and voltage texts.
    virtual void LiveValues(const std::string& /*temperature*/, const std::string& /*voltage*/) {}
    // Said at every tick whose port could not be opened: `error` says why (no
    // adapter found, the port missing, refused or held by another program).
    virtual void ConnectionTrouble(const PortError& /*error*/) {}
    // Said at every tick whose port opened: whatever kept it shut is over.
    virtual void ConnectionTroubleCleared() {}

    // ---- Long operations ---------------------------------------------------------
    // Transfer progress of a firmware or card update, 0..100.
    virtual void TransferProgress(int /*percent*/) {}
    // A firmware update moved on to its next phase; the first, Sending, starts
    // with the first progress report.
    virtual void TransferPhaseChanged(TransferPhase) {}
    // The transfer is over; its progress is no longer shown.
    virtual void TransferEnded() {}
    // A firmware update finished: the image was written and checked and the ESC
    // set up again.
    virtual void FirmwareUpdated() {}
    // A card update, whatever its end, let the card go: nothing is attached
    // (and there is nothing to update) until the monitor finds something again.
    virtual void CardReleased() {}
    // What the front end shows may have changed: a window draws itself again.
    virtual void Redraw() {}
};

// Offers the front end's Cancel for the length of a scope (or until Withdraw).
class Host::CancelOffer {
public:
    explicit CancelOffer(Host& host) : host_(host) { host_.CancelOffered(true); }
    ~CancelOffer() { Withdraw(); }
    CancelOffer(const CancelOffer&) = delete;
    CancelOffer& operator=(const CancelOffer&) = delete;
    void Withdraw() {
        if (!offered_) return;
        offered_ = false;
        host_.CancelOffered(false);
    }

private:
    Host& host_;
    bool offered_ = true;
};

}  // namespace komba
