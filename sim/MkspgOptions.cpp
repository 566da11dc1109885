/*
 * Parses the mkspg command line into MkspgOptions, building a local copy that reaches `out` only
 * on success. Flags without values are handled first, then any argument not starting with '-'
 * becomes the output, and every other option takes the next argument. Mode-specific options are
 * only recorded during the scan and checked against --card afterwards, so their order does not
 * matter.
 */
#include "sim/MkspgOptions.h"

#include <cstdint>
#include <utility>

#include "sim/NumberText.h"
#include "sim/ProfileText.h"

namespace komba::sim {

std::string MkspgUsage() {
    return "usage: mkspg --blocks N [--last M] [--type T] [--seed S] [--bad-checksum]\n"
           "             [--prefix PID] OUTPUT.spg\n"
           "       mkspg --card LED|LCD --lines K [--seed S] [--no-final-break] OUTPUT.pgd\n"
           "An image has N blocks of 178 bytes, the last one cut to 153 + M + 2 (M from 0\n"
           "to 22, default 20; 23 only with 120 blocks); its trailer holds the checksum escsim\n"
           "reports after receiving it. PID is written at the start of the skipped region.\n"
           "A card file has K lines of 32 hex digits, each followed by CR LF.\n";
}

bool ParseMkspgOptions(const std::vector<std::string>& args, MkspgOptions& out,
                       std::string& error) {
    MkspgOptions o;
    bool blocksGiven = false;
    bool linesGiven = false;
    std::vector<std::string> imageOnly;
    std::vector<std::string> cardOnly;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (name == "--help" || name == "-h") {
            o.help = true;
            continue;
        }
        if (name == "--bad-checksum") {
            o.image.badChecksum = true;
            imageOnly.push_back(name);
            continue;
        }
        if (name == "--no-final-break") {
            o.cardFile.finalBreak = false;
            cardOnly.push_back(name);
            continue;
        }
        // Anything not starting with '-' is the output file; a second such argument is an error.
        if (name.rfind("-", 0) != 0) {
            if (!o.output.empty()) {
                error = "unexpected argument '" + name + "'";
                return false;
            }
            o.output = name;
            continue;
        }
        // An option needing a value fails when it is the last argument.
        if (i + 1 >= args.size()) {
            error = name + " needs a value";
            return false;
        }
        const std::string& value = args[++i];
        bool ok = true;
        if (name == "--blocks") {
            ok = ParseCountText(value, o.image.blocks);
            blocksGiven = true;
            imageOnly.push_back(name);
        } else if (name == "--last") {
            ok = ParseCountText(value, o.image.last);
            imageOnly.push_back(name);
        } else if (name == "--type") {
            ok = ParseByteText(value, o.image.type);
            imageOnly.push_back(name);
        } else if (name == "--prefix") {
            uint8_t pid = 0;
            ok = ParseByteText(value, pid);
            // The pid is stored before `ok` is checked, but a bad value fails the whole parse
            // anyway.
            o.image.prefixPid = pid;
            imageOnly.push_back(name);
        } else if (name == "--seed") {
            long seed = 0;
            ok = ParseUnsignedText(value, UINT32_MAX, seed);
            // One seed serves both the image and the card file.
            o.image.seed = o.cardFile.seed = static_cast<uint32_t>(seed);
        } else if (name == "--card") {
            // A card kind that parses as None is refused, so --card must name a real kind.
            ok = ParseCard(value, o.cardKind) && o.cardKind != CardKind::None;
            o.card = true;
        } else if (name == "--lines") {
            ok = ParseCountText(value, o.cardFile.lines);
            linesGiven = true;
            cardOnly.push_back(name);
        } else {
            error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            error = "bad value for " + name + ": '" + value + "'";
            return false;
        }
    }
    // --help skips every check below, so it succeeds even with mixed or missing options, though a
    // bad value before it has already failed.
    if (o.help) {
        out = std::move(o);
        return true;
    }
    // Example: "--card LED --blocks 3" selects imageOnly = ["--blocks"], giving "--blocks is for
    // images, not card files". Only the first wrong option is named.
    const std::vector<std::string>& wrong = o.card ? imageOnly : cardOnly;
    if (!wrong.empty()) {
        error = wrong.front() + (o.card ? " is for images, not card files"
                                        : " is for card files (--card), not images");
        return false;
    }
    if (!o.card && !blocksGiven) {
        error = "--blocks or --card is needed";
        return false;
    }
    if (o.card && !linesGiven) {
        error = "--lines is needed with --card";
        return false;
    }
    if (o.output.empty()) {
        error = "no output file";
        return false;
    }
    out = std::move(o);
    return true;
}

}  // namespace komba::sim
