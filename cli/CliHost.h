#pragma once
// The command-line tool's side of the host interface: message boxes become
// lines on stderr, questions are answered by --yes, asked on a terminal, or
// answered No; the window's controls have nothing to show.
#include <cstdio>
#include <string>
#include <vector>

#include "link/Host.h"

namespace komba {

class CliHost : public Host {
public:
    CliHost(bool assumeYes, bool trace, std::FILE* in = stdin, std::FILE* err = stderr);

    void Message(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void ShowControl(int, bool) override {}
    void ShowSettingsControls(bool) override {}
    void ShowProfileControls(int) override {}
    void ApplyOptionCounts(const EscSettings&) override {}
    void SetEscPresent(bool) override {}
    void LayoutForProfile(int) override {}
    void SetPanelTexts(const std::string&, const std::string&) override {}
    void SetProgress(int percent) override;
    void Redraw() override {}
    void StartTimer() override { timerRunning_ = true; }
    void StopTimer() override { timerRunning_ = false; }
    void Trace(const std::string& line) override;
    // The firmware chooser picks the entry whose file or display name is
    // `firmwareChoice`; with no choice it only records the list and cancels.
    void RunFirmwareChooser(FirmwareChooser& chooser) override;
    // The model chooser picks `modelChoice`, or keeps its first entry.
    void RunEscTypeChooser(EscTypeChooser& chooser) override;
    // Ctrl-C during a long wait.
    bool CancelRequested() override;

    std::string firmwareChoice;
    std::string modelChoice;
    // The last list the firmware chooser showed: display name and file name.
    std::vector<std::pair<std::string, std::string>> listing;
    bool choiceMissing = false;

    // Ends a progress line on the terminal.
    void EndProgress();

    bool timerRunning() const { return timerRunning_; }
    // Every message shown, in order (the command's outcome is read from them).
    const std::vector<std::string>& messages() const { return messages_; }

private:
    bool assumeYes_;
    bool trace_;
    std::FILE* in_;
    std::FILE* err_;
    bool timerRunning_ = false;
    bool progressShown_ = false;
    std::vector<std::string> messages_;
};

}  // namespace komba
