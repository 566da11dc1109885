// Element texts: content as written, five entities decoded, a leading CDATA
// section taken raw, and nothing for elements that hold elements.
#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "update/Markup.h"

namespace komba {
namespace {

// One table row: an element placed as the only child of the root, and the text GetChildData should
// return once that element is the child position.
struct DataCase {
    const char* label;
    const char* element;  // the one child of the root
    const char* text;
};


// gtest calls this to print a row in failure messages, so a failing row shows its label rather
// than raw bytes.
void PrintTo(const DataCase& c, std::ostream* os) {
    *os << c.label;
}

// Rows pin the rules: only the five named entities are decoded, and numeric references stay as
// written. CDATA is taken raw only when it comes first after blanks, and anything after it is
// dropped. An element that holds elements reads as empty.
const DataCase kDataCases[] = {
    {"entity between blanks", "<e>x &amp; y</e>", "x & y"},
    {"blanks are kept", "<e> 7 </e>", " 7 "},
    {"line breaks and tabs are kept", "<e>\r\n\tv\r\n</e>", "\r\n\tv\r\n"},
    {"the five entities", "<e>&lt;&gt;&quot;&apos;&amp;</e>", "<>\"'&"},
    {"decoded once", "<e>&amp;lt;</e>", "&lt;"},
    {"numeric reference stays", "<e>&#65;</e>", "&#65;"},
    {"hex reference stays", "<e>&#x41;</e>", "&#x41;"},
    {"decoding goes on after an unknown entity", "<e>&#65; &amp; &copy; &lt;</e>",
     "&#65; & &copy; <"},
    {"bare and cut entities stay", "<e>a & b &amp</e>", "a & b &amp"},
    {"CDATA raw", "<e><![CDATA[<b>&amp;</b>]]></e>", "<b>&amp;</b>"},
    {"CDATA after blanks", "<e> \n\t<![CDATA[x]]></e>", "x"},
    {"empty CDATA", "<e><![CDATA[]]></e>", ""},
    {"text after CDATA dropped", "<e><![CDATA[x]]> &amp;tail</e>", "x"},
    {"CDATA not first is content", "<e>a<![CDATA[x]]></e>", "a<![CDATA[x]]>"},
    {"comment is content", "<e>a<!-- c -->&amp;</e>", "a<!-- c -->&"},
    {"attributes are not content", "<e k=\"v\" j='w'>t</e>", "t"},
    {"empty element tag", "<e/>", ""},
    {"empty element with attribute", "<e k=\"v\" />", ""},
    {"no content", "<e></e>", ""},
    {"element holding elements", "<e>t<f>u</f>v</e>", ""},
    {"8-bit text passes through", "<e>Gr\xFC\xDF \xE9t\xE9</e>", "Gr\xFC\xDF \xE9t\xE9"},
};

class DataTable : public ::testing::TestWithParam<DataCase> {};

TEST_P(DataTable, ChildData) {
    const DataCase& c = GetParam();
    CMarkup doc;
    // The element is wrapped in an r root so that FindChildElement, called from the fresh position
    // after parsing, reaches it as a child.
    ASSERT_TRUE(doc.SetDocument(std::string("<r>") + c.element + "</r>")) << doc.GetError();
    ASSERT_TRUE(doc.FindChildElement("e"));
    EXPECT_EQ(doc.GetChildData(), c.text);
}

// Generated names use the row index, for example case0, because the labels contain blanks that
// gtest test names cannot hold.
INSTANTIATE_TEST_SUITE_P(Elements, DataTable, ::testing::ValuesIn(kDataCases),
                         [](const auto& info) { return "case" + std::to_string(info.index); });

// With no child position chosen, GetChildData gives an empty string even though r holds text.
// Finding r sets only the main position, so the result stays empty.
TEST(MarkupData, NoChildPositionReadsEmpty) {
    CMarkup doc;
    ASSERT_TRUE(doc.SetDocument("<r>text</r>"));
    EXPECT_EQ(doc.GetChildData(), "");
    ASSERT_TRUE(doc.FindElement("r"));
    EXPECT_EQ(doc.GetChildData(), "");  // r is the main position, not a child
}

}  // namespace
}  // namespace komba
