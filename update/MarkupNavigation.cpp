/*
 * Moves three positions over the element index m_pos, where entry 0 sits above the root and a link
 * of 0 means none. FindElement steps main through parent's children, FindChildElement steps child
 * through main's children, and IntoElement and OutOfElement shift all three down or up a level.
 * GetChildData reads the child's text, raw from a CDATA section and otherwise entity-decoded.
 */
#include "update/Markup.h"

#include "update/MarkupScan.h"

namespace komba {

namespace {

struct Entity {
    std::string_view text;
    char replacement;
};

// Tried in this order; any other "&" stays as it is in the text.
constexpr Entity kEntities[] = {
    {"&lt;", '<'}, {"&amp;", '&'}, {"&gt;", '>'}, {"&apos;", '\''}, {"&quot;", '"'},
};

constexpr std::string_view kCdataOpen = "<![CDATA[";
constexpr std::string_view kCdataClose = "]]>";
constexpr size_t kShortestCdata = 12;  // "<![CDATA[]]>"

// Copies text, replacing each entity found at an '&'; an '&' that starts none of them is kept and
// scanning resumes after it, so "a&amp;b&x" gives "a&b&x".
std::string DecodeEntities(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t pos = 0;
    while (pos < text.size()) {
        const size_t amp = text.find('&', pos);
        if (amp == std::string_view::npos) {
            out.append(text.substr(pos));
            break;
        }
        out.append(text.substr(pos, amp - pos));
        pos = amp + 1;
        char replacement = '&';
        for (const Entity& entity : kEntities) {
            if (text.compare(amp, entity.text.size(), entity.text) == 0) {
                replacement = entity.replacement;
                pos = amp + entity.text.size();
                break;
            }
        }
        out.push_back(replacement);
    }
    return out;
}

}  // namespace

void CMarkup::ResetPosition() {
    m_parent = 0;
    m_main = 0;
    m_child = 0;
}

// The tag name is the word token right after '<', compared byte for byte: case matters, and
// "Version2" does not match "Version".
bool CMarkup::NameMatches(int index, const char* name) const {
    if (name == nullptr || *name == '\0') return true;
    const std::string_view doc(m_doc);
    size_t pos = static_cast<size_t>(m_pos[index].startTagBegin) + 1;
    const markup::Token token = markup::NextToken(doc, pos);
    return token.View(doc) == std::string_view(name);
}

int CMarkup::FindSibling(int first, const char* name) const {
    for (int index = first; index != 0; index = m_pos[index].nextSibling) {
        if (NameMatches(index, name)) return index;
    }
    return 0;
}

bool CMarkup::FindElement(const char* name) {
    if (m_pos[0].firstChild == 0) return false;
    // With main unset the search starts at parent's first child, otherwise just after main, so
    // repeated calls visit each matching sibling once.
    const int first = m_main != 0 ? m_pos[m_main].nextSibling : m_pos[m_parent].firstChild;
    const int found = FindSibling(first, name);
    if (found == 0) return false;
    m_parent = m_pos[found].parent;
    m_main = found;
    m_child = 0;
    return true;
}

bool CMarkup::FindChildElement(const char* name) {
    // Without main, the first child of parent (the root at top level) becomes main before its
    // children are searched.
    if (m_main == 0 && !FindElement(nullptr)) return false;
    const int first = m_child != 0 ? m_pos[m_child].nextSibling : m_pos[m_main].firstChild;
    const int found = FindSibling(first, name);
    if (found == 0) return false;
    m_child = found;
    m_main = m_pos[found].parent;
    m_parent = m_pos[m_main].parent;
    return true;
}

bool CMarkup::IntoElement() {
    if (m_main == 0) return false;
    m_parent = m_main;
    // With no child position main becomes 0, and the next FindElement starts at the new parent's
    // first child.
    m_main = m_child;
    m_child = 0;
    return true;
}

bool CMarkup::OutOfElement() {
    if (m_parent == 0) return false;
    m_child = m_main;
    m_main = m_parent;
    m_parent = m_pos[m_parent].parent;
    return true;
}

std::string CMarkup::GetChildData() const {
    if (m_child == 0) return std::string();
    const ElemPos& elem = m_pos[m_child];
    // An element with child elements, or written <x/> (endTagEnd equal to startTagEnd), has no
    // data.
    if (elem.firstChild != 0 || elem.endTagEnd == elem.startTagEnd) return std::string();
    const std::string_view doc(m_doc);
    const size_t begin = static_cast<size_t>(elem.startTagEnd) + 1;
    const size_t end = static_cast<size_t>(elem.endTagBegin);
    size_t start = begin;
    while (start < end && markup::IsBlank(doc[start])) ++start;
    // Blanks are skipped only to spot CDATA; 12 is an empty section's length. The section is
    // returned raw only when its "]]>" lies inside the element, dropping text after it; otherwise
    // the whole text, leading blanks included, is decoded.
    if (end - start >= kShortestCdata && doc.compare(start, kCdataOpen.size(), kCdataOpen) == 0) {
        const size_t textBegin = start + kCdataOpen.size();
        const size_t close = doc.find(kCdataClose, textBegin);
        if (close != std::string_view::npos && close + kCdataClose.size() <= end) {
            return std::string(doc.substr(textBegin, close - textBegin));
        }
    }
    return DecodeEntities(doc.substr(begin, end - begin));
}

}  // namespace komba
