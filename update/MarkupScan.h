#pragma once
// Tokens of the XML reader. Offsets are byte offsets into the document; the
// reader never copies the document to tokenize it.
#include <cstddef>
#include <string_view>

namespace komba {
namespace markup {

enum class TokenKind {
    kEnd,        // only white space (or nothing) was left
    kQuoted,     // "..." or '...', quotes included; runs to the end when unclosed
    kDelimiter,  // one of  < > = \ / ? !  on its own
    kWord,       // anything else, up to the next delimiter or white space
};

struct Token {
    TokenKind kind = TokenKind::kEnd;
    size_t begin = 0;
    size_t end = 0;  // one past the last character

    bool Is(char c, std::string_view text) const {
        return kind == TokenKind::kDelimiter && text[begin] == c;
    }
    std::string_view View(std::string_view text) const {
        return text.substr(begin, end - begin);
    }
};

bool IsBlank(char c);

// Reads the token at or after pos and moves pos past it.
Token NextToken(std::string_view text, size_t& pos);

// Skips a "<?" or "<!" node (processing instruction, comment, CDATA section,
// declaration) given its "?" or "!" token; on success pos is just past the node.
bool SkipNode(std::string_view text, const Token& marker, size_t& pos);

}  // namespace markup
}  // namespace komba
