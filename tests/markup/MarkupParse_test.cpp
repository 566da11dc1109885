// Which documents index and which fail, with the parse error each failure keeps.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "update/Markup.h"

namespace komba {
namespace {

// One table row: a document, whether SetDocument accepts it, and the error text GetError keeps
// afterwards.
struct ParseCase {
    const char* label;
    const char* document;
    bool parses;
    const char* error;  // kept parse error; "" when none
};


// gtest prints a row by its label in failure messages.
void PrintTo(const ParseCase& c, std::ostream* os) {
    *os << c.label;
}

// Accepted rows show that quoted values, comments, instructions, CDATA and doctype subsets hide
// any < or > inside them, and that reading stops once the root closes. Rejected rows pair each
// kind of broken markup with its kept message; the last two fail with no message at all.
const ParseCase kParseCases[] = {
    {"empty element", "<a/>", true, ""},
    {"element with end tag", "<a></a>", true, ""},
    {"blanks inside tags", "< a\t>x</ a\r\n>", true, ""},
    {"attributes, > inside a quoted value", "<a x=\"1>2\" y='/'>t</a>", true, ""},
    {"empty element with attribute", "<a><b k=v/></a>", true, ""},
    {"declaration and comment first", "<?xml version=\"1.0\"?>\n<!-- <x> -->\n<r/>", true, ""},
    {"doctype with internal subset",
     "<!DOCTYPE r [ <!ELEMENT r ANY> <!ENTITY e \"]>\"> ]>\n<r/>", true, ""},
    {"comment, instruction and CDATA in content",
     "<r><!-- </r> --><?pi </r> ?><![CDATA[</r>]]><a/></r>", true, ""},
    {"content after the root is not read", "<r/><unclosed>", true, ""},
    {"mismatched end tag", "<r><a><b>t</c></a></r>", false, "End tag does not correspond to b"},
    {"end tag of the parent closes a child", "<r><a></r></a>", false,
     "End tag does not correspond to a"},
    {"no end tag", "<r><a/>", false, "Element tag not found"},
    {"end tag cut after slash", "<r></", false, "End tag not completed for element r"},
    {"end tag cut after name", "<r></r", false, "End tag not completed for element r"},
    {"start tag cut", "<r><a x='1'", false, "End of tag not found"},
    {"unclosed quote in start tag", "<r a='>x</r>", false, "End of tag not found"},
    {"tag starts with quote", "<'r'/>", false, "Tag starts with quote"},
    {"lone < at the end", "<r><", false, "Abrupt end within tag"},
    {"unterminated comment", "<!-- no end <r/>", false, "Invalid node"},
    {"unterminated instruction", "<?xml <r/>", false, "Invalid node"},
    {"unterminated CDATA in content", "<r><![CDATA[x</r>", false, "Invalid node"},
    {"unterminated doctype", "<!DOCTYPE r [ <r/>", false, "Invalid node"},
    {"text without tags", "no markup here", false, "Element tag not found"},
    {"only a comment", "<!-- c -->", false, "Element tag not found"},
    {"end tag first", "</r>", false, ""},
    {"empty text", "", false, ""},
};

class ParseTable : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseTable, ResultErrorAndFinds) {
    const ParseCase& c = GetParam();
    CMarkup doc;
    EXPECT_EQ(doc.SetDocument(c.document), c.parses);
    EXPECT_EQ(doc.GetError(), c.error);
    // A failed document has no elements at all; a parsed one has its root.
    EXPECT_EQ(doc.FindElement(), c.parses);
    // ResetPosition returns to the start, so the FindElement just made does not affect the child
    // find below.
    doc.ResetPosition();
    if (!c.parses) {
        // A failed document also yields no child from the start position.
        EXPECT_FALSE(doc.FindChildElement());
    }
}

INSTANTIATE_TEST_SUITE_P(Documents, ParseTable, ::testing::ValuesIn(kParseCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// A null C string is read as empty text: like the empty row it fails, and the r parsed before it
// is gone.
TEST(MarkupParse, NullTextIsAnEmptyDocument) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument("<r/>"));
    EXPECT_FALSE(doc.SetDocument(static_cast<const char*>(nullptr)));
    EXPECT_FALSE(doc.FindElement());
}

// GetErrorOffset gives the index of the end tag that did not match: in "<r><a><b>t</c></a></r>",
// "</c>" starts at 10.
TEST(MarkupParse, ErrorOffsetPointsAtTheOffendingTag) {
    CMarkup doc;
    const std::string text = "<r><a><b>t</c></a></r>";
    ASSERT_FALSE(doc.SetDocument(text));
    EXPECT_EQ(doc.GetErrorOffset(), text.find("</c>"));
}

// A failed SetDocument keeps nothing of the earlier document: the child position on a is lost and
// reads empty.
TEST(MarkupParse, FailureDropsThePreviousDocument) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument("<r><a>1</a></r>"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_FALSE(doc.SetDocument("<r><a>1</b></r>"));
    EXPECT_FALSE(doc.FindChildElement("a"));
    EXPECT_EQ(doc.GetChildData(), "");
    // And a good document afterwards parses from a clean state.
    EXPECT_TRUE(doc.SetDocument("<r><a>2</a></r>"));
    EXPECT_TRUE(doc.GetError().empty());
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(doc.GetChildData(), "2");
}

// The string form takes its length from the string, so the NUL inside a's text is kept. The length
// of 17 covers "<r><a>x", the NUL, and "y</a></r>".
TEST(MarkupParse, EmbeddedNulIsPartOfAStringDocument) {
    CMarkup doc;
    const std::string text("<r><a>x\0y</a></r>", 17);
    ASSERT_TRUE(doc.SetDocument(text));
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(doc.GetChildData(), std::string("x\0y", 3));
    // The C-string form stops at the NUL, leaving <r><a>x unfinished.
    EXPECT_FALSE(doc.SetDocument(text.c_str()));
}

// Builds depth levels of n elements, for example Nested(2) is "<n><n></n></n>".
std::string Nested(int depth) {
    std::string text;
    for (int i = 0; i < depth; ++i) text += "<n>";
    for (int i = 0; i < depth; ++i) text += "</n>";
    return text;
}

// Counting the root, Flat(n) holds n + 1 elements.
std::string Flat(int children) {
    std::string text = "<r>";
    for (int i = 0; i < children; ++i) text += "<a/>";
    return text + "</r>";
}

// Exactly kMaxDepth levels parse; one more fails with the depth message and leaves no root to
// find.
TEST(MarkupLimits, NestingDepthIsBounded) {
    CMarkup doc;
    EXPECT_TRUE(doc.SetDocument(Nested(CMarkup::kMaxDepth)));
    EXPECT_FALSE(doc.SetDocument(Nested(CMarkup::kMaxDepth + 1)));
    EXPECT_EQ(doc.GetError(), "Elements nested too deeply");
    EXPECT_FALSE(doc.FindElement());
}

// Because the root counts too, kMaxElements - 1 children give exactly kMaxElements elements and
// pass, while kMaxElements children are one over.
TEST(MarkupLimits, ElementCountIsBounded) {
    CMarkup doc;
    EXPECT_TRUE(doc.SetDocument(Flat(CMarkup::kMaxElements - 1)));
    EXPECT_FALSE(doc.SetDocument(Flat(CMarkup::kMaxElements)));
    EXPECT_EQ(doc.GetError(), "Too many elements");
}

// The text is exactly kMaxDocumentLength characters: "<r>" is padded with x up to
// kMaxDocumentLength - 4, then "</r>" adds the last four.
TEST(MarkupLimits, DocumentLengthIsBounded) {
    CMarkup doc;
    std::string text = "<r>";
    text.resize(CMarkup::kMaxDocumentLength - 4, 'x');
    text += "</r>";
    EXPECT_TRUE(doc.SetDocument(text));
    // One more x inside the root puts the text one character over the bound.
    text.insert(3, "x");
    EXPECT_FALSE(doc.SetDocument(text));
    EXPECT_EQ(doc.GetError(), "Document too large");
    EXPECT_FALSE(doc.FindElement());
}

}  // namespace
}  // namespace komba
