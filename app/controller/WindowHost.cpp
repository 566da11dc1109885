#include "app/controller/WindowHost.h"

#include "app/controller/WindowControls.h"
#include "link/EscChannel.h"
#include "settings/EscSettings.h"
#include "settings/ValueTexts.h"

#include <cmath>
#include <cstdlib>

namespace komba {

void WindowHost::Message(const std::string& text, const std::string& caption) {
    surface_.Message(text, caption);
}

bool WindowHost::AskYesNo(const std::string& text, const std::string& caption) {
    return surface_.AskYesNo(text, caption);
}

void WindowHost::RunFirmwareChooser(FirmwareChooser& chooser) {
    surface_.RunFirmwareChooser(chooser);
}

void WindowHost::RunEscTypeChooser(EscTypeChooser& chooser) {
    surface_.RunEscTypeChooser(chooser);
}

void WindowHost::Trace(const std::string& line) { surface_.Trace(line); }

void WindowHost::StartTimer() { surface_.StartTimer(); }

void WindowHost::StopTimer() { surface_.StopTimer(); }

void WindowHost::SetEscShown(bool shown) {
    escShown_ = shown;
    surface_.SetEscPresent(shown);
}

void WindowHost::EscReady(const EscSettings& settings) {
    // An ESC ready again while its view is up changes nothing on the window.
    if (escShown_) return;
    SetEscShown(true);
    surface_.ShowSettingsControls(true);
    surface_.ShowControl(kCloseButton, true);
    for (int id : kEscMenuButtons) surface_.ShowControl(id, true);
    surface_.ShowProfileControls(settings.profile);
    surface_.ApplyOptionCounts(settings);
}

void WindowHost::EscLost(const PortError&) {
    // The port's own message, where there is one, comes with the next command.
    surface_.ShowSettingsControls(false);
    surface_.ShowControl(kOnlineUpdateButton, false);
    SetEscShown(false);
}

void WindowHost::EscNotProgrammable() {
    // Said at every tick that finds such an ESC; only a view that is up goes.
    if (!escShown_) return;
    surface_.ShowControl(kOnlineUpdateButton, false);
    surface_.ShowSettingsControls(false);
    SetEscShown(false);
    surface_.ShowControl(kProgressBar, false);
}

void WindowHost::EscNotReady() { surface_.ShowControl(kProgressBar, false); }

void WindowHost::OfferFirmwareUpdateOnly() {
    surface_.ShowSettingsControls(false);
    surface_.ShowControl(kFirmwareButton, true);
}

void WindowHost::CardAttached(ProgramCard) { OfferFirmwareUpdateOnly(); }

void WindowHost::EscBusy() { OfferFirmwareUpdateOnly(); }

void WindowHost::ConnectDeclined() {
    surface_.ShowSettingsControls(false);
    surface_.ShowControl(kReadButton, true);
    surface_.ShowControl(kFirmwareButton, true);
}

void WindowHost::DeclineWithdrawn() { surface_.ShowControl(kReadButton, false); }

void WindowHost::ProfileChanged(int profile) { surface_.LayoutForProfile(profile); }

void WindowHost::OptionCountsChanged(const EscSettings& settings) {
    surface_.ApplyOptionCounts(settings);
}

namespace {

// Every flow measures the temperature in whole degrees Celsius but words it its own
// way (a read gives Celsius alone, a firmware download two lines): the panel shows
// it in the one format the connection gives it, whichever flow measured it last.
std::string PanelTemperature(const std::string& text) {
    const char* begin = text.c_str();
    char* end = nullptr;
    const double celsius = std::strtod(begin, &end);
    if (end == begin || !(celsius >= 0 && celsius <= 255)) return text;
    return TemperatureMonitorText(static_cast<uint8_t>(std::lround(celsius)));
}

}  // namespace

void WindowHost::LiveValues(const std::string& temperature, const std::string& voltage) {
    surface_.SetPanelTexts(PanelTemperature(temperature), voltage);
}

void WindowHost::TransferProgress(int percent) { surface_.SetProgress(percent); }

void WindowHost::TransferPhaseChanged(TransferPhase phase) { surface_.TransferPhaseChanged(phase); }

void WindowHost::TransferEnded() { surface_.ShowControl(kProgressBar, false); }

void WindowHost::SettingsChanged(const EscSettings&) {
    // The rows first, then the rest of the window (the item on the dial) from them.
    surface_.RefreshPanel();
    surface_.Redraw();
}

void WindowHost::CardReleased() {
    // Until the monitor finds the card (or anything else) again, the update
    // button would have nothing to update.
    surface_.ShowSettingsControls(false);
    surface_.ShowControl(kFirmwareButton, false);
}

void WindowHost::Redraw() { surface_.Redraw(); }

void WindowHost::ConnectionTrouble(const PortError& error) {
    // The same advice the command line gives.
    surface_.ShowConnectionTrouble(DescribePortError(error));
}

void WindowHost::ConnectionTroubleCleared() { surface_.ShowConnectionTrouble(""); }

void WindowHost::FirmwareUpdated() { surface_.FirmwareUpdated(); }

bool WindowHost::AskYesNoAbout(const std::string& text, const std::string& detail,
                               const std::string& caption) {
    return surface_.AskYesNoAbout(text, detail, caption);
}

bool WindowHost::AskBeforeLoss(const std::string& text, const std::string& detail,
                               const std::string& caption) {
    return surface_.AskBeforeLoss(text, detail, caption);
}

void WindowHost::CancelOffered(bool offered) {
    // A request belongs to the wait it was made for: neither an earlier one nor
    // one left over from the wait may end what comes next.
    cancelOffered_ = offered;
    cancelRequested_ = false;
    surface_.ShowCancel(offered);
}

void WindowHost::RequestCancel() {
    if (cancelOffered_) cancelRequested_ = true;
}

}  // namespace komba
