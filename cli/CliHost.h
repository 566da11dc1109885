#pragma once
// The command-line tool's side of the host interface: message boxes become
// lines on stderr, questions are answered by --yes, asked on a terminal, or
// answered No; what the connection monitor found is kept for the command.
#include <cstdio>
#include <string>
#include <vector>

#include "link/Clock.h"
#include "link/Host.h"

namespace komba {

class CliHost : public Host {
public:
    CliHost(bool assumeYes, bool trace, std::FILE* in = stdin, std::FILE* err = stderr);

    void Message(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    bool AskYesNoAbout(const std::string& text, const std::string& detail,
                       const std::string& caption) override;
    void StartTimer() override { timerRunning_ = true; }
    void StopTimer() override { timerRunning_ = false; }
    // What the connection monitor found, kept for the command to act on.
    void EscReady(const EscSettings&) override;
    void EscLost(const PortError&) override;
    void EscNotProgrammable() override;
    void EscNotReady() override;
    void CardAttached(ProgramCard kind) override;
    void EscBusy() override;
    void ConnectDeclined() override { found_.declined = true; }
    void DeclineWithdrawn() override { found_.declined = false; }
    void CardReleased() override { found_.card = ProgramCard::None; }
    void TransferProgress(int percent) override;
    // The progress line stays until the next line is written: a success that
    // follows completes it to 100 %, anything else leaves it where it stopped.
    void TransferEnded() override {}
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

    // Ends a progress line on the terminal where it stands.
    void EndProgress() { EndProgressLine(false); }
    // Whether the progress line is drawn (stderr is a terminal), and the clock its
    // time left is measured with; for tests, which write to a file.
    void SetTerminal(bool terminal) { terminal_ = terminal; }
    void SetClock(const Clock& clock) { clock_ = &clock; }

    // What the monitor has said about the line so far.
    struct Findings {
        bool ready = false;            // an identified ESC is ready for programming
        bool notProgrammable = false;  // identified, but not open for programming
        bool declined = false;         // "Connect ESC?" was answered No
        bool busy = false;             // the ESC waits for a firmware update
        ProgramCard card = ProgramCard::None;
    };
    const Findings& findings() const { return found_; }

    bool timerRunning() const { return timerRunning_; }
    // Every message shown, in order (the command's outcome is read from them).
    const std::vector<std::string>& messages() const { return messages_; }

private:
    bool assumeYes_;
    bool trace_;
    std::FILE* in_;
    std::FILE* err_;
    bool timerRunning_ = false;
    Findings found_;
    // The progress line: open until a line break ends it; when it began and at
    // which percentage (for the time left); how wide its last text was, so that a
    // shorter one blanks the rest.
    void EndProgressLine(bool complete);
    void DrawProgress(const std::string& text);
    bool terminal_;
    const Clock* clock_;
    bool progressShown_ = false;
    int64_t progressStartMs_ = 0;
    int progressStartPercent_ = 0;
    size_t progressWidth_ = 0;
    std::vector<std::string> messages_;
};

}  // namespace komba
