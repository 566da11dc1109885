#include "sim/EscsimOptions.h"

#include <climits>
#include <utility>

#include "sim/ProfileText.h"

namespace komba::sim {
namespace {

bool ParseUnsigned(const std::string& text, long max, long& out) {
    if (text.empty() || text.size() > 10) return false;
    int base = 10;
    size_t i = 0;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    long value = 0;
    for (; i < text.size(); ++i) {
        char c = text[i];
        int digit = c >= '0' && c <= '9'   ? c - '0'
                    : c >= 'a' && c <= 'f' ? c - 'a' + 10
                    : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                           : 99;
        if (digit >= base) return false;
        value = value * base + digit;
        if (value > max) return false;
    }
    out = value;
    return true;
}

bool ParseCode(const std::string& text, uint8_t& out) {
    long v = 0;
    if (!ParseUnsigned(text, 255, v)) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

bool ParseCount(const std::string& text, int& out) {
    long v = 0;
    if (!ParseUnsigned(text, INT_MAX, v)) return false;
    out = static_cast<int>(v);
    return true;
}

// "CODE" or "CODE:N"; `hasCount` tells which.
bool ParseCodeAndCount(const std::string& text, uint8_t& code, int& count, bool& hasCount) {
    size_t colon = text.find(':');
    hasCount = colon != std::string::npos;
    if (!ParseCode(text.substr(0, colon), code)) return false;
    if (!hasCount) return true;
    const std::string n = text.substr(colon + 1);
    if (n == "-1") {
        count = -1;
        return true;
    }
    return ParseCount(n, count);
}

}  // namespace

std::string EscsimUsage() {
    return "usage: escsim [--profile FILE] [--device PATH] [--link PATH] [--pace] [--log FILE]\n"
           "              [--state FILE] [--no-reply CODE]... [--short-reply CODE:N]...\n"
           "              [--refuse-writes N] [--refuse-command CODE]...\n"
           "              [--unreflected CODE[:N]]... [--stop-after-polls N]\n"
           "              [--exit-on CODE[:N]]... [--card LED|LCD] [--start ready|waiting|busy]\n";
}

bool ParseEscsimOptions(const std::vector<std::string>& args, EscsimOptions& out,
                        std::string& error) {
    EscsimOptions o;
    for (size_t i = 0; i < args.size(); ++i) {
        std::string name = args[i];
        std::string value;
        bool inlineValue = false;
        size_t eq = name.find('=');
        if (name.rfind("--", 0) == 0 && eq != std::string::npos) {
            value = name.substr(eq + 1);
            name = name.substr(0, eq);
            inlineValue = true;
        }
        if (name == "--pace" || name == "--help" || name == "-h") {
            if (inlineValue) {
                error = name + " takes no value";
                return false;
            }
            (name == "--pace" ? o.pace : o.help) = true;
            continue;
        }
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
            ok = ParseCode(value, code);
            if (ok) o.faults.noReply.insert(code);
        } else if (name == "--short-reply") {
            ok = ParseCodeAndCount(value, code, count, hasCount) && hasCount && count >= 0;
            if (ok) o.faults.shortReply[code] = static_cast<size_t>(count);
        } else if (name == "--refuse-writes") {
            ok = ParseCount(value, o.faults.refuseWrites);
        } else if (name == "--refuse-command") {
            ok = ParseCode(value, code);
            if (ok) o.faults.refuseCommand.insert(code);
        } else if (name == "--unreflected") {
            ok = ParseCodeAndCount(value, code, count, hasCount);
            if (ok) o.faults.unreflected[code] = hasCount ? count : -1;
        } else if (name == "--stop-after-polls") {
            ok = ParseCount(value, o.faults.stopAfterPolls);
        } else if (name == "--exit-on") {
            ok = ParseCodeAndCount(value, code, count, hasCount) && (!hasCount || count >= 1);
            if (ok) o.faults.exitOn[code] = hasCount ? count : 1;
        } else if (name == "--card") {
            CardKind card;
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
    out = std::move(o);
    return true;
}

bool BuildProfile(const EscsimOptions& options, EscProfile& out, std::string& error) {
    EscProfile p = DefaultProfile();
    if (!options.profilePath.empty() && !LoadProfile(options.profilePath, p, error)) {
        return false;
    }
    if (options.card) p.card = *options.card;
    if (options.start) p.state = *options.start;
    out = p;
    return true;
}

}  // namespace komba::sim
