/*
 * Turns escsim's command-line arguments into an EscsimOptions value and builds the starting
 * EscProfile from it. ParseEscsimOptions walks the arguments once, filling a local copy that
 * reaches the caller only on full success. A value comes either as "--name=value" or as the next
 * argument. Boolean flags are recognised first, through FlagOption. Fault options fill the Faults
 * that EscSimulator consults. BuildProfile starts from the defaults, overlays a profile file if
 * one is given, then applies --card and --start.
 */
#include "sim/EscsimOptions.h"

#include <utility>

#include "sim/NumberText.h"
#include "sim/ProfileText.h"

namespace komba::sim {
namespace {

// "CODE" or "CODE:N"; `hasCount` tells which.
bool ParseCodeAndCount(const std::string& text, uint8_t& code, int& count, bool& hasCount) {
    // With no colon, find gives npos and substr(0, npos) is the whole text, so "7" parses as code
    // 7 with hasCount false; "7:3" gives code 7 and count 3.
    size_t colon = text.find(':');
    hasCount = colon != std::string::npos;
    if (!ParseByteText(text.substr(0, colon), code)) return false;
    if (!hasCount) return true;
    const std::string n = text.substr(colon + 1);
    // A literal "-1" is taken before ParseCountText. --unreflected stores it, and
    // EscSimulator::Write never counts a negative value down, so every write of that code is
    // acknowledged but left unstored.
    if (n == "-1") {
        count = -1;
        return true;
    }
    return ParseCountText(n, count);
}

// Returns the boolean field that a flag name sets, or null when the name is not a flag, in which
// case the caller treats it as a valued option.
bool* FlagOption(const std::string& name, EscsimOptions& o) {
    if (name == "--pace") return &o.pace;
    if (name == "--help" || name == "-h") return &o.help;
    if (name == "--wrong-checksum") return &o.faults.wrongChecksum;
    if (name == "--restart-waiting") return &o.faults.restartWaiting;
    if (name == "--card-silent") return &o.faults.cardSilent;
    if (name == "--card-quiet-data") return &o.faults.cardQuietData;
    return nullptr;
}

}  // namespace

std::string EscsimUsage() {
    return "usage: escsim [--profile FILE] [--device PATH] [--link PATH] [--pace] [--log FILE]\n"
           "              [--state FILE] [--no-reply CODE]... [--short-reply CODE:N]...\n"
           "              [--refuse-writes N] [--refuse-command CODE]...\n"
           "              [--unreflected CODE[:N]]... [--stop-after-polls N]\n"
           "              [--exit-on CODE[:N]]... [--card LED|LCD] [--start ready|waiting|busy]\n"
           "              [--loader-no-ack N]... [--loader-silent-from N] [--loader-pid ID]\n"
           "              [--wrong-checksum] [--restart-waiting] [--flashed-count BYTE:N]...\n"
           "              [--card-silent]\n"
           "              [--loader-babble SEED] [--card-corrupt-byte N] [--card-quiet-data]\n"
           "              [--flip-frame CODE:N:MASK]...\n"
           "              [--chaos SEED[:PERCENT]] [--received FILE]\n"
           "loader records are numbered from 1 (long and short alike) over the whole run\n"
           "--chaos damages PERCENT (default 5) of the exchanges on the wire, chosen from SEED;\n"
           "the ESC itself stays truthful, so --state and --received show what it holds\n"
           "--flip-frame: the Nth frame of command CODE reaches the ESC with its first byte\n"
           "XORed with MASK, and the ESC acts on it (a write landing on another setting)\n";
}

bool ParseEscsimOptions(const std::vector<std::string>& args, EscsimOptions& out,
                        std::string& error) {
    EscsimOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        size_t eq = name.find('=');
        // Only names starting with "--" are split, at the first '=': "--log=a=b" gives the value
        // "a=b". "-h=x" stays whole, is not a flag, and is rejected further down.
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        // Flags are checked before the dash test, so "--pace=1" fails with "takes no value"
        // instead of being looked up as a valued option.
        bool* flag = FlagOption(name, o);
        if (flag != nullptr) {
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
            *flag = true;
            continue;
        }
        // Anything not starting with '-' is a stray argument. A valued option, by contrast, takes
        // the following argument whatever it looks like.
        if (name.rfind("-", 0) != 0) {
            error = "unexpected argument '" + name + "'";
            return false;
        }
        if (!inlineValue) {
            if (i + 1 >= args.size()) {
                error = name + " needs a value";
                return false;
            }
            value = args[++i];
        }
        // Built before parsing, so every failing branch reports the same message quoting the value
        // as given.
        const std::string bad = "bad value for " + name + ": '" + value + "'";
        uint8_t code = 0;
        int count = 0;
        bool hasCount = false;
        bool ok = true;
        if (name == "--profile") {
            o.profilePath = value;
        } else if (name == "--device") {
            o.device = value;
        } else if (name == "--link") {
            o.link = value;
        } else if (name == "--log") {
            o.logPath = value;
        } else if (name == "--state") {
            o.statePath = value;
        } else if (name == "--no-reply") {
            ok = ParseByteText(value, code);
            if (ok) o.faults.noReply.insert(code);
        } else if (name == "--short-reply") {
            // A count is required and must not be negative, so "CODE" alone and "CODE:-1" are
            // refused. N is the length HandleFrame truncates longer replies to.
            ok = ParseCodeAndCount(value, code, count, hasCount) && hasCount && count >= 0;
            if (ok) o.faults.shortReply[code] = static_cast<size_t>(count);
        } else if (name == "--refuse-writes") {
            ok = ParseCountText(value, o.faults.refuseWrites);
        } else if (name == "--refuse-command") {
            ok = ParseByteText(value, code);
            if (ok) o.faults.refuseCommand.insert(code);
        } else if (name == "--unreflected") {
            ok = ParseCodeAndCount(value, code, count, hasCount);
            // Without a count the fault is -1, which loses every write of that code. With N, the
            // first N writes are acknowledged but not stored. With 0 the fault has no effect.
            if (ok) o.faults.unreflected[code] = hasCount ? count : -1;
        } else if (name == "--flashed-count") {
            // The option count the new firmware gives dump byte BYTE after a flash.
            ok = ParseCodeAndCount(value, code, count, hasCount) && hasCount && code >= 1 &&
                 code <= 16 && count >= 0 && count <= 255;
            // The range checks keep BYTE within dump positions 1..16 and N within a byte before
            // the narrowing cast. A repeated BYTE overwrites the earlier count.
            if (ok) o.faults.flashedCounts[code] = static_cast<uint8_t>(count);
        } else if (name == "--stop-after-polls") {
            ok = ParseCountText(value, o.faults.stopAfterPolls);
        } else if (name == "--exit-on") {
            ok = ParseCodeAndCount(value, code, count, hasCount) && (!hasCount || count >= 1);
            // The fault fires when the per-code receipt count equals this value, so it must be at
            // least 1; "-1" fails here. Without a count, the first frame of that code ends the
            // run.
            if (ok) o.faults.exitOn[code] = hasCount ? count : 1;
        } else if (name == "--loader-no-ack") {
            // Loader records are numbered from 1, so 0 could never match. Repeating a number only
            // inserts it into the set again.
            ok = ParseCountText(value, count) && count >= 1;
            if (ok) o.faults.loaderNoAck.insert(count);
        } else if (name == "--loader-silent-from") {
            // EscLoader treats 0 as off, so requiring at least 1 keeps a given option effective.
            // Records from this number on get no reply.
            ok = ParseCountText(value, o.faults.loaderSilentFrom) && o.faults.loaderSilentFrom >= 1;
        } else if (name == "--loader-pid") {
            ok = ParseByteText(value, code);
            if (ok) o.faults.loaderPid = code;
        } else if (name == "--loader-babble") {
            ok = ParseCountText(value, count);
            // The seed goes through the count parser and is then cast to uint32_t for the
            // minstd_rand.
            if (ok) o.faults.loaderBabble = static_cast<uint32_t>(count);
        } else if (name == "--flip-frame") {
            // CODE:N:MASK: the Nth frame of command CODE arrives with its first
            // byte XORed with MASK.
            FrameFlip flip;
            const size_t a = value.find(':');
            const size_t b = a == std::string::npos ? a : value.find(':', a + 1);
            // For "3:2:16", a is 1 and b is 3, giving command "3", nth "2" and mask "16". When a
            // is npos, b stays npos and the check fails before substr(b + 1) is reached. nth
            // counts from 1, as in OnTheLine, and a zero mask is refused because it would change
            // nothing.
            ok = b != std::string::npos && ParseByteText(value.substr(0, a), flip.command) &&
                 ParseCountText(value.substr(a + 1, b - a - 1), flip.nth) && flip.nth >= 1 &&
                 ParseByteText(value.substr(b + 1), flip.mask) && flip.mask != 0;
            if (ok) o.faults.frameFlips.push_back(flip);
        } else if (name == "--card-corrupt-byte") {
            // HandleFrame compares this with the card's received count plus one, so 1 means the
            // first data byte.
            ok = ParseCountText(value, o.faults.cardCorruptByte) && o.faults.cardCorruptByte >= 1;
        } else if (name == "--chaos") {
            ok = ParseChaosSettings(value, o.chaos);
        } else if (name == "--received") {
            o.receivedPath = value;
        } else if (name == "--card") {
            CardKind card;
            // A parsed None is refused, so --card can only choose a card, never remove one a
            // profile file sets.
            ok = ParseCard(value, card) && card != CardKind::None;
            if (ok) o.card = card;
        } else if (name == "--start") {
            EscState state;
            ok = ParseState(value, state);
            if (ok) o.start = state;
        } else {
            error = "unknown option " + name;
            return false;
        }
        if (!ok) {
            error = bad;
            return false;
        }
    }
    // Moved only on success, so on any error `out` keeps what it held before.
    out = std::move(o);
    return true;
}

bool BuildProfile(const EscsimOptions& options, EscProfile& out, std::string& error) {
    EscProfile p = DefaultProfile();
    // An empty path means no file. A failing load returns its own error and leaves `out`
    // unchanged.
    if (!options.profilePath.empty() && !LoadProfile(options.profilePath, p, error)) {
        return false;
    }
    // Applied after loading, so --card and --start override the profile file's card and state.
    if (options.card) p.card = *options.card;
    if (options.start) p.state = *options.start;
    out = p;
    return true;
}

}  // namespace komba::sim
