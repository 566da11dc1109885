/*
 * Builds, prints and parses the JsonValue tree. The factories make typed leaves and empty
 * containers, and Add and Set grow them. WriteTo walks the tree recursively, and its depth
 * argument decides both the indentation and whether a container spreads over lines. JsonReader is
 * a recursive-descent parser: one position into the caller's text, the caller's error string, and
 * a depth limit passed down through Value, ArrayValue and ObjectValue. ParseJson only wraps it, so
 * a reader lives for one parse.
 */
#include "setups/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace komba {

namespace {
// Containers nested below the top-level value, at most.
constexpr int kMaxDepth = 32;
}  // namespace

// Each factory starts from a default Null value and sets only the type tag and that type's
// payload; the other fields stay empty.
JsonValue JsonValue::Number(double v) {
    JsonValue j;
    j.type_ = Type::Number;
    j.number_ = v;
    return j;
}
JsonValue JsonValue::String(std::string v) {
    JsonValue j;
    j.type_ = Type::String;
    j.string_ = std::move(v);
    return j;
}
JsonValue JsonValue::Bool(bool v) {
    JsonValue j;
    j.type_ = Type::Bool;
    j.bool_ = v;
    return j;
}
JsonValue JsonValue::Array() {
    JsonValue j;
    j.type_ = Type::Array;
    return j;
}
JsonValue JsonValue::Object() {
    JsonValue j;
    j.type_ = Type::Object;
    return j;
}

// A linear search in insertion order. Both Set and the reader replace a repeated name, so a value
// built by them holds each key once.
const JsonValue* JsonValue::Find(const std::string& key) const {
    for (const auto& m : members_) {
        if (m.first == key) return &m.second;
    }
    return nullptr;
}

JsonValue& JsonValue::Add(JsonValue v) {
    items_.push_back(std::move(v));
    return items_.back();
}

// A known key keeps its first position and only takes the new value, so insertion order survives;
// the returned reference lasts until members_ next grows.
JsonValue& JsonValue::Set(const std::string& key, JsonValue v) {
    for (auto& m : members_) {
        if (m.first == key) {
            m.second = std::move(v);
            return m.second;
        }
    }
    members_.emplace_back(key, std::move(v));
    return members_.back().second;
}

static void WriteString(std::string& out, const std::string& s) {
    out += '"';
    for (unsigned char c : s) {
        switch (c) {
            case '"':
                out += "\\\"";
                break;
            case '\\':
                out += "\\\\";
                break;
            case '\n':
                out += "\\n";
                break;
            case '\r':
                out += "\\r";
                break;
            case '\t':
                out += "\\t";
                break;
            default:
                if (c < 0x20) {
                    char buf[8];
                    std::snprintf(buf, sizeof buf, "\\u%04x", c);
                    out += buf;
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

namespace {

bool IsContainer(const JsonValue& v) { return v.IsArray() || v.IsObject(); }

// The top-level object, and an array of objects one level down (the parameter
// list), put each element on a line of its own so that backups diff line by line.
bool OneElementPerLine(const JsonValue& v, int depth) {
    // At depth 0 the container is always spread. At depth 1 only a non-empty array whose every
    // item is an array or object is spread, so [1, 2] stays on one line.
    if (depth == 0) return true;
    if (depth != 1 || !v.IsArray() || v.items().empty()) return false;
    for (const JsonValue& item : v.items()) {
        if (!IsContainer(item)) return false;
    }
    return true;
}

}  // namespace

void JsonValue::WriteTo(std::string& out, int depth) const {
    switch (type_) {
        case Type::Null:
            out += "null";
            break;
        case Type::Bool:
            out += bool_ ? "true" : "false";
            break;
        case Type::Number: {
            char buf[32];
            if (!std::isfinite(number_)) {
                out += "null";  // JSON has no spelling for these
                break;
            }
            // Whole numbers below 1e15 print as integers, and the bound keeps the cast within long
            // long, e.g. 3.0 gives "3". Others use %.17g so the double reads back unchanged, e.g.
            // 2.5 gives "2.5".
            if (std::floor(number_) == number_ && std::fabs(number_) < 1e15) {
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(number_));
            } else {
                std::snprintf(buf, sizeof buf, "%.17g", number_);
            }
            out += buf;
            break;
        }
        case Type::String:
            WriteString(out, string_);
            break;
        case Type::Array:
        case Type::Object: {
            const bool isObject = type_ == Type::Object;
            const size_t count = isObject ? members_.size() : items_.size();
            // Empty containers never spread and print as {} or []. Elements indent by 2*(depth+1)
            // spaces, and the closing bracket sits at 2*depth. Two top-level members a and b give
            // "{\n  \"a\": 1,\n  \"b\": 2\n}".
            const bool lines = count > 0 && OneElementPerLine(*this, depth);
            const std::string indent(static_cast<size_t>(depth + 1) * 2, ' ');
            out += isObject ? '{' : '[';
            for (size_t i = 0; i < count; ++i) {
                if (i) out += lines ? ",\n" : ", ";
                // The first element takes its line break here; later ones get theirs from ",\n".
                if (lines) out += (i ? "" : "\n") + indent;
                if (isObject) {
                    WriteString(out, members_[i].first);
                    out += ": ";
                    members_[i].second.WriteTo(out, depth + 1);
                } else {
                    items_[i].WriteTo(out, depth + 1);
                }
            }
            if (lines) out += "\n" + std::string(static_cast<size_t>(depth) * 2, ' ');
            out += isObject ? '}' : ']';
            break;
        }
    }
}

std::string JsonValue::Write() const {
    std::string out;
    WriteTo(out, 0);
    // Only the top-level call adds the final newline, since nested values are written through
    // WriteTo.
    out += '\n';
    return out;
}

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexValue(char c) {
    if (IsDigit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

// Errors name the offset of the character that is wrong (or the end of the text).
class JsonReader {
public:
    JsonReader(const std::string& t, std::string& e) : text_(t), error_(e) {}

    // The size bound is checked before any parsing. After the one value only blanks may follow, so
    // "1 2" fails with "unexpected text after the value at offset 2".
    bool Document(JsonValue& out) {
        if (text_.size() > kMaxJsonText) return Fail("file too large");
        if (!Value(out, 0)) return false;
        Skip();
        if (pos_ != text_.size()) return Fail("unexpected text after the value");
        return true;
    }

private:
    // Fail names the current position. FailAt names an earlier one, such as the backslash that
    // began a bad escape.
    bool Fail(const char* what) { return FailAt(what, pos_); }
    bool FailAt(const char* what, size_t at) {
        error_ = std::string(what) + " at offset " + std::to_string(at);
        return false;
    }
    bool AtEnd() const { return pos_ >= text_.size(); }
    void Skip() {
        while (!AtEnd() && (text_[pos_] == ' ' || text_[pos_] == '\n' || text_[pos_] == '\r' ||
                            text_[pos_] == '\t')) {
            ++pos_;
        }
    }
    // compare stops at the end of the text, so a cut-off "tru" fails here. "trueX" passes here and
    // fails in the caller at the X.
    bool Literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        if (text_.compare(pos_, n, word) != 0) return Fail("unknown word");
        pos_ += n;
        return true;
    }
    bool Value(JsonValue& out, int depth) {
        // The top-level value is at depth 0 and each container adds one, so a value reached below
        // 32 nested containers is refused before it is read.
        if (depth > kMaxDepth) return Fail("nested too deeply");
        Skip();
        if (AtEnd()) return Fail("unexpected end");
        char c = text_[pos_];
        if (c == '{') return ObjectValue(out, depth);
        if (c == '[') return ArrayValue(out, depth);
        if (c == '"') {
            std::string s;
            if (!StringValue(s)) return false;
            out = JsonValue::String(std::move(s));
            return true;
        }
        if (c == 't') {
            out = JsonValue::Bool(true);
            return Literal("true");
        }
        if (c == 'f') {
            out = JsonValue::Bool(false);
            return Literal("false");
        }
        if (c == 'n') {
            out = JsonValue();
            return Literal("null");
        }
        // Any other character is tried as a number. A stray ',' or ']' therefore fails there with
        // "expected a value".
        return NumberValue(out);
    }
    size_t Digits(size_t at) const {
        size_t n = 0;
        while (at + n < text_.size() && IsDigit(text_[at + n])) ++n;
        return n;
    }
    // JSON's own grammar: strtod alone would also take hex, "inf" and a leading '+'.
    bool NumberValue(JsonValue& out) {
        const size_t start = pos_;
        size_t at = pos_;
        if (at < text_.size() && text_[at] == '-') ++at;
        size_t n = Digits(at);
        if (n == 0) return Fail("expected a value");
        // Only the integer part is checked: "0", "-0" and "0.5" pass, while "01" fails at the
        // offset of that 0.
        if (n > 1 && text_[at] == '0') return FailAt("leading zero in a number", at);
        at += n;
        if (at < text_.size() && text_[at] == '.') {
            n = Digits(++at);
            if (n == 0) return FailAt("expected a digit", at);
            at += n;
        }
        if (at < text_.size() && (text_[at] == 'e' || text_[at] == 'E')) {
            ++at;
            if (at < text_.size() && (text_[at] == '+' || text_[at] == '-')) ++at;
            n = Digits(at);
            if (n == 0) return FailAt("expected a digit", at);
            at += n;
        }
        // strtod sees only the span already checked against the grammar. An overflow such as
        // "1e999" gives infinity and is refused with the number's start offset; an underflow reads
        // as a tiny value or zero and is kept.
        const double v = std::strtod(text_.substr(start, at - start).c_str(), nullptr);
        if (!std::isfinite(v)) return Fail("number out of range");
        pos_ = at;
        out = JsonValue::Number(v);
        return true;
    }
    bool StringValue(std::string& s) {
        // Entered on the opening quote. Characters are appended to `s`, so callers pass an empty
        // string.
        ++pos_;  // opening quote
        while (!AtEnd()) {
            const size_t at = pos_;
            char c = text_[pos_++];
            if (c == '"') return true;
            // Only raw bytes below 0x20 are refused; bytes of 0x80 and above pass into `s` as they
            // are.
            if (static_cast<unsigned char>(c) < 0x20) {
                return FailAt("control character in a string", at);
            }
            if (c != '\\') {
                s += c;
                continue;
            }
            // A backslash as the last byte falls through to "unterminated string".
            if (AtEnd()) break;
            char e = text_[pos_++];
            switch (e) {
                case '"':
                    s += '"';
                    break;
                case '\\':
                    s += '\\';
                    break;
                case '/':
                    s += '/';
                    break;
                case 'n':
                    s += '\n';
                    break;
                case 'r':
                    s += '\r';
                    break;
                case 't':
                    s += '\t';
                    break;
                case 'b':
                    s += '\b';
                    break;
                case 'f':
                    s += '\f';
                    break;
                case 'u': {
                    unsigned code = 0;
                    for (int i = 0; i < 4; ++i, ++pos_) {
                        int digit = AtEnd() ? -1 : HexValue(text_[pos_]);
                        if (digit < 0) return FailAt("bad escape", at);
                        code = code * 16 + static_cast<unsigned>(digit);
                    }
                    // Texts here are 8-bit; anything wider is not ours.
                    s += static_cast<char>(code <= 0xFF ? code : '?');
                    break;
                }
                default:
                    return FailAt("bad escape", at);
            }
        }
        return Fail("unterminated string");
    }
    // Past the blanks, the closing character at once: an empty array or object.
    bool ClosesAt(char close) {
        Skip();
        if (AtEnd() || text_[pos_] != close) return false;
        ++pos_;
        return true;
    }
    // After an array item or object member: ',' leads to the next, `close` ends the
    // container (`closed`); anything else fails with the container's own words.
    bool AfterItem(char close, const char* unterminated, const char* expected, bool& closed) {
        Skip();
        if (AtEnd()) return Fail(unterminated);
        const char c = text_[pos_];
        if (c != close && c != ',') return Fail(expected);
        ++pos_;
        closed = c == close;
        return true;
    }
    bool ArrayValue(JsonValue& out, int depth) {
        ++pos_;
        out = JsonValue::Array();
        // ClosesAt takes "[]" and "[ ]". Otherwise a value must come before every ',', so "[1,]"
        // and "[,1]" fail with "expected a value".
        bool closed = ClosesAt(']');
        while (!closed) {
            JsonValue item;
            if (!Value(item, depth + 1)) return false;
            out.Add(std::move(item));
            if (!AfterItem(']', "unterminated array", "expected ',' or ']'", closed)) return false;
        }
        return true;
    }
    bool ObjectValue(JsonValue& out, int depth) {
        ++pos_;
        out = JsonValue::Object();
        // Maps each name to its slot in members_. The reader, as a friend, writes members_
        // directly, so {"a":1,"a":2} leaves one member a with 2 in its first place.
        std::map<std::string, size_t> index;
        bool closed = ClosesAt('}');
        while (!closed) {
            Skip();
            // A trailing comma, as in {"a":1,}, fails here with "expected a name".
            if (AtEnd() || text_[pos_] != '"') return Fail("expected a name");
            std::string key;
            if (!StringValue(key)) return false;
            Skip();
            if (AtEnd() || text_[pos_] != ':') return Fail("expected ':'");
            ++pos_;
            JsonValue v;
            if (!Value(v, depth + 1)) return false;
            // A repeated name replaces the earlier value; the index keeps a
            // large object from costing a search per member.
            auto known = index.find(key);
            if (known != index.end()) {
                out.members_[known->second].second = std::move(v);
            } else {
                index.emplace(key, out.members_.size());
                out.members_.emplace_back(std::move(key), std::move(v));
            }
            if (!AfterItem('}', "unterminated object", "expected ',' or '}'", closed)) return false;
        }
        return true;
    }

    // Both are references to the caller's strings, which must outlive the reader; error_ is
    // written only on failure.
    const std::string& text_;
    std::string& error_;
    size_t pos_ = 0;
};

// On failure `out` may hold the part of the value built before the error.
bool ParseJson(const std::string& text, JsonValue& out, std::string& error) {
    JsonReader p(text, error);
    return p.Document(out);
}

}  // namespace komba
