/*
 * Serves the firmware commands. Inspect reads and parses an image file without any device.
 * RunFirmwareCommand drives the chooser and update flows over a FirmwareContext built from the
 * link, a FirmwareChooser and an EscTypeChooser. Those flows report only through the CliHost, so
 * the outcome is read back afterwards from its fields and, through Shown, from the exact message
 * texts it was given. SayWhereStopped turns the context's stop state into the message a user needs
 * after an interrupted update.
 */
#include "cli/FirmwareCommands.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "cli/Commands.h"
#include "firmware/FirmwareChooser.h"
#include "firmware/FirmwareImage.h"
#include "firmware/flows/CardUpdate.h"
#include "firmware/flows/FirmwareContext.h"
#include "firmware/flows/FirmwareUpdate.h"
#include "firmware/flows/WhereLooked.h"

namespace komba {

namespace {

// The comparison is exact and whole-message: a message that only contains the text does not count.
bool Shown(const CliHost& host, const std::string& text) {
    for (const std::string& m : host.messages()) {
        if (m == text) return true;
    }
    return false;
}

// Entries are numbered from 1, as the interactive pick expects; the chooser's initial entry, which
// is 0-based, carries a "*".
void PrintListing(const CliHost& host, int initial, std::FILE* out) {
    for (size_t i = 0; i < host.listing.size(); ++i) {
        std::fprintf(out, "%c %2zu  %-40s %s\n", static_cast<int>(i) == initial ? '*' : ' ',
                     i + 1, host.listing[i].first.c_str(), host.listing[i].second.c_str());
    }
}

// What a racer needs to know after Ctrl-C (or a terminate signal) ended an
// update: the state the ESC or card is in, and what brings it back.
void SayWhereStopped(const FirmwareContext& c, const std::string& target, std::FILE* err) {
    switch (c.stop) {
        case UpdateStop::None:
            return;
        case UpdateStop::BeforeSending:
            std::fprintf(err, "Stopped before the flash began: nothing was sent, the ESC is "
                              "unchanged.\n");
            return;
        case UpdateStop::InLoader:
            std::fprintf(err,
                         "Stopped during the flash: the ESC waits in its loader with an "
                         "incomplete firmware and will not drive until it is flashed. Run the "
                         "flash again: komba flash \"%s\"\n",
                         target.c_str());
            return;
        case UpdateStop::Verifying:
            std::fprintf(err,
                         "Stopped after the firmware was sent, before it was checked and the "
                         "ESC's settings were reset to their defaults. Run the flash again: "
                         "komba flash \"%s\"\n",
                         target.c_str());
            return;
        case UpdateStop::CardNothingWritten:
            std::fprintf(err, "Stopped before the card download began: nothing was written to "
                              "the card.\n");
            return;
        case UpdateStop::CardPartial:
            std::fprintf(err,
                         "Stopped at a page store during the card download: the program card "
                         "holds a partial file, the first %zu of %zu bytes (%d page%s). "
                         "Download it again: komba card \"%s\"\n",
                         c.cardStop.storedBytes, c.cardStop.fileBytes, c.cardStop.storedPages,
                         c.cardStop.storedPages == 1 ? "" : "s", target.c_str());
            return;
    }
}

}  // namespace

int Inspect(const std::string& file, std::FILE* out, std::FILE* err) {
    // stat comes first so that a missing or unreadable path is reported with the system's reason
    // and is a usage error (2), not an invalid image (1).
    struct stat st {};
    if (::stat(file.c_str(), &st) != 0) {
        std::fprintf(err, "Cannot read %s: %s.\n", file.c_str(), std::strerror(errno));
        return kExitUsage;
    }
    if (!S_ISREG(st.st_mode)) {
        std::fprintf(err, "Cannot read %s: not a regular file (an image is a .spg file).\n",
                     file.c_str());
        return kExitUsage;
    }
    std::string text;
    // The size is checked before reading, so an oversized file is refused without being loaded; it
    // counts as an invalid image and is printed on out.
    if (static_cast<size_t>(st.st_size) > kImageTextLimit) {
        std::fprintf(out, "%s: not a valid image: %lld characters, more than an image holds "
                          "(%zu)\n", file.c_str(), static_cast<long long>(st.st_size),
                     kImageTextLimit);
        return kExitFailed;
    }
    // errno is cleared so that a false return with errno still 0 means no system call failed,
    // which is reported as the file having changed during the read.
    errno = 0;
    if (!ReadTextFile(file, kImageTextLimit, text)) {
        const int why = errno;
        std::fprintf(err, "Cannot read %s: %s.\n", file.c_str(),
                     why != 0 ? std::strerror(why) : "it changed while it was read");
        return kExitUsage;
    }
    FirmwareImage image;
    const ImageParseResult r = ParseImageText(text, image);
    // FileProblem adds a marker to the message; every other failing status prints only the reason.
    if (r.status != ImageStatus::Ok) {
        std::fprintf(out, "%s: not a valid image%s: %s\n", file.c_str(),
                     r.status == ImageStatus::FileProblem ? " (Firmware File Problem)" : "",
                     r.reason.c_str());
        return kExitFailed;
    }
    // %.2s prints the first two characters of the file's text as the type byte.
    std::fprintf(out,
                 "file:               %s\n"
                 "type byte:          %.2s\n"
                 "body:               %zu bytes\n"
                 "blocks (N):         %d\n"
                 "last short data (m): %d\n"
                 "trailer:            %s\n"
                 "expected checksum:  %02x %02x\n",
                 file.c_str(), text.c_str(), image.bytes.size(), image.blockCount,
                 image.lastLength, image.trailer.c_str(), image.expectedChecksum[0],
                 image.expectedChecksum[1]);
    return kExitOk;
}

int RunFirmwareCommand(const CliOptions& o, EscLink& link, CliHost& host,
                       const std::string& assetFolder, const std::string& shippedFolder,
                       bool cardAttached, bool declined, std::FILE* out, std::FILE* err) {
    // The chooser gets the link's internal mode and product id before any flow uses it; the host
    // gets --model so it can answer the model chooser.
    FirmwareChooser chooser;
    EscTypeChooser escType;
    FirmwareContext c(link, chooser, escType, assetFolder);
    c.shippedFolder = shippedFolder;
    chooser.SetInternalMode(link.internalMode, link.settings.productId);
    host.modelChoice = o.model;

    // The device checks come before the declined check, so a card/ESC mismatch is a usage error
    // (2) even when the connection was declined.
    if (o.command == "card" && !cardAttached) {
        std::fprintf(err, "No program card is attached: `card` needs one.\n");
        return kExitUsage;
    }
    if (o.command == "flash" && cardAttached) {
        std::fprintf(err, "A program card is attached, not an ESC: use `komba card NAME`.\n");
        return kExitUsage;
    }
    if (declined) {
        std::fprintf(err, "The ESC was not connected (\"Connect ESC?\" was answered No).\n");
        return kExitFailed;
    }

    if (o.command == "firmware") {
        // With a program card attached, the card's own files, as its update offers them.
        if (cardAttached) {
            PrepareCardChooser(c);
        } else {
            PrepareFirmwareChooser(c);
        }
        std::string message;
        // If the chooser cannot open, ChooserClosedText explains why from the chooser, the link
        // and the message, and nothing is listed.
        if (!chooser.Open(message)) {
            std::fprintf(err, "%s\n",
                         ChooserClosedText(chooser, link, cardAttached, message).c_str());
            return kExitFailed;
        }
        // firmwareChoice is cleared for the listing run; for flash and card it is set to the
        // target further down instead.
        host.firmwareChoice.clear();
        host.RunFirmwareChooser(chooser);
        PrintListing(host, chooser.InitialIndex(), out);
        // With --list, or when stdin is not a terminal, the listing alone is the result and the
        // command succeeds.
        if (o.list || !isatty(fileno(stdin))) return kExitOk;
        // Run the chooser: the user picks an entry, the chosen file is printed.
        std::fprintf(err, "Choose 1-%zu (Enter: the one marked *, q: cancel): ",
                     host.listing.size());
        std::fflush(err);
        char line[32] = {0};
        // Enter alone takes the "*" entry, so initial index 2 gives pick 3. Text atoi cannot read
        // gives 0 and fails with 1, as does a number beyond the listing; only the first 31 bytes
        // of a longer line are read.
        if (std::fgets(line, sizeof line, stdin) == nullptr || line[0] == 'q') return kExitFailed;
        const int pick = line[0] == '\n' ? chooser.InitialIndex() + 1 : std::atoi(line);
        if (pick < 1 || static_cast<size_t>(pick) > host.listing.size()) return kExitFailed;
        // Prints the second field of the entry, the one the listing shows last.
        std::fprintf(out, "%s\n", host.listing[static_cast<size_t>(pick) - 1].second.c_str());
        return kExitOk;
    }

    // The target is the choice the host hands the update flow; EndProgress closes the progress
    // output before any message below is printed.
    host.firmwareChoice = o.target;
    UpdateFirmware(c);
    host.EndProgress();
    // A stop is reported first and wins over every other outcome.
    if (c.stop != UpdateStop::None) {
        SayWhereStopped(c, o.target, err);
        return kExitFailed;
    }
    if (host.choiceMissing) {
        std::fprintf(err, "'%s' is not offered for this %s: `komba firmware --list` shows what "
                          "is.\n", o.target.c_str(), cardAttached ? "card" : "ESC");
        return kExitFailed;
    }
    // The two flows word success with different capitals, and Shown needs the exact text.
    const char* success = cardAttached ? "Download success" : "Download Success";
    if (Shown(host, success)) return kExitOk;
    // Only the ESC flow gets the rerun hint; the loader note is added when any message said the
    // ESC waits in its loader.
    if (!cardAttached && Shown(host, "Download Failure !")) {
        // The flow has said at which record it stopped; the way back is the same
        // command, and the ESC waits for it in its loader.
        std::fprintf(err, "To finish the update run: komba flash \"%s\"\n", o.target.c_str());
        bool inLoader = false;
        for (const std::string& m : host.messages()) {
            inLoader = inLoader || m.find("waits in its loader") != std::string::npos ||
                       m.find("it waits there") != std::string::npos;
        }
        if (inLoader) {
            std::fprintf(err, "The ESC stays in its loader until then and will not drive; the "
                              "next update finds it there.\n");
        }
    }
    // Anything else fails with 1, including a card download that never showed its success text.
    return kExitFailed;
}

}  // namespace komba
