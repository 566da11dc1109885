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
    void SetProgress(int) override {}
    void Redraw() override {}
    void StartTimer() override { timerRunning_ = true; }
    void StopTimer() override { timerRunning_ = false; }
    void Trace(const std::string& line) override;

    bool timerRunning() const { return timerRunning_; }
    // Every message shown, in order (the command's outcome is read from them).
    const std::vector<std::string>& messages() const { return messages_; }

private:
    bool assumeYes_;
    bool trace_;
    std::FILE* in_;
    std::FILE* err_;
    bool timerRunning_ = false;
    std::vector<std::string> messages_;
};

}  // namespace komba
