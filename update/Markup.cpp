/*
 * Parses a whole markup document once into a flat index, m_pos. Entry 0 is a root above the
 * document element, and each later entry holds byte offsets of its start and end tags plus parent,
 * first-child and next-sibling indices. SetDocument copies the text and starts ParseElement, which
 * recurses through nested elements with the MarkupScan tokenizer; ParseEndTag checks each closing
 * tag against its element's name. Fail records a message and byte offset and returns -1, which
 * unwinds the recursion, and after any failure the index is cut back to the lone root entry.
 */
#include "update/Markup.h"

#include "update/MarkupScan.h"

namespace komba {

using markup::NextToken;
using markup::SkipNode;
using markup::Token;
using markup::TokenKind;

namespace {

constexpr size_t kNotFound = std::string_view::npos;

int32_t Offset(size_t offset) {
    return static_cast<int32_t>(offset);
}

}  // namespace

// The index starts with just the root entry, the same state a failed parse leaves.
CMarkup::CMarkup() : m_pos(1) {}

CMarkup::~CMarkup() = default;

bool CMarkup::SetDocument(const char* text) {
    return SetDocument(text ? std::string_view(text) : std::string_view());
}

bool CMarkup::SetDocument(std::string_view text) {
    ResetPosition();
    m_error.clear();
    m_errorOffset = 0;
    m_pos.clear();
    bool parsed = false;
    // The size limit is checked before the copy, so an oversized text is never stored.
    if (text.size() > kMaxDocumentLength) {
        m_doc.clear();
        m_error = "Document too large";
    } else {
        m_doc.assign(text.data(), text.size());
        // Reserves one entry per 64 bytes plus 8; for example, a 6400-byte document reserves 108.
        m_pos.reserve(m_doc.size() / 64 + 8);
        m_pos.emplace_back();
        if (!m_doc.empty()) {
            size_t cursor = 0;
            // The document element is parsed at depth 1, its children at depth 2, and so on up to
            // kMaxDocumentDepth... An empty text parses to nothing and returns false.
            const int root = ParseElement(0, cursor, 1);
            if (root > 0) {
                m_pos[0].firstChild = root;
                parsed = true;
            }
        }
    }
    if (!parsed) {
        // Whatever was indexed before the failure goes: no element is findable.
        m_pos.assign(1, ElemPos{});
    }
    ResetPosition();
    return parsed;
}

int CMarkup::Fail(const std::string& message, size_t offset) {
    m_error = message;
    m_errorOffset = offset;
    return -1;
}

// Refuses a new entry once the index exceeds kMaxElements. Otherwise it grows capacity by half
// plus one, for example 108 to 163, before appending.
bool CMarkup::TakeEntry(int& index) {
    if (m_pos.size() > static_cast<size_t>(kMaxElements)) return false;
    if (m_pos.size() == m_pos.capacity()) m_pos.reserve(m_pos.capacity() * 3 / 2 + 1);
    index = static_cast<int>(m_pos.size());
    m_pos.emplace_back();
    return true;
}

// Parses the next element under parent, starting at cursor. Returns its index,
// 0 when the parent's end tag comes first (cursor then sits on its "<"), or -1
// when the document is malformed.
int CMarkup::ParseElement(int parent, size_t& cursor, int depth) {
    const std::string_view doc(m_doc);
    size_t tagBegin = 0;
    Token name;
    // "<?" and "<!" nodes are skipped whole. "</" means the parent's end tag comes first, and any
    // other token is the new element's name.
    for (;;) {
        tagBegin = doc.find('<', cursor);
        if (tagBegin == kNotFound) return Fail("Element tag not found", cursor);
        size_t pos = tagBegin + 1;
        const Token token = NextToken(doc, pos);
        if (token.kind == TokenKind::kEnd) return Fail("Abrupt end within tag", tagBegin);
        if (token.kind == TokenKind::kQuoted) return Fail("Tag starts with quote", tagBegin);
        if (token.Is('?', doc) || token.Is('!', doc)) {
            if (!SkipNode(doc, token, pos)) return Fail("Invalid node", tagBegin);
            cursor = pos;
            continue;
        }
        if (token.Is('/', doc)) {
            cursor = tagBegin;
            return 0;
        }
        name = token;
        break;
    }
    if (depth > kMaxDepth) return Fail("Elements nested too deeply", tagBegin);

    // The start tag ends at the first ">" that is not inside a quoted value.
    size_t pos = name.begin;
    size_t tagEnd = kNotFound;
    // Quoted values come back as single tokens, so a ">" inside quotes does not end the tag.
    while (tagEnd == kNotFound) {
        const Token token = NextToken(doc, pos);
        if (token.kind == TokenKind::kEnd) return Fail("End of tag not found", tagBegin);
        if (token.Is('>', doc)) tagEnd = token.begin;
    }

    int index = 0;
    if (!TakeEntry(index)) return Fail("Too many elements", tagBegin);
    m_pos[index].parent = parent;
    m_pos[index].startTagBegin = Offset(tagBegin);
    m_pos[index].startTagEnd = Offset(tagEnd);
    // A "/" right before ">" marks an empty element, whose end tag is those two characters. For
    // example, "<a/>" at offset 0 gives start 0..3, end 2..3, and the cursor moves to 4.
    if (doc[tagEnd - 1] == '/') {
        m_pos[index].endTagBegin = Offset(tagEnd - 1);
        m_pos[index].endTagEnd = Offset(tagEnd);
        cursor = tagEnd + 1;
        return index;
    }

    size_t childCursor = tagEnd + 1;
    int previous = 0;
    // The first child sets firstChild and each later one hangs on the previous child's
    // nextSibling. The cursor moves past each child's closing ">".
    for (;;) {
        const int child = ParseElement(index, childCursor, depth + 1);
        if (child < 0) return -1;
        if (child == 0) break;
        if (previous == 0) {
            m_pos[index].firstChild = child;
        } else {
            m_pos[previous].nextSibling = child;
        }
        previous = child;
        childCursor = static_cast<size_t>(m_pos[child].endTagEnd) + 1;
    }
    // The loop stops with childCursor on the "<" of this element's end tag, where ParseEndTag
    // looks again.
    const int result = ParseEndTag(index, name.View(doc), childCursor);
    if (result > 0) cursor = static_cast<size_t>(m_pos[index].endTagEnd) + 1;
    return result;
}

// Expects "<", "/", the same name, then tokens up to ">". Running out of text at any of these
// steps gives "End tag not completed", and a different name, such as "</c>" closing "<b>", gives
// "End tag does not correspond to b".
int CMarkup::ParseEndTag(int index, std::string_view name, size_t cursor) {
    const std::string_view doc(m_doc);
    const std::string named(name);
    const size_t endBegin = doc.find('<', cursor);
    if (endBegin == kNotFound) return Fail("End tag of " + named + " element not found", cursor);
    size_t pos = endBegin + 1;
    const Token slash = NextToken(doc, pos);
    if (slash.kind != TokenKind::kEnd) {
        if (!slash.Is('/', doc)) return Fail("Expecting end tag of element " + named, endBegin);
        const Token endName = NextToken(doc, pos);
        if (endName.kind != TokenKind::kEnd) {
            if (endName.View(doc) != name) {
                return Fail("End tag does not correspond to " + named, endBegin);
            }
            for (Token token = NextToken(doc, pos); token.kind != TokenKind::kEnd;
                 token = NextToken(doc, pos)) {
                if (token.Is('>', doc)) {
                    m_pos[index].endTagBegin = Offset(endBegin);
                    m_pos[index].endTagEnd = Offset(token.begin);
                    return index;
                }
            }
        }
    }
    return Fail("End tag not completed for element " + named, endBegin);
}

}  // namespace komba
