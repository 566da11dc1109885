#pragma once
// What the main window's controller and its host (WindowHost, which turns the
// flows' intents into controls) ask of the real window. The controller repaints
// through Redraw (one request; the window paints from BuildPaintPlan) and shows
// or hides every control, picture and panel through ShowControl, using
// kSettingsPanelId and kTeamPanelId for the two panels.
#include <string>
#include <utility>
#include <vector>

#include "app/controller/WindowLayout.h"
#include "link/Host.h"

namespace komba {

class EscSettings;
class FirmwareChooser;
class EscTypeChooser;

class WindowSurface {
public:
    virtual ~WindowSurface() = default;

    // A message box with one OK button; a Yes/No question (true for Yes).
    virtual void Message(const std::string& text, const std::string& caption) = 0;
    virtual bool AskYesNo(const std::string& text, const std::string& caption) = 0;
    // The two chooser dialogs on their prepared choosers.
    virtual void RunFirmwareChooser(FirmwareChooser& chooser) = 0;
    virtual void RunEscTypeChooser(EscTypeChooser& chooser) = 0;
    // Diagnostic trace lines.
    virtual void Trace(const std::string& line) = 0;
    // The connection monitor's timer.
    virtual void StartTimer() = 0;
    virtual void StopTimer() = 0;
    // Draw the window again from a fresh paint plan.
    virtual void Redraw() = 0;

    virtual void ShowControl(int id, bool show) = 0;
    // The settings panel with its value rows; the controller hides the groups
    // that need an ESC when it goes.
    virtual void ShowSettingsControls(bool show) = 0;
    // Reload the buttons' pictures for the firmware profile now shown.
    virtual void ShowProfileControls(int profile) = 0;
    // Show or hide each parameter's panel row and control by its option count.
    virtual void ApplyOptionCounts(const EscSettings& settings) = 0;
    // Lay the window out again for a firmware profile (background, button looks).
    virtual void LayoutForProfile(int profile) = 0;
    // Live value texts of the settings panel.
    virtual void SetPanelTexts(const std::string& temperature, const std::string& voltage) = 0;
    // Firmware transfer progress, 0..100.
    virtual void SetProgress(int percent) = 0;
    // The window's "ESC present" flag.
    virtual void SetEscPresent(bool present) = 0;

    // Whether control `id` is currently shown.
    virtual bool ControlShown(int id) const = 0;
    // Move and size control `id` (also the two panel pseudo ids).
    virtual void PlaceControl(int id, const Rect& rect) = 0;
    // Give button `id` its normal picture and the one shown under the pointer.
    virtual void LoadButtonPictures(int id, int normal, int alternate) = 0;
    // Drop every button picture before a layout switch.
    virtual void ReleaseButtonPictures() = 0;
    // Let every button take a fresh copy of the window background under it.
    virtual void RecaptureButtonBackgrounds() = 0;
    // Put PNG `png` into picture control `pictureControl`.
    virtual void SetPicture(int pictureControl, int png) = 0;
    // Resize the window for a layout, with its background bitmap, centred on the
    // screen when `centre`; the window also tells both panels the new layout.
    virtual void SetWindowLayout(bool large, int width, int height, int backgroundBitmap,
                                 bool centre) = 0;
    virtual void PlayClick() = 0;  // the button click sound
    virtual void PlayTick() = 0;   // the dial tick sound
    // Create the drift sound's media player on its file and play it (first use).
    virtual void StartDriftSound() = 0;
    // Resume the media player created by StartDriftSound.
    virtual void ResumeDriftSound() = 0;
    // Pause it (the switch's off end).
    virtual void PauseDriftSound() = 0;
    // Keep pointer events coming to the window during a dial or bar drag.
    virtual void CapturePointer() = 0;
    virtual void ReleasePointer() = 0;
    // Let the system move the window with the pointer (a press on the background).
    virtual void StartWindowMove() = 0;
    // Fill the custom value drop-down list 1090 with `entries`, select `selected`
    // and show it.
    virtual void ShowCustomEditor(const std::vector<std::string>& entries, int selected) = 0;
    // Rewrite the settings panel's value rows from the settings record.
    virtual void RefreshPanel() = 0;
    // End the program (close button).
    virtual void CloseWindow() = 0;

    // Why the connection monitor cannot open the port, with what to do about it;
    // empty once it opens.
    virtual void ShowConnectionTrouble(const std::string& /*text*/) {}
    // A firmware update finished.
    virtual void FirmwareUpdated() {}
    // A Yes/No question with what a Yes will do shown along with it.
    virtual bool AskYesNoAbout(const std::string& text, const std::string& detail,
                               const std::string& caption) {
        return AskYesNo(text + "\n\n" + detail, caption);
    }
    // A question whose Yes gives something up for good: its box defaults to No,
    // so Enter keeps what would be lost.
    virtual bool AskBeforeLoss(const std::string& text, const std::string& detail,
                               const std::string& caption) {
        return detail.empty() ? AskYesNo(text, caption) : AskYesNoAbout(text, detail, caption);
    }
    // A firmware update moved on to its next phase.
    virtual void TransferPhaseChanged(TransferPhase /*phase*/) {}
    // A port operation the window started begins (true) or ends (false). While it
    // runs its waits let the window's events through, and the controller refuses
    // every command; the window shows that and what the operation is doing.
    virtual void BusyChanged(bool /*busy*/) {}
    // Show or hide the Cancel of a wait that may be abandoned.
    virtual void ShowCancel(bool /*shown*/) {}

    // The team page's list (1036): the column titles, one row of texts per entry,
    // and the chosen row (-1: none).
    virtual void ShowTeamEntries(const std::vector<std::string>& /*columns*/,
                                 const std::vector<std::vector<std::string>>& /*rows*/,
                                 int /*chosen*/) {}
    // The team-settings panel: what the chosen entry is, then its values as
    // label and value texts (empty: nothing chosen).
    virtual void ShowTeamValues(const std::string& /*title*/,
                                const std::vector<std::pair<std::string, std::string>>& /*rows*/) {}
    // Asks for one line of text, `text` holding the proposal; false when the user
    // cancels.
    virtual bool AskText(const std::string& /*prompt*/, const std::string& /*caption*/,
                         std::string& /*text*/) {
        return false;
    }
};

}  // namespace komba
