// An update description read the way the update check walks it: each entry's
// children searched by name in a fixed order, one search after the other.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "update/Markup.h"

namespace komba {
namespace {

// The children each TeamSetting entry is searched for, in this order. TeamSetting writes the first
// four itself and gives each later name its index here as text, so EscFirmwareversion gets "4" and
// BoostTimingAcceleration, the 21st name, gets "20".
const std::vector<const char*> kTeamChildren = {
    "Version", "Driver", "Class", "Date", "EscFirmwareversion", "EscModel", "MotorRotation",
    "Runningmode", "ThresholdVCellLiPoCutoff", "PAC3", "VTC3", "ABS", "PercentDragBrake",
    "ThrottlePercentReverse", "NeturalRange", "OverHeatProtection", "SuperchargerSlopeRate",
    "SuperchargerTiming", "BoostStartRPM", "SuperchargerDelay", "BoostTimingAcceleration",
};
const std::vector<const char*> kFirmwareChildren = {"Filesize", "Filename", "txt"};

using Entry = std::map<std::string, std::string>;  // only the children found

// Collects one map per top-level element named kind, in document order. Within an entry each name
// is looked up once, in the order given, and a name that is not found is left out of the map. As
// the TeamSetting checks show, each child search carries on after the last child found, so a child
// placed before one already found is missed.
std::vector<Entry> ReadEntries(CMarkup& doc, const char* kind,
                               const std::vector<const char*>& children) {
    std::vector<Entry> entries;
    // Starts the walk from the top of the document, whatever position an earlier walk left behind.
    doc.ResetPosition();
    // Siblings with other names, such as News or the Firmware entries between team settings, are
    // passed over, so only entries of the given kind are counted.
    while (doc.FindChildElement(kind)) {
        EXPECT_TRUE(doc.IntoElement());
        Entry entry;
        for (const char* child : children) {
            // A missing child adds no key at all, not an empty value, so whole entries can be
            // compared against maps that list only what was found.
            if (doc.FindChildElement(child)) entry[child] = doc.GetChildData();
        }
        entries.push_back(entry);
        // Steps back to the entries' level so the next FindChildElement continues after this entry
        // instead of inside it.
        EXPECT_TRUE(doc.OutOfElement());
    }
    return entries;
}

// Builds one complete, CRLF-terminated TeamSetting with every child in kTeamChildren order. Only
// Version and Driver vary between calls.
std::string TeamSetting(const std::string& version, const std::string& driver) {
    std::string text = "  <TeamSetting>\r\n";
    text += "    <Version>" + version + "</Version>\r\n";
    text += "    <Driver>" + driver + "</Driver>\r\n";
    text += "    <Class>1/10 Modified</Class>\r\n    <Date>2024-03-17</Date>\r\n";
    // Starts at 4 because the four children before it are written above with fixed texts.
    for (size_t i = 4; i < kTeamChildren.size(); ++i) {
        const std::string name = kTeamChildren[i];
        text += "    <" + name + ">" + std::to_string(i) + "</" + name + ">\r\n";
    }
    return text + "  </TeamSetting>\r\n";
}

// Builds a long run of hex digits. The i / 16 term shifts each block of 16 by one, so consecutive
// blocks differ and a truncated or shifted body would not compare equal.
std::string FirmwareText(size_t length) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string text;
    for (size_t i = 0; i < length; ++i) text += kHex[(i * 7 + i / 16) % 16];
    return text;
}

class UpdateDescription : public ::testing::Test {
protected:
    // The description mixes an XML declaration, a comment, a News element that is not an entry,
    // entity references, and short entries whose children are out of order or missing, alongside a
    // Firmware body 50010 characters long.
    void SetUp() override {
        firmware = FirmwareText(50010);
        const std::string text =
            "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\r\n"
            "<!-- published list -->\r\n"
            "<SolvantaUpdate>\r\n" +
            TeamSetting("12", "M. Okafor") +
            "  <Firmware>\r\n    <Filesize>100</Filesize>\r\n"
            "    <Filename>r-mod1V30.spg</Filename>\r\n"
            "    <txt>" + firmware + "</txt>\r\n  </Firmware>\r\n" +
            "  <News>not an entry</News>\r\n" +
            TeamSetting(" 13 ", "L&amp;K &#65;") +
            "  <TeamSetting><Driver>Early</Driver><Version>14</Version>"
            "<Date>2024-05-01</Date></TeamSetting>\r\n"
            "  <TeamSetting><Driver>Nobody</Driver></TeamSetting>\r\n"
            "  <Firmware><Filesize>250</Filesize><Filename>s-stockV31.spg</Filename></Firmware>\r\n"
            "</SolvantaUpdate>\r\n";
        // A document that fails to parse stops the test here and prints the parser's error.
        ASSERT_TRUE(doc.SetDocument(text)) << doc.GetError();
    }

    CMarkup doc;
    std::string firmware;
};

TEST_F(UpdateDescription, TeamSettingsInOrder) {
    const std::vector<Entry> entries = ReadEntries(doc, "TeamSetting", kTeamChildren);
    // Four TeamSetting entries, even though Firmware and News elements stand between them.
    ASSERT_EQ(entries.size(), 4u);

    // The first entry was written in the search order, so every one of the 21 names is found.
    ASSERT_EQ(entries[0].size(), kTeamChildren.size());
    EXPECT_EQ(entries[0].at("Version"), "12");
    EXPECT_EQ(entries[0].at("Driver"), "M. Okafor");
    EXPECT_EQ(entries[0].at("Class"), "1/10 Modified");
    EXPECT_EQ(entries[0].at("EscFirmwareversion"), "4");
    EXPECT_EQ(entries[0].at("BoostTimingAcceleration"), "20");

    // Spaces around element text are kept as they are.
    EXPECT_EQ(entries[1].at("Version"), " 13 ");
    // The named entity is decoded, while the numeric character reference is expected to stay
    // exactly as written.
    EXPECT_EQ(entries[1].at("Driver"), "L&K &#65;");

    // Driver before Version: the Driver search starts after Version and fails,
    // while Date after it is still found.
    EXPECT_EQ(entries[2], (Entry{{"Version", "14"}, {"Date", "2024-05-01"}}));
    // No Version: the later searches start from the entry's beginning.
    EXPECT_EQ(entries[3], (Entry{{"Driver", "Nobody"}}));
}

TEST_F(UpdateDescription, FirmwareEntries) {
    const std::vector<Entry> entries = ReadEntries(doc, "Firmware", kFirmwareChildren);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_EQ(entries[0].at("Filesize"), "100");
    EXPECT_EQ(entries[0].at("Filename"), "r-mod1V30.spg");
    // The whole 50010-character body comes back unchanged.
    EXPECT_EQ(entries[0].at("txt"), firmware);
    // The second Firmware has no txt child, so its map holds only two keys.
    EXPECT_EQ(entries[1], (Entry{{"Filesize", "250"}, {"Filename", "s-stockV31.spg"}}));
}

// Every proper prefix of the document, from the empty string up to one character short, must be
// rejected and leave no TeamSetting to find. The full text must then parse.
TEST(UpdateDescriptionCut, DescriptionCutMidElementHasNoEntries) {
    const std::string whole = "<U><TeamSetting><Version>5</Version></TeamSetting></U>";
    CMarkup doc;
    for (size_t length = 0; length < whole.size(); ++length) {
        EXPECT_FALSE(doc.SetDocument(whole.substr(0, length))) << length;
        // Each rejected prefix must also leave nothing findable, so no partly read entry survives
        // a failed parse.
        EXPECT_FALSE(doc.FindChildElement("TeamSetting")) << length;
    }
    EXPECT_TRUE(doc.SetDocument(whole));
    EXPECT_TRUE(doc.FindChildElement("TeamSetting"));
}

}  // namespace
}  // namespace komba
