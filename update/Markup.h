#pragma once
// CMarkup: the update description's reader. It keeps the document as one string
// plus an index of its elements and moves through them with three positions
// (parent, main, child). Reading only; a malformed document has no elements.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace komba {

// One element of the index; offsets are byte offsets into the document.
struct ElemPos {
    int32_t startTagBegin = 0;  // "<" of the start tag
    int32_t startTagEnd = 0;    // ">" of the start tag
    int32_t endTagBegin = 0;    // "<" of the end tag; startTagEnd - 1 for <x/>
    int32_t endTagEnd = 0;      // ">" that ends the element; startTagEnd for <x/>
    int32_t parent = 0;         // 0 for the root
    int32_t firstChild = 0;
    int32_t nextSibling = 0;
};

class CMarkup {
public:
    // A server decides what we parse: these bound the memory and the stack one
    // document can cost. A larger or deeper document fails like a malformed one.
    static constexpr size_t kMaxDocumentLength = 64u * 1024 * 1024;
    static constexpr int kMaxDepth = 256;
    static constexpr int kMaxElements = 1 << 20;

    CMarkup();
    virtual ~CMarkup();

    // Replaces the document and indexes it; true when a root element parsed
    // without error. A null text is an empty document.
    bool SetDocument(const char* text);
    bool SetDocument(std::string_view text);

    void ResetPosition();
    // Null or empty name matches any element.
    bool FindElement(const char* name = nullptr);
    bool FindChildElement(const char* name = nullptr);
    bool IntoElement();
    bool OutOfElement();
    // Text of the child position's element, entities decoded.
    std::string GetChildData() const;

    // The last parse error, empty when the last document parsed (or was empty),
    // and the offset the parser had reached.
    const std::string& GetError() const { return m_error; }
    size_t GetErrorOffset() const { return m_errorOffset; }

private:
    int ParseElement(int parent, size_t& cursor, int depth);
    int ParseEndTag(int index, std::string_view name, size_t cursor);
    int Fail(const std::string& message, size_t offset);
    bool TakeEntry(int& index);
    bool NameMatches(int index, const char* name) const;
    int FindSibling(int first, const char* name) const;

    std::string m_doc;
    std::string m_error;
    size_t m_errorOffset = 0;
    std::vector<ElemPos> m_pos;  // size() is the next free position
    int m_parent = 0;
    int m_main = 0;
    int m_child = 0;
};

}  // namespace komba
