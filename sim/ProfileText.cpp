/*
 * Reads and writes simulator profiles as "key = value" text. ParseProfile skips blank and '#'
 * lines, splits each other line at its first '=', and has ParseValue decode the value, which is
 * either quoted with escapes or bare up to a trailing comment. SetKey then routes the key to a
 * named profile field or, through SetParameterKey, to a per-parameter byte found in the parameter
 * map. Every edit goes to a copy that replaces the caller's profile only once all lines succeed.
 * FormatProfile writes the named fields first, then the settings, defaults and counts dumps, the
 * custom values and the custom defaults, using the key names and number spellings the parser
 * accepts.
 */
#include "sim/ProfileText.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <sstream>

#include "sim/ParameterMap.h"

namespace komba::sim {
namespace {

// Longest texts ParseText accepts, counted in bytes after unescaping; a longer value is rejected
// rather than cut.
constexpr size_t kVersionWidth = 13;
constexpr size_t kFirmwareWidth = 10;
constexpr size_t kIdentityNameWidth = 8;

// Strips spaces, tabs and carriage returns from both ends, so lines from CRLF files parse like LF
// ones; a string made only of these gives "".
std::string Trim(const std::string& s) {
    const char* blank = " \t\r";
    size_t begin = s.find_first_not_of(blank);
    if (begin == std::string::npos) return "";
    size_t end = s.find_last_not_of(blank);
    return s.substr(begin, end - begin + 1);
}

// ASCII-only lowering, so word values such as "LED" or "Echo" match in any case without depending
// on the locale.
std::string Lower(std::string s) {
    for (char& c : s) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return s;
}

// Returns -1 for any non-hex character, and callers test the sign to reject the text.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Decimal or 0x hex, no sign, at most `max`.
bool ParseNumber(const std::string& text, unsigned max, unsigned& out) {
    // A "0x" prefix counts only when something follows it, so a bare "0x" stays base 10 and fails
    // at the 'x'; "0x1F" gives 31.
    size_t i = 0;
    unsigned base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        i = 2;
    }
    // Empty text, or a prefix with no digits, is not a number.
    if (i >= text.size()) return false;
    unsigned long value = 0;
    for (; i < text.size(); ++i) {
        int digit = HexDigit(text[i]);
        if (digit < 0 || static_cast<unsigned>(digit) >= base) return false;
        value = value * base + static_cast<unsigned>(digit);
        // Checked after every digit, so the value never grows much past `max` before it is
        // rejected: with max 255, "256" reaches 25, then 256, and fails.
        if (value > max) return false;
    }
    out = static_cast<unsigned>(value);
    return true;
}

// The value after '=': a quoted text with escapes, or everything up to a comment.
bool ParseValue(const std::string& rest, std::string& value) {
    std::string s = Trim(rest);
    // A bare value ends at its first '#', so it cannot contain '#'; quoting is needed for that.
    if (s.empty() || s[0] != '"') {
        size_t hash = s.find('#');
        value = Trim(hash == std::string::npos ? s : s.substr(0, hash));
        return true;
    }
    value.clear();
    size_t i = 1;
    for (; i < s.size() && s[i] != '"'; ++i) {
        if (s[i] != '\\') {
            value += s[i];
            continue;
        }
        // A backslash as the last character has nothing to escape and fails the value.
        if (++i >= s.size()) return false;
        if (s[i] == '"' || s[i] == '\\') {
            value += s[i];
        } else if (s[i] == 'x' && i + 2 < s.size() && HexDigit(s[i + 1]) >= 0 &&
                   HexDigit(s[i + 2]) >= 0) {
            // Two hex digits make one byte: "\x0a" gives byte 10. The i + 2 < size test makes sure
            // both digits exist before they are read.
            value += static_cast<char>(HexDigit(s[i + 1]) * 16 + HexDigit(s[i + 2]));
            i += 2;
        } else {
            // Any other escape, such as \n, is rejected rather than passed through.
            return false;
        }
    }
    // The loop stopped because the text ran out, not at an unescaped quote.
    if (i >= s.size()) return false;  // no closing quote
    std::string tail = Trim(s.substr(i + 1));
    // After the closing quote only a comment may follow, so "ab" cd fails.
    return tail.empty() || tail[0] == '#';
}

// Writes text in the form ParseValue reads back: quote and backslash get a backslash, and bytes
// below 32 or from 127 up become \xHH in lowercase, so byte 200 is written as \xc8.
std::string Quote(const std::string& text) {
    static const char* kHex = "0123456789abcdef";
    std::string out = "\"";
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 32 || byte >= 127) {
            out += "\\x";
            out += kHex[byte >> 4];
            out += kHex[byte & 15];
        } else {
            out += c;
        }
    }
    return out + "\"";
}

std::string Hex2(uint8_t byte) {
    static const char* kHex = "0123456789abcdef";
    // Always two lowercase digits: 10 gives "0a".
    return std::string{kHex[byte >> 4], kHex[byte & 15]};
}

bool ParseChecksum(const std::string& text, uint8_t out[2]) {
    // Exactly four hex digits with no 0x prefix; "12ab" gives 0x12 in out[0] and 0xab in out[1].
    if (text.size() != 4) return false;
    for (char c : text) {
        if (HexDigit(c) < 0) return false;
    }
    out[0] = static_cast<uint8_t>(HexDigit(text[0]) * 16 + HexDigit(text[1]));
    out[1] = static_cast<uint8_t>(HexDigit(text[2]) * 16 + HexDigit(text[3]));
    return true;
}

bool ParseText(const std::string& text, size_t width, std::string& out) {
    if (text.size() > width) return false;
    out = text;
    return true;
}

bool ParseByte(const std::string& text, uint8_t& out) {
    unsigned v = 0;
    if (!ParseNumber(text, 255, v)) return false;
    out = static_cast<uint8_t>(v);
    return true;
}

// "echo" (the command code) or a byte that stands in for it.
bool ParseReplyLead(const std::string& text, std::optional<uint8_t>& out) {
    // "echo" in any case empties the optional, which ReplyLeadText writes back as "echo";
    // otherwise the value must be a byte from 0 to 255.
    if (Lower(text) == "echo") {
        out.reset();
        return true;
    }
    uint8_t byte = 0;
    if (!ParseByte(text, byte)) return false;
    out = byte;
    return true;
}

bool ParseCardData(const std::string& text, CardData& out) {
    const std::string s = Lower(text);
    if (s == "echo") {
        out = CardData::Echo;
    } else if (s == "status") {
        out = CardData::Status;
    } else if (s == "quiet") {
        out = CardData::Quiet;
    } else {
        return false;
    }
    return true;
}

void SetPair(uint8_t* bytes, unsigned value) {
    // High byte first: 300 is stored as 1 then 44.
    bytes[0] = static_cast<uint8_t>(value >> 8);
    bytes[1] = static_cast<uint8_t>(value & 0xFF);
}

// Unknown and BadValue are kept apart so that ParseProfile can say whether the key or its value
// was wrong.
enum class KeyResult { Ok, BadValue, Unknown };

// Per-parameter keys: "<group>.<parameter key>".
KeyResult SetParameterKey(const std::string& key, const std::string& value, EscProfile& p) {
    // The group is everything before the first dot and the parameter key everything after it; a
    // key without a dot cannot be a parameter key.
    size_t dot = key.find('.');
    if (dot == std::string::npos) return KeyResult::Unknown;
    const std::string group = key.substr(0, dot);
    const ParameterInfo* info = FindParameterByKey(key.substr(dot + 1));
    if (info == nullptr) return KeyResult::Unknown;

    // The dump arrays are indexed by the parameter's byte number (1..16), so element 0 is never
    // set here; "settings.<key> = 0x10" stores 16 at settings[byte].
    std::array<uint8_t, 17>* dump = group == "settings"   ? &p.settings
                                    : group == "defaults" ? &p.defaults
                                    : group == "counts"   ? &p.counts
                                                          : nullptr;
    if (dump != nullptr) {
        return ParseByte(value, (*dump)[info->byte]) ? KeyResult::Ok : KeyResult::BadValue;
    }
    // Parameters without a custom width give Unknown rather than BadValue. An 8-bit parameter
    // takes this value in the first byte of its pair, and a 16-bit one fills both bytes, high byte
    // first.
    if (group == "custom" && info->width != CustomWidth::None) {
        unsigned v = 0;
        if (info->width == CustomWidth::Bits8) {
            return ParseByte(value, p.custom[info->customIndex]) ? KeyResult::Ok
                                                                 : KeyResult::BadValue;
        }
        if (!ParseNumber(value, 0xFFFF, v)) return KeyResult::BadValue;
        SetPair(&p.custom[info->customIndex], v);
        return KeyResult::Ok;
    }
    // Only 8-bit parameters have a separately settable second byte; for 16-bit ones that byte is
    // already part of the custom value.
    if (group == "custom_second" && info->width == CustomWidth::Bits8) {
        return ParseByte(value, p.custom[info->customIndex + 1]) ? KeyResult::Ok
                                                                 : KeyResult::BadValue;
    }
    // Only parameters that have a default pair accept this group, and the value is stored high
    // byte first like a 16-bit custom value.
    if (group == "custom_default" && info->defaultIndex >= 0) {
        unsigned v = 0;
        if (!ParseNumber(value, 0xFFFF, v)) return KeyResult::BadValue;
        SetPair(&p.customDefault[info->defaultIndex], v);
        return KeyResult::Ok;
    }
    return KeyResult::Unknown;
}

KeyResult SetKey(const std::string& key, const std::string& value, EscProfile& p) {
    auto result = [](bool ok) { return ok ? KeyResult::Ok : KeyResult::BadValue; };
    if (key == "version") return result(ParseText(value, kVersionWidth, p.version));
    if (key == "firmware") return result(ParseText(value, kFirmwareWidth, p.firmware));
    if (key == "product_id") return result(ParseByte(value, p.productId));
    if (key == "identity_name") {
        return result(ParseText(value, kIdentityNameWidth, p.identityName));
    }
    if (key == "lot_id1") return result(ParseByte(value, p.lotId1));
    if (key == "lot_id2") return result(ParseByte(value, p.lotId2));
    if (key == "temperature") return result(ParseByte(value, p.temperature));
    if (key == "voltage") return result(ParseByte(value, p.voltage));
    if (key == "checksum1") return result(ParseChecksum(value, p.checksum1));
    if (key == "checksum2") return result(ParseChecksum(value, p.checksum2));
    if (key == "checksum1_echo") return result(ParseByte(value, p.checksum1Echo));
    if (key == "checksum2_echo") return result(ParseByte(value, p.checksum2Echo));
    if (key == "checksum1_mark") return result(ParseByte(value, p.checksum1Mark));
    if (key == "checksum2_mark") return result(ParseByte(value, p.checksum2Mark));
    if (key == "reply_lead") return result(ParseReplyLead(value, p.replyLead));
    if (key == "card_data") return result(ParseCardData(value, p.cardData));
    if (key == "state") {
        // Parsed into a local first, so a bad word leaves p.state as it was.
        EscState state;
        if (!ParseState(value, state)) return KeyResult::BadValue;
        p.state = state;
        return KeyResult::Ok;
    }
    if (key == "card") {
        CardKind card;
        if (!ParseCard(value, card)) return KeyResult::BadValue;
        p.card = card;
        return KeyResult::Ok;
    }
    if (key == "has_custom") {
        // Only the exact texts "0" and "1" are accepted, not "0x1" or "true".
        if (value != "0" && value != "1") return KeyResult::BadValue;
        p.hasCustom = value == "1";
        return KeyResult::Ok;
    }
    return SetParameterKey(key, value, p);
}

const char* StateName(EscState state) {
    switch (state) {
        case EscState::Waiting:
            return "waiting";
        case EscState::Busy:
            return "busy";
        case EscState::Ready:
            break;
    }
    return "ready";
}

const char* CardDataName(CardData data) {
    switch (data) {
        case CardData::Status:
            return "status";
        case CardData::Quiet:
            return "quiet";
        case CardData::Echo:
            break;
    }
    return "echo";
}

std::string ReplyLeadText(const std::optional<uint8_t>& lead) {
    // A set lead is written in decimal, which ParseByte reads back.
    return lead ? std::to_string(unsigned{*lead}) : std::string("echo");
}

const char* CardName(CardKind card) {
    switch (card) {
        case CardKind::Led:
            return "LED";
        case CardKind::Lcd:
            return "LCD";
        case CardKind::None:
            break;
    }
    return "none";
}

}  // namespace

bool ParseState(const std::string& text, EscState& out) {
    const std::string s = Lower(text);
    if (s == "ready") {
        out = EscState::Ready;
    } else if (s == "waiting") {
        out = EscState::Waiting;
    } else if (s == "busy") {
        out = EscState::Busy;
    } else {
        return false;
    }
    return true;
}

bool ParseCard(const std::string& text, CardKind& out) {
    const std::string s = Lower(text);
    if (s == "none") {
        out = CardKind::None;
    } else if (s == "led") {
        out = CardKind::Led;
    } else if (s == "lcd") {
        out = CardKind::Lcd;
    } else {
        return false;
    }
    return true;
}

bool ParseProfile(const std::string& text, EscProfile& out, std::string& error) {
    // Works on a copy that starts from `out`, so keys absent from the text keep their values, and
    // an error part-way through leaves `out` untouched.
    EscProfile p = out;
    std::istringstream in(text);
    std::string line;
    // Blank and comment lines are counted too, so the number in an error is the line's real
    // position in the file.
    for (int number = 1; std::getline(in, line); ++number) {
        const std::string trimmed = Trim(line);
        // Only whole-line comments are dropped here; a comment after a value is removed by
        // ParseValue.
        if (trimmed.empty() || trimmed[0] == '#') continue;
        const std::string where = "line " + std::to_string(number) + ": ";
        // Split at the first '=', so a quoted value may contain '=' but a key cannot.
        size_t eq = trimmed.find('=');
        if (eq == std::string::npos) {
            error = where + "expected 'key = value'";
            return false;
        }
        const std::string key = Trim(trimmed.substr(0, eq));
        std::string value;
        if (!ParseValue(trimmed.substr(eq + 1), value)) {
            error = where + "bad value for '" + key + "'";
            return false;
        }
        // A key that appears twice takes the value from its later line.
        switch (SetKey(key, value, p)) {
            case KeyResult::Ok:
                break;
            case KeyResult::Unknown:
                error = where + "unknown key '" + key + "'";
                return false;
            case KeyResult::BadValue:
                error = where + "bad value for '" + key + "': '" + value + "'";
                return false;
        }
    }
    out = p;
    return true;
}

bool LoadProfile(const std::string& path, EscProfile& out, std::string& error) {
    // Read in binary so that carriage returns reach the parser unchanged, where Trim removes them.
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open: " + std::strerror(errno);
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!ParseProfile(text.str(), out, error)) {
        // The line error gets the path in front of it, giving "path: line N: ...".
        error = path + ": " + error;
        return false;
    }
    return true;
}

// Named fields come first, bytes such as product_id in 0x hex and checksums as four bare hex
// digits, as ParseChecksum requires.
std::string FormatProfile(const EscProfile& p) {
    std::ostringstream out;
    out << "# ESC simulator profile\n"
        << "version = " << Quote(p.version) << "\n"
        << "firmware = " << Quote(p.firmware) << "\n"
        << "product_id = 0x" << Hex2(p.productId) << "\n"
        << "identity_name = " << Quote(p.identityName) << "\n"
        << "lot_id1 = 0x" << Hex2(p.lotId1) << "\n"
        << "lot_id2 = 0x" << Hex2(p.lotId2) << "\n"
        << "checksum1 = " << Hex2(p.checksum1[0]) << Hex2(p.checksum1[1]) << "\n"
        << "checksum2 = " << Hex2(p.checksum2[0]) << Hex2(p.checksum2[1]) << "\n"
        << "checksum1_echo = " << unsigned{p.checksum1Echo} << "\n"
        << "checksum2_echo = " << unsigned{p.checksum2Echo} << "\n"
        << "checksum1_mark = " << unsigned{p.checksum1Mark} << "\n"
        << "checksum2_mark = " << unsigned{p.checksum2Mark} << "\n"
        << "reply_lead = " << ReplyLeadText(p.replyLead) << "\n"
        << "temperature = " << unsigned{p.temperature} << "\n"
        << "voltage = " << unsigned{p.voltage} << "\n"
        << "state = " << StateName(p.state) << "\n"
        << "card = " << CardName(p.card) << "\n"
        << "card_data = " << CardDataName(p.cardData) << "\n"
        << "has_custom = " << (p.hasCustom ? 1 : 0) << "\n";

    // References to the three arrays avoid copying them, and the group names are those
    // SetParameterKey looks up.
    const struct {
        const char* group;
        const std::array<uint8_t, 17>& bytes;
    } dumps[] = {{"settings", p.settings}, {"defaults", p.defaults}, {"counts", p.counts}};
    for (const auto& dump : dumps) {
        out << "\n";
        // Writes one line per dump byte in the parameter map's byte order, including the byte that
        // has no parameter.
        for (size_t i = 0; i < kDumpBytes; ++i) {
            const ParameterInfo& info = Parameters()[i];
            out << dump.group << "." << info.key << " = " << unsigned{dump.bytes[info.byte]}
                << "\n";
        }
    }

    out << "\n";
    for (size_t i = 0; i < kDumpBytes; ++i) {
        const ParameterInfo& info = Parameters()[i];
        // The index is clamped so a pointer is formed for every entry without a negative offset;
        // the bytes are read only for parameters with a custom width.
        const uint8_t* c = &p.custom[info.customIndex < 0 ? 0 : info.customIndex];
        if (info.width == CustomWidth::Bits16) {
            // Recombined high byte first: the stored bytes 1 and 44 print as 300.
            out << "custom." << info.key << " = " << (c[0] * 256u + c[1]) << "\n";
        } else if (info.width == CustomWidth::Bits8) {
            out << "custom." << info.key << " = " << unsigned{c[0]} << "\n"
                << "custom_second." << info.key << " = " << unsigned{c[1]} << "\n";
        }
    }
    out << "\n";
    for (size_t i = 0; i < kDumpBytes; ++i) {
        const ParameterInfo& info = Parameters()[i];
        // Parameters without a default pair are left out, just as SetParameterKey rejects them.
        if (info.defaultIndex < 0) continue;
        const uint8_t* d = &p.customDefault[info.defaultIndex];
        out << "custom_default." << info.key << " = " << (d[0] * 256u + d[1]) << "\n";
    }
    return out.str();
}

}  // namespace komba::sim
