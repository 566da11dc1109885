#pragma once
// The one way the ESC flows (monitor, read, send, firmware, card, update check)
// reach the user and the window. The main window, the command-line tool and the
// recording fake of the tests each implement it; the flows never draw anything.
#include <string>

#include "app/controller/WindowControls.h"  // until the flows speak in intents

namespace komba {

class EscSettings;
class FirmwareChooser;
class EscTypeChooser;

class Host {
public:
    virtual ~Host() = default;

    // A message box with one OK button. Caption is "" , "Fail" or "OK".
    virtual void Message(const std::string& text, const std::string& caption) = 0;
    // A Yes/No question; true for Yes.
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;

    virtual void ShowControl(int id, bool show) = 0;
    // The settings view: the settings panel, its value controls and the menu
    // buttons that only make sense with an ESC (the window owns the exact set).
    virtual void ShowSettingsControls(bool show) = 0;
    // Extra controls of a firmware profile (the drift switch of profile 2).
    virtual void ShowProfileControls(int profile) = 0;
    // Show or hide each parameter's control by its option count.
    virtual void ApplyOptionCounts(const EscSettings& settings) = 0;
    // The view's "ESC present" flag, which the window paints from.
    virtual void SetEscPresent(bool present) = 0;
    // The window lays itself out for a firmware profile.
    virtual void LayoutForProfile(int profile) = 0;
    // Live value texts of the settings panel.
    virtual void SetPanelTexts(const std::string& temperature, const std::string& voltage) = 0;
    // Firmware transfer progress, 0..100.
    virtual void SetProgress(int percent) = 0;
    virtual void Redraw() = 0;

    // The monitor's timer. The flows stop it around every port operation.
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;

    // Diagnostic trace lines (the debugger output of the original design).
    virtual void Trace(const std::string& line) = 0;

    // The firmware chooser (the window's "Select Firmware" dialog) on a chooser
    // that has been opened with a list: the user selects and presses OK or Cancel.
    virtual void RunFirmwareChooser(FirmwareChooser& chooser) = 0;
    // The ESC model chooser ("Select Esc Type") on a prepared model list.
    virtual void RunEscTypeChooser(EscTypeChooser& chooser) = 0;
    // True once the user asked to abandon a long wait (a program card that does
    // not answer). Asked between exchanges.
    virtual bool CancelRequested() { return false; }
};

}  // namespace komba
