#pragma once
// The window's side of the flows' host: each intent (an ESC ready or lost, a card
// attached, progress...) becomes the controls the window shows or hides for it.
// The dialogues, the timer and repaints go straight to the window.
#include "app/controller/WindowSurface.h"
#include "link/Host.h"

namespace komba {

class WindowHost : public Host {
public:
    explicit WindowHost(WindowSurface& surface) : surface_(surface) {}

    void Message(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void RunFirmwareChooser(FirmwareChooser& chooser) override;
    void RunEscTypeChooser(EscTypeChooser& chooser) override;
    void Trace(const std::string& line) override;
    void StartTimer() override;
    void StopTimer() override;

    void EscReady(const EscSettings& settings) override;
    void EscLost(const PortError& error) override;
    void EscNotProgrammable() override;
    void EscNotReady() override;
    void CardAttached(ProgramCard kind) override;
    void EscBusy() override;
    void ConnectDeclined() override;
    void DeclineWithdrawn() override;
    void ProfileChanged(int profile) override;
    void OptionCountsChanged(const EscSettings& settings) override;
    void LiveValues(const std::string& temperature, const std::string& voltage) override;
    void TransferProgress(int percent) override;
    void TransferPhaseChanged(TransferPhase phase) override;
    void TransferEnded() override;
    void SettingsChanged(const EscSettings& settings) override;
    void CardReleased() override;
    void Redraw() override;
    void ConnectionTrouble(const PortError& error) override;
    void ConnectionTroubleCleared() override;
    void FirmwareUpdated() override;
    bool AskYesNoAbout(const std::string& text, const std::string& detail,
                       const std::string& caption) override;
    bool AskBeforeLoss(const std::string& text, const std::string& detail,
                       const std::string& caption) override;
    bool CancelRequested() override { return cancelRequested_; }
    void CancelOffered(bool offered) override;

    // Whether the settings view of an ESC is up.
    bool escShown() const { return escShown_; }
    // The user's Cancel: it counts only while a flow offers it.
    void RequestCancel();
    bool cancelOffered() const { return cancelOffered_; }

private:
    // The menu buttons that only make sense with an ESC go, the firmware update stays.
    void OfferFirmwareUpdateOnly();
    void SetEscShown(bool shown);

    WindowSurface& surface_;
    bool escShown_ = false;
    bool cancelOffered_ = false;
    bool cancelRequested_ = false;
};

}  // namespace komba
