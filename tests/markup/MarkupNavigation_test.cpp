// Moving through a document: finds go forward in document order, a failed find
// leaves every position where it was.
#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "update/Markup.h"

namespace komba {
namespace {

// Texts of the children found one after the other by name ("" = any name).
std::vector<std::string> FindInTurn(CMarkup& doc, const std::vector<const char*>& names) {
    std::vector<std::string> found;
    for (const char* name : names) {
        found.push_back(doc.FindChildElement(name) ? doc.GetChildData() : "-");
    }
    return found;
}

struct FindCase {
    const char* label;
    const char* document;
    std::vector<const char*> names;
    std::vector<std::string> expected;  // "-" where the find fails
};


void PrintTo(const FindCase& c, std::ostream* os) {
    *os << c.label;
}

const FindCase kFindCases[] = {
    {"in order", "<r><b>1</b><c>2</c></r>", {"b", "c"}, {"1", "2"}},
    {"earlier name is not found again; position stays",
     "<r><b>1</b><c>2</c><d>3</d></r>", {"c", "b", "d"}, {"2", "-", "3"}},
    {"repeated name steps to the next one",
     "<r><a>1</a><x/><a>2</a><a>3</a></r>", {"a", "a", "a", "a"}, {"1", "2", "3", "-"}},
    {"any name", "<r><a>1</a><b>2</b></r>", {"", nullptr, ""}, {"1", "2", "-"}},
    {"case matters", "<r><Version>7</Version></r>", {"version", "Version"}, {"-", "7"}},
    {"name is the whole tag name", "<r><Version>1</Version><Ver>2</Ver><Version>3</Version></r>",
     {"Ver", "Version"}, {"2", "3"}},
    {"grandchildren are not children", "<r><a><b>1</b></a><b>2</b></r>", {"b", "b"},
     {"2", "-"}},
    {"text and comments between children", "<r> t <!-- <a>0</a> --> <a>1</a> u </r>",
     {"a"}, {"1"}},
    {"root of any name", "<?xml version=\"1.0\"?><!-- c --><Anything><a>1</a></Anything>",
     {"a"}, {"1"}},
};

class FindTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(FindTable, ChildFindsInDocumentOrder) {
    const FindCase& c = GetParam();
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument(c.document)) << doc.GetError();
    EXPECT_EQ(FindInTurn(doc, c.names), c.expected);
}

INSTANTIATE_TEST_SUITE_P(Documents, FindTable, ::testing::ValuesIn(kFindCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

TEST(MarkupNavigation, FailedFindLeavesChildPosition) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument("<r><b>1</b><c>2</c></r>"));
    ASSERT_TRUE(doc.FindChildElement("c"));
    EXPECT_FALSE(doc.FindChildElement("b"));
    EXPECT_EQ(doc.GetChildData(), "2");
}

TEST(MarkupNavigation, IntoAndOutOfElements) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument(
        "<r><e><k>1</k><v>a</v></e><f/><e><k>2</k><v>b</v></e><e><v>c</v></e></r>"));
    std::vector<std::string> read;
    while (doc.FindChildElement("e")) {
        ASSERT_TRUE(doc.IntoElement());
        read.push_back(doc.FindChildElement("k") ? doc.GetChildData() : "-");
        read.push_back(doc.FindChildElement("v") ? doc.GetChildData() : "-");
        ASSERT_TRUE(doc.OutOfElement());
    }
    EXPECT_EQ(read, (std::vector<std::string>{"1", "a", "2", "b", "-", "c"}));
    // Back out at the root with the last e as child position; r has no parent.
    EXPECT_FALSE(doc.OutOfElement());
    ASSERT_TRUE(doc.IntoElement());
    ASSERT_TRUE(doc.FindChildElement("v"));
    EXPECT_EQ(doc.GetChildData(), "c");
}

TEST(MarkupNavigation, NothingToStepIntoOrOutOf) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument("<r><a/></r>"));
    EXPECT_FALSE(doc.IntoElement());   // no main position yet
    EXPECT_FALSE(doc.OutOfElement());  // no parent position yet
    ASSERT_TRUE(doc.FindElement("r"));
    EXPECT_FALSE(doc.OutOfElement());  // the root has no parent
    EXPECT_FALSE(doc.FindElement());   // and no sibling
}

TEST(MarkupNavigation, FindElementSearchesTheMainLevel) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument("<r><a>1</a><b>2</b><a>3</a></r>"));
    EXPECT_FALSE(doc.FindElement("a"));  // top level holds only r
    ASSERT_TRUE(doc.FindElement("r"));
    ASSERT_TRUE(doc.IntoElement());  // no child position: main becomes none
    ASSERT_TRUE(doc.FindElement("a"));
    ASSERT_TRUE(doc.FindElement("a"));
    EXPECT_FALSE(doc.FindElement("b"));  // b lies behind
    ASSERT_TRUE(doc.OutOfElement());     // back on r, child position on the second a
    EXPECT_EQ(doc.GetChildData(), "3");
    EXPECT_FALSE(doc.FindChildElement());
}

TEST(MarkupNavigation, ResetAndNewDocumentStartOver) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument("<r><a>1</a><a>2</a></r>"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    ASSERT_TRUE(doc.FindChildElement("a"));
    doc.ResetPosition();
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(doc.GetChildData(), "1");
    ASSERT_TRUE(doc.SetDocument("<s><a>x</a></s>"));
    EXPECT_EQ(doc.GetChildData(), "");  // no child position after a new document
    ASSERT_TRUE(doc.FindChildElement("a"));
    EXPECT_EQ(doc.GetChildData(), "x");
}

}  // namespace
}  // namespace komba
