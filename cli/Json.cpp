/*
 * Holds a small JSON value model and its reader and writer. A JsonValue is null, bool, number,
 * string, array or object; the static makers build one, and Add and Set fill it, with object
 * members kept in insertion order in a vector. Write renders a value with the top level broken
 * over lines and everything below it on one line. ParseJson runs a recursive-descent Parser that
 * keeps the position and error, is bounded by a size limit and a nesting limit, and reports the
 * first error with its byte offset.
 */
#include "cli/Json.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace komba {

namespace {
// The document is depth 0, and any value deeper than 32 fails with "nested too deeply", which
// bounds the parser's recursion.
constexpr int kMaxDepth = 32;
// 1,048,576 bytes; a longer text is refused before any parsing.
constexpr size_t kMaxText = 1 << 20;
}  // namespace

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

// A linear search that returns the first member with the key, or null when there is none; a
// non-object has no members, so it gives null too.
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

// An existing key is replaced in place, keeping its position, so a parsed object with a repeated
// key keeps the first position and the last value.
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
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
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

void JsonValue::WriteTo(std::string& out, int depth) const {
    switch (type_) {
        case Type::Null: out += "null"; break;
        case Type::Bool: out += bool_ ? "true" : "false"; break;
        case Type::Number: {
            char buf[32];
            // Whole numbers below 1e15 in magnitude print as integers (3.0 gives 3); other numbers
            // use 17 significant digits, enough to read back the same double.
            if (std::floor(number_) == number_ && std::fabs(number_) < 1e15) {
                std::snprintf(buf, sizeof buf, "%lld", static_cast<long long>(number_));
            } else {
                std::snprintf(buf, sizeof buf, "%.17g", number_);
            }
            out += buf;
            break;
        }
        case Type::String: WriteString(out, string_); break;
        case Type::Array: {
            out += '[';
            for (size_t i = 0; i < items_.size(); ++i) {
                // Each top-level array item after the first starts a new line with one space of
                // indent; nested items stay on one line.
                if (i) out += depth == 0 ? ",\n " : ", ";
                items_[i].WriteTo(out, depth + 1);
            }
            out += ']';
            break;
        }
        case Type::Object: {
            out += '{';
            for (size_t i = 0; i < members_.size(); ++i) {
                if (i) out += ", ";
                // Each top-level member goes on its own line with two spaces of indent, and the
                // closing brace on a line of its own; an empty object stays {}.
                if (depth == 0) out += "\n  ";
                WriteString(out, members_[i].first);
                out += ": ";
                members_[i].second.WriteTo(out, depth + 1);
            }
            if (depth == 0 && !members_.empty()) out += '\n';
            out += '}';
            break;
        }
    }
}

std::string JsonValue::Write() const {
    std::string out;
    WriteTo(out, 0);
    // The document ends with a newline.
    out += '\n';
    return out;
}

namespace {

class Parser {
public:
    // The parser keeps references to the text and the error string, so both must outlive it;
    // ParseJson's arguments do.
    Parser(const std::string& t, std::string& e) : text_(t), error_(e) {}

    bool Document(JsonValue& out) {
        if (text_.size() > kMaxText) return Fail("file too large");
        if (!Value(out, 0)) return false;
        Skip();
        // Only whitespace may follow the value: "1 2" fails at offset 2.
        if (pos_ != text_.size()) return Fail("unexpected text after the value");
        return true;
    }

private:
    // Always returns false, so a failure reads as "return Fail(...)"; the offset is where pos_
    // stands when the error is found.
    bool Fail(const char* what) {
        error_ = std::string(what) + " at offset " + std::to_string(pos_);
        return false;
    }
    void Skip() {
        while (pos_ < text_.size() && (text_[pos_] == ' ' || text_[pos_] == '\n' ||
                                       text_[pos_] == '\r' || text_[pos_] == '\t')) {
            ++pos_;
        }
    }
    bool Literal(const char* word) {
        size_t n = std::char_traits<char>::length(word);
        // Near the end of the text compare only sees the shorter remainder, so "tru" at the end
        // fails as an unknown word.
        if (text_.compare(pos_, n, word) != 0) return Fail("unknown word");
        pos_ += n;
        return true;
    }
    bool Value(JsonValue& out, int depth) {
        if (depth > kMaxDepth) return Fail("nested too deeply");
        Skip();
        if (pos_ >= text_.size()) return Fail("unexpected end");
        char c = text_[pos_];
        if (c == '{') return ObjectValue(out, depth);
        if (c == '[') return ArrayValue(out, depth);
        if (c == '"') {
            std::string s;
            if (!StringValue(s)) return false;
            out = JsonValue::String(std::move(s));
            return true;
        }
        if (c == 't') { out = JsonValue::Bool(true); return Literal("true"); }
        if (c == 'f') { out = JsonValue::Bool(false); return Literal("false"); }
        if (c == 'n') { out = JsonValue(); return Literal("null"); }
        // Any other first character is tried as a number.
        return NumberValue(out);
    }
    bool NumberValue(JsonValue& out) {
        const char* begin = text_.c_str() + pos_;
        char* end = nullptr;
        // strtod reads the number; if it reads nothing, or the value overflows to infinity
        // (1e400), the text is not a value.
        double v = std::strtod(begin, &end);
        if (end == begin || !std::isfinite(v)) return Fail("expected a value");
        pos_ += static_cast<size_t>(end - begin);
        out = JsonValue::Number(v);
        return true;
    }
    bool StringValue(std::string& s) {
        // pos_ stands on the opening quote, which Value or ObjectValue has already checked.
        ++pos_;  // opening quote
        while (pos_ < text_.size()) {
            char c = text_[pos_++];
            if (c == '"') return true;
            if (c != '\\') {
                // Raw bytes are copied as they are, control characters included.
                s += c;
                continue;
            }
            if (pos_ >= text_.size()) break;
            char e = text_[pos_++];
            switch (e) {
                case '"': s += '"'; break;
                case '\\': s += '\\'; break;
                case '/': s += '/'; break;
                case 'n': s += '\n'; break;
                case 'r': s += '\r'; break;
                case 't': s += '\t'; break;
                case 'b': s += '\b'; break;
                case 'f': s += '\f'; break;
                case 'u': {
                    if (pos_ + 4 > text_.size()) return Fail("bad escape");
                    unsigned code = 0;
                    if (std::sscanf(text_.c_str() + pos_, "%4x", &code) != 1) {
                        return Fail("bad escape");
                    }
                    pos_ += 4;
                    // Texts here are 8-bit; anything wider is not ours.
                    s += static_cast<char>(code <= 0xFF ? code : '?');
                    break;
                }
                default: return Fail("bad escape");
            }
        }
        return Fail("unterminated string");
    }
    bool ArrayValue(JsonValue& out, int depth) {
        ++pos_;
        out = JsonValue::Array();
        Skip();
        // An empty array closes at once. After an item only "," or "]" may follow, so in "[1,]"
        // the "]" is read as a value and fails.
        if (pos_ < text_.size() && text_[pos_] == ']') { ++pos_; return true; }
        while (true) {
            JsonValue item;
            if (!Value(item, depth + 1)) return false;
            out.Add(std::move(item));
            Skip();
            if (pos_ >= text_.size()) return Fail("unterminated array");
            char c = text_[pos_++];
            if (c == ']') return true;
            if (c != ',') return Fail("expected ',' or ']'");
        }
    }
    bool ObjectValue(JsonValue& out, int depth) {
        ++pos_;
        out = JsonValue::Object();
        Skip();
        if (pos_ < text_.size() && text_[pos_] == '}') { ++pos_; return true; }
        while (true) {
            Skip();
            if (pos_ >= text_.size() || text_[pos_] != '"') return Fail("expected a name");
            std::string key;
            if (!StringValue(key)) return false;
            Skip();
            if (pos_ >= text_.size() || text_[pos_] != ':') return Fail("expected ':'");
            ++pos_;
            JsonValue v;
            if (!Value(v, depth + 1)) return false;
            // Set, not append: a repeated key replaces the earlier value.
            out.Set(key, std::move(v));
            Skip();
            if (pos_ >= text_.size()) return Fail("unterminated object");
            char c = text_[pos_++];
            if (c == '}') return true;
            if (c != ',') return Fail("expected ',' or '}'");
        }
    }

    const std::string& text_;
    std::string& error_;
    size_t pos_ = 0;
};

}  // namespace

bool ParseJson(const std::string& text, JsonValue& out, std::string& error) {
    Parser p(text, error);
    return p.Document(out);
}

}  // namespace komba
