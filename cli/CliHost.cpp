#include "cli/CliHost.h"

#include <unistd.h>

#include <cctype>

#include "firmware/FirmwareChooser.h"
#include "firmware/flows/EscTypeChooser.h"
#include "link/StopRequest.h"

namespace komba {

namespace {

// "about 12 s left", "about 3 min 05 s left"; empty when not yet known.
std::string TimeLeft(int64_t elapsedMs, int fromPercent, int percent) {
    // Too early to tell: the first percent and the first second say little.
    if (percent <= fromPercent || percent >= 100 || elapsedMs < 1000) return "";
    const int64_t leftMs = elapsedMs * (100 - percent) / (percent - fromPercent);
    const int64_t seconds = (leftMs + 999) / 1000;
    char text[48];
    if (seconds < 60) {
        std::snprintf(text, sizeof text, "about %d s left", static_cast<int>(seconds));
    } else {
        std::snprintf(text, sizeof text, "about %d min %02d s left",
                      static_cast<int>(seconds / 60), static_cast<int>(seconds % 60));
    }
    return text;
}

}  // namespace

CliHost::CliHost(bool assumeYes, bool trace, std::FILE* in, std::FILE* err)
    : assumeYes_(assumeYes),
      trace_(trace),
      in_(in),
      err_(err),
      terminal_(err != nullptr && isatty(fileno(err))),
      clock_(&DefaultClock()) {}

void CliHost::Message(const std::string& text, const std::string& caption) {
    // The message gets its own line; a success ("OK") after a transfer means
    // every record went out, so the line shows it complete.
    EndProgressLine(caption == "OK");
    messages_.push_back(text);
    if (caption.empty()) {
        std::fprintf(err_, "%s\n", text.c_str());
    } else {
        std::fprintf(err_, "%s: %s\n", caption.c_str(), text.c_str());
    }
    std::fflush(err_);
}

bool CliHost::AskYesNoAbout(const std::string& text, const std::string& detail,
                            const std::string& caption) {
    EndProgressLine(false);
    // What a Yes does goes on its own line, before the question.
    std::fprintf(err_, "%s\n", detail.c_str());
    return AskYesNo(text, caption);
}

bool CliHost::AskYesNo(const std::string& text, const std::string& caption) {
    EndProgressLine(false);
    const std::string prefix = caption.empty() ? "" : caption + ": ";
    if (assumeYes_) {
        std::fprintf(err_, "%s%s yes (--yes)\n", prefix.c_str(), text.c_str());
        return true;
    }
    if (in_ == nullptr || !isatty(fileno(in_))) {
        std::fprintf(err_, "%s%s no (not a terminal; --yes answers yes)\n", prefix.c_str(),
                     text.c_str());
        return false;
    }
    std::fprintf(err_, "%s%s [y/N] ", prefix.c_str(), text.c_str());
    std::fflush(err_);
    char line[64] = {0};
    if (std::fgets(line, sizeof line, in_) == nullptr) return false;
    const char* p = line;
    while (*p == ' ' || *p == '\t') ++p;
    return std::tolower(static_cast<unsigned char>(*p)) == 'y';
}

void CliHost::Trace(const std::string& line) {
    if (!trace_) return;
    EndProgressLine(false);
    // Trace lines carry the line breaks of the debugger output; here each line of
    // text gets its own prefix and blank ones are dropped.
    size_t start = 0;
    while (start < line.size()) {
        size_t end = line.find_first_of("\r\n", start);
        if (end == std::string::npos) end = line.size();
        const std::string part = line.substr(start, end - start);
        const size_t b = part.find_first_not_of(' ');
        if (b != std::string::npos) {
            const size_t e = part.find_last_not_of(' ');
            std::fprintf(err_, "trace: %s\n", part.substr(b, e - b + 1).c_str());
        }
        start = end + 1;
    }
}

void CliHost::TransferProgress(int percent) {
    // A progress line only where someone watches it.
    if (!terminal_) return;
    const int64_t now = clock_->NowMs();
    if (!progressShown_) {
        progressStartMs_ = now;
        progressStartPercent_ = percent;
        progressWidth_ = 0;
    }
    char text[32];
    std::snprintf(text, sizeof text, "progress %3d%%", percent);
    std::string line = text;
    const std::string left = TimeLeft(now - progressStartMs_, progressStartPercent_, percent);
    if (!left.empty()) line += "  " + left;
    DrawProgress(line);
}

void CliHost::DrawProgress(const std::string& text) {
    // The carriage return starts over on the same line; spaces cover what a
    // longer text before left behind.
    std::string line = text;
    if (line.size() < progressWidth_) line.append(progressWidth_ - line.size(), ' ');
    progressWidth_ = text.size();
    std::fprintf(err_, "\r%s", line.c_str());
    std::fflush(err_);
    progressShown_ = true;
}

void CliHost::EscReady(const EscSettings&) {
    found_.ready = true;
    found_.notProgrammable = false;
}

void CliHost::EscLost(const PortError&) { found_.ready = false; }

void CliHost::EscNotProgrammable() {
    found_.ready = false;
    found_.notProgrammable = true;
}

void CliHost::EscNotReady() { found_.ready = false; }

void CliHost::CardAttached(ProgramCard kind) { found_.card = kind; }

void CliHost::EscBusy() { found_.busy = true; }

void CliHost::EndProgressLine(bool complete) {
    if (!progressShown_) return;
    if (complete) DrawProgress("progress 100%");
    std::fputc('\n', err_);
    std::fflush(err_);
    progressShown_ = false;
}

void CliHost::RunFirmwareChooser(FirmwareChooser& chooser) {
    listing.clear();
    const auto& names = chooser.DisplayNames();
    const auto& files = chooser.FileNames();
    int found = -1;
    for (size_t i = 0; i < names.size(); ++i) {
        const std::string file = i < files.size() ? files[i] : std::string();
        listing.emplace_back(names[i], file);
        if (found < 0 && !firmwareChoice.empty() &&
            (names[i] == firmwareChoice || file == firmwareChoice)) {
            found = static_cast<int>(i);
        }
    }
    choiceMissing = !firmwareChoice.empty() && found < 0;
    if (found < 0) {
        chooser.Cancel();
        return;
    }
    chooser.Select(found);
    std::string message;
    if (!chooser.Ok(message)) {
        Message(message, "");
        chooser.Cancel();
    }
}

void CliHost::RunEscTypeChooser(EscTypeChooser& chooser) {
    EndProgressLine(false);
    const auto& models = chooser.Models();
    for (size_t i = 0; i < models.size(); ++i) {
        if (models[i] == modelChoice) chooser.Select(static_cast<int>(i));
    }
    std::fprintf(err_, "ESC model: %s\n", chooser.ChosenModel().c_str());
}

// The handlers komba installs at its start set the stop request; the card's
// waits end on it like on the window's Cancel.
bool CliHost::CancelRequested() { return StopRequested(); }

}  // namespace komba
