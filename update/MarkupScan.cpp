/*
 * Splits the document into tokens and skips nodes that hold no elements. A 256-entry table sorts
 * bytes into blanks, delimiters and the rest; NextToken uses it to return one quoted string,
 * delimiter or word at a time, and SkipNode moves past a processing instruction, CDATA section,
 * comment or declaration.
 */
#include "update/MarkupScan.h"

#include <array>

namespace komba {
namespace markup {

namespace {

enum CharClass : unsigned char { kOther = 0, kBlankChar = 1, kDelimiterChar = 2 };

constexpr std::array<unsigned char, 256> MakeClasses() {
    std::array<unsigned char, 256> classes{};
    // Blanks are marked as delimiters too, so one test ends a word at either.
    for (unsigned char c : {' ', '\t', '\r', '\n'}) classes[c] = kBlankChar | kDelimiterChar;
    for (unsigned char c : {'<', '>', '=', '\\', '/', '?', '!'}) classes[c] = kDelimiterChar;
    return classes;
}

constexpr std::array<unsigned char, 256> kClasses = MakeClasses();

// The cast keeps bytes above 127 from indexing negatively; they are kOther and so belong to words.
unsigned char ClassOf(char c) {
    return kClasses[static_cast<unsigned char>(c)];
}

// Offset just past the first occurrence of closing at or after from.
bool SkipPast(std::string_view text, size_t from, std::string_view closing, size_t& pos) {
    const size_t found = text.find(closing, from);
    if (found == std::string_view::npos) return false;
    pos = found + closing.size();
    return true;
}

// A declaration such as DOCTYPE may carry an internal subset in square brackets
// whose markup holds ">" characters of its own.
bool SkipDeclaration(std::string_view text, size_t from, size_t& pos) {
    // Counts '[' minus ']' inside words so a '>' in an internal subset is passed over: in
    // <!DOCTYPE a [<!ENTITY x "y">]> the '>' after "y" comes at depth 1, and the last one, at
    // depth 0, ends the node.
    int brackets = 0;
    size_t cursor = from;
    for (;;) {
        const Token token = NextToken(text, cursor);
        switch (token.kind) {
        case TokenKind::kEnd:
            return false;
        case TokenKind::kQuoted:
            // An unclosed quote ran to the end of the text, so the node fails.
            if (token.end - token.begin < 2 || text[token.end - 1] != text[token.begin]) {
                return false;
            }
            break;
        case TokenKind::kDelimiter:
            if (brackets <= 0 && text[token.begin] == '>') {
                pos = token.end;
                return true;
            }
            break;
        case TokenKind::kWord:
            for (size_t i = token.begin; i < token.end; ++i) {
                if (text[i] == '[') ++brackets;
                if (text[i] == ']') --brackets;
            }
            break;
        }
    }
}

}  // namespace

bool IsBlank(char c) {
    return (ClassOf(c) & kBlankChar) != 0;
}

Token NextToken(std::string_view text, size_t& pos) {
    const size_t size = text.size();
    while (pos < size && IsBlank(text[pos])) ++pos;
    Token token;
    token.begin = pos;
    if (pos >= size) {
        token.end = pos;
        return token;
    }
    const char first = text[pos];
    if (first == '"' || first == '\'') {
        token.kind = TokenKind::kQuoted;
        const size_t closing = text.find(first, pos + 1);
        pos = closing == std::string_view::npos ? size : closing + 1;
    } else if (ClassOf(first) & kDelimiterChar) {
        token.kind = TokenKind::kDelimiter;
        ++pos;
    } else {
        // Quotes and brackets inside a word stay part of it.
        token.kind = TokenKind::kWord;
        ++pos;
        while (pos < size && !(ClassOf(text[pos]) & kDelimiterChar)) ++pos;
    }
    token.end = pos;
    return token;
}

bool SkipNode(std::string_view text, const Token& marker, size_t& pos) {
    const size_t after = marker.end;
    // After '!' only the next character decides: '[' is taken as CDATA and '-' as a comment
    // without checking the rest of the opener.
    if (text[marker.begin] == '?') return SkipPast(text, after, "?>", pos);
    if (after < text.size() && text[after] == '[') return SkipPast(text, after + 1, "]]>", pos);
    if (after < text.size() && text[after] == '-') return SkipPast(text, after + 1, "-->", pos);
    return SkipDeclaration(text, after, pos);
}

}  // namespace markup
}  // namespace komba
