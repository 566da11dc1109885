/*
 * Tests the command-line layer over an EscSettings record: its JSON form, its text table, the
 * applying of --set, --custom, --rotation and --defaults, and the applying of a JSON backup. Every
 * test starts from ReadEsc, a record decoded from fixed reply bytes, so each expectation is a
 * difference from that record. SettingsToJson's output is checked member by member and is also fed
 * back to ApplyBackup, so the same JSON serves as the backup format. Refusals from ApplyEdits and
 * ApplyBackup must leave the edit fields as they were, which ExpectSameEdits compares.
 */
#include "cli/SettingsReport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "settings/Json.h"
#include "settings/ParameterCatalogue.h"
#include "settings/Json.h"
#include "tests/cli/JsonFields.h"

namespace komba {
namespace {

using test::Int;
using test::Text;

// An ESC as a read leaves it: every custom option offered, brake strength and
// boost start RPM at their custom options, counter-clockwise.
EscSettings ReadEsc() {
    const uint8_t settings[17] = {216, 44, 0, 1, 11, 0, 3, 4, 0, 4, 0, 2, 1, 0, 0, 8, 3};
    const uint8_t defaults[17] = {210, 42, 0, 0, 4, 0, 3, 4, 0, 4, 0, 2, 0, 0, 0, 2, 3};
    const uint8_t counts[17] = {211, 6, 9, 4, 12, 10, 9, 9, 0, 9, 2, 7, 3, 9, 10, 9, 7};
    const uint8_t custom[15] = {245, 1, 20, 6, 0x0F, 0xA0, 0, 15, 0, 60, 0, 75, 0, 10, 0};
    const uint8_t ids[17] = {212, 10, 0, 0x0B, 0xB8, 0, 10, 0, 50, 0, 100, 0, 5, 0xD8, 0x12, 0x34};
    EscSettings s;
    s.DecodeSettings(settings);
    s.DecodeDefaults(defaults);
    s.DecodeOptionCounts(counts);
    s.DecodeCustom(custom);
    s.DecodeCustomDefaults(ids);
    s.AdoptCurrent();
    // The quote and the backslash make the JSON test show that strings are escaped when written
    // and come back unchanged through ParseJson.
    s.versionText = "V4.1 \"q\" \\x";
    s.versionMarker = 35;
    s.firmwareName = "MOD1";
    s.profile = 1;
    s.checksum1Text = "5a3c";
    s.checksum2Text = "051a";
    s.temperatureText = "25.0";
    s.voltageText = "7.4";
    return s;
}

// What the edits and backups may change.
void ExpectSameEdits(const EscSettings& a, const EscSettings& b) {
    EXPECT_EQ(a.edited, b.edited);
    EXPECT_EQ(a.current, b.current);
    EXPECT_EQ(a.changed, b.changed);
    EXPECT_EQ(a.dialPosition, b.dialPosition);
    EXPECT_EQ(a.unsaved, b.unsaved);
    EXPECT_EQ(a.custom, b.custom);
    EXPECT_EQ(a.rotation, b.rotation);
    EXPECT_EQ(a.rotationText, b.rotationText);
}

// std::getline strips each newline and gives no empty last line for text that ends in one, so a
// trailing newline adds no entry.
std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

// Round-trips the record through Write and ParseJson. Parameter n is item n-1 of the parameters
// array.
TEST(SettingsJson, ReadsBackAsTheRecord) {
    const EscSettings s = ReadEsc();
    const std::string text = SettingsToJson(s).Write();
    JsonValue j;
    std::string error;
    ASSERT_TRUE(ParseJson(text, j, error)) << error;
    ASSERT_TRUE(j.IsObject());

    EXPECT_EQ(Text(j, "version"), "V4.1 \"q\" \\x");
    EXPECT_EQ(Int(j, "versionMarker"), 35);
    EXPECT_EQ(Text(j, "firmwareName"), "MOD1");
    EXPECT_EQ(Int(j, "profile"), 1);
    EXPECT_EQ(Int(j, "productId"), 0xD8);
    EXPECT_EQ(Int(j, "lotId1"), 0x12);
    EXPECT_EQ(Int(j, "lotId2"), 0x34);
    EXPECT_EQ(Text(j, "checksum1"), "5a3c");
    EXPECT_EQ(Text(j, "checksum2"), "051a");
    EXPECT_EQ(Text(j, "temperature"), "25.0");
    EXPECT_EQ(Text(j, "voltage"), "7.4");
    EXPECT_EQ(Int(j, "rotation"), 1);
    EXPECT_EQ(Text(j, "rotationText"), "CCW");

    // The expectations take customDefault to be bytes 1 to 12 of the ids reply (10, 0, 0x0B, ...
    // 5). productId, lotId1 and lotId2 are the three bytes after those: 0xD8, 0x12 and 0x34.
    const std::vector<int> custom = {20, 0, 6, 0, 0x0F, 0xA0, 0, 15, 0, 60, 0, 75, 0, 10};
    const std::vector<int> customDefault = {10, 0, 0x0B, 0xB8, 0, 10, 0, 50, 0, 100, 0, 5};
    for (const auto& [key, bytes] :
         {std::make_pair("custom", custom), std::make_pair("customDefault", customDefault)}) {
        const JsonValue* a = j.Find(key);
        ASSERT_TRUE(a != nullptr && a->IsArray()) << key;
        std::vector<int> got;
        for (const JsonValue& b : a->items()) got.push_back(static_cast<int>(b.number()));
        EXPECT_EQ(got, bytes) << key;
    }

    const JsonValue* params = j.Find("parameters");
    ASSERT_TRUE(params != nullptr && params->IsArray());
    ASSERT_EQ(params->items().size(), 14u);
    // Each item must carry its number, its catalogue key and label, and the record's edited,
    // current, default and count values for that parameter.
    for (int n = 1; n <= kParameterCount; ++n) {
        SCOPED_TRACE(n);
        const JsonValue& p = params->items()[static_cast<size_t>(n - 1)];
        EXPECT_EQ(Int(p, "number"), n);
        EXPECT_EQ(Text(p, "key"), FindParameter(n)->key);
        EXPECT_EQ(Text(p, "label"), FindParameter(n)->label);
        EXPECT_EQ(Int(p, "option"), s.edited[n]);
        EXPECT_EQ(Int(p, "current"), s.current[n]);
        EXPECT_EQ(Int(p, "default"), s.defaults[n]);
        EXPECT_EQ(Int(p, "count"), s.optionCount[n]);
    }
    // The ESC's own codes: the cut-off's character, the brake strength's custom code.
    EXPECT_EQ(Int(params->items()[1], "code"), 44);
    // The index is the parameter number minus one, so items()[4] is Brake Strength. Its 'code' is
    // the ESC's byte 11, while its 'option' is 12, the custom option that the backup refusal rows
    // below also rely on.
    EXPECT_EQ(Int(params->items()[4], "code"), 11);
    EXPECT_EQ(Int(j, "rotationCode"), 1);
    // A few value texts as the settings panel shows them.
    EXPECT_EQ(Text(params->items()[1], "text"), "3.2V/Cell");
    EXPECT_EQ(Text(params->items()[4], "text"), "Custom: 75%");
    // items()[11] is Boost Start RPM. Its value is the custom bytes 0x0F and 0xA0 read high byte
    // first: 0x0FA0 = 4000.
    EXPECT_EQ(Text(params->items()[11], "text"), "Custom 4000RPM");
    EXPECT_EQ(Text(params->items()[13], "text"), "= Drag Brake");
}

// rfind(prefix, 0) == 0 tests whether a line starts with prefix. Parameter lines start with four
// blanks, so their third character is a blank and they never match the two-blank member prefix.
// The two counts therefore measure separate things: 18 top-level member lines, and 14 parameter
// objects each on one line.
TEST(SettingsJson, OneMemberAndOneParameterPerLine) {
    const std::vector<std::string> lines = Lines(SettingsToJson(ReadEsc()).Write());
    int members = 0;
    int parameters = 0;
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: " << line;
        if (line.rfind("  \"", 0) == 0) ++members;
        if (line.rfind("    {\"number\": ", 0) == 0) ++parameters;
    }
    EXPECT_EQ(members, 18);
    EXPECT_EQ(parameters, 14);
    EXPECT_EQ(lines.front(), "{");
    EXPECT_EQ(lines.back(), "}");
}

// Gives the table a parameter with no options (9), an option with no text, and an unknown rotation
// with empty text, the cases where a padded empty column could leave blanks. lines[9] must carry
// the mark for parameter 9.
TEST(ParametersTable, NoBlanksAtLineEnds) {
    EscSettings s = ReadEsc();
    s.optionCount[9] = 0;
    s.edited[4] = 11;  // no text for this option
    s.rotation = 4;
    s.rotationText = "";
    const std::vector<std::string> lines = Lines(ParametersTable(s));
    ASSERT_EQ(lines.size(), 16u);
    for (const std::string& line : lines) {
        EXPECT_TRUE(line.empty() || line.back() != ' ') << "trailing blank: '" << line << "'";
    }
    EXPECT_NE(lines[9].find("(not on this ESC)"), std::string::npos);
}

// Each row lists only what should differ from ReadEsc. The expected record is a fresh ReadEsc
// whose edited is replaced by defaults when --defaults is given, with the row's options and custom
// bytes written over it.
TEST(ApplyEdits, ChangesWhatTheOptionsName) {
    using Pairs = std::vector<std::pair<std::string, int>>;
    struct Case {
        const char* name;
        Pairs sets, customs;
        std::string rotation;
        bool defaults;
        // Expected: edited options and custom bytes changed from ReadEsc().
        std::vector<std::pair<int, int>> edited;
        std::vector<std::pair<size_t, int>> custom;
        int rotationAfter;
    };
    // A custom value also moves its parameter to the custom option, for example ABS to 12 and
    // BoostStartRPM to 9. Custom values take two bytes, high first: 7000 = 0x1B58 gives bytes 4
    // and 5 as 0x1B and 0x58, and 55 for boost timing gives 0 and 55 at 8 and 9. Neutral range
    // uses byte 2 alone, with byte 3 at 0.
    const Case cases[] = {
        {"set by key", Pairs{{"ABS", 3}}, {}, "", false, {{5, 3}}, {}, 1},
        {"set by number and any case",
         Pairs{{"1", 4}, {"pac3", 9}},
         {},
         "",
         false,
         {{1, 4}, {3, 9}},
         {},
         1},
        {"last set wins", Pairs{{"VTC3", 2}, {"VTC3", 7}}, {}, "", false, {{4, 7}}, {}, 1},
        {"set and custom by the panel's labels",
         Pairs{{"throttle-punch", 6}, {"Running Mode", 2}},
         Pairs{{"boost timing", 55}},
         "",
         false,
         {{1, 2}, {3, 9}, {4, 6}},
         {{8, 0}, {9, 55}},
         1},
        {"custom boost timing", {}, Pairs{{"PAC3", 55}}, "", false, {{3, 9}}, {{8, 0}, {9, 55}}, 1},
        {"custom brake strength below 10",
         {},
         Pairs{{"ABS", 7}},
         "",
         false,
         {{5, 12}},
         {{10, 0}, {11, 7}},
         1},
        {"custom neutral range is one byte",
         {},
         Pairs{{"NeturalRange", 12}},
         "",
         false,
         {{8, 7}},
         {{2, 12}, {3, 0}},
         1},
        {"custom RPM",
         {},
         Pairs{{"BoostStartRPM", 7000}},
         "",
         false,
         {{12, 9}},
         {{4, 0x1B}, {5, 0x58}},
         1},
        {"rotation", {}, {}, "CW", false, {}, {}, 0},
        // Defaults first, then the edits on top of them.
        {"defaults then set",
         Pairs{{"ABS", 3}},
         {},
         "",
         true,
         {{1, 1}, {2, 3}, {5, 3}, {12, 3}},
         {},
         0},
        {"defaults then rotation", {}, {}, "CCW", true, {{1, 1}, {5, 5}}, {}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EscSettings s = ReadEsc();
        EscSettings expected = ReadEsc();
        if (c.defaults) expected.edited = expected.defaults;
        for (auto [n, option] : c.edited) expected.edited[n] = option;
        for (auto [at, value] : c.custom) expected.custom[at] = static_cast<uint8_t>(value);

        CliOptions o;
        o.sets = c.sets;
        o.customs = c.customs;
        o.rotation = c.rotation;
        o.defaults = c.defaults;
        std::string error;
        ASSERT_TRUE(ApplyEdits(s, o, error)) << error;
        EXPECT_EQ(s.edited, expected.edited);
        EXPECT_EQ(s.custom, expected.custom);
        // In every row the edits leave current as read.
        EXPECT_EQ(s.current, expected.current);
        EXPECT_EQ(s.rotation, c.rotationAfter);
        EXPECT_EQ(s.rotationText, c.rotationAfter == 1 ? "CCW" : "CW");
        // Any accepted edit marks the record unsaved, and each parameter the row edits is flagged
        // as changed. Flags of unlisted parameters are not checked here.
        EXPECT_TRUE(s.unsaved);
        for (auto [n, option] : c.edited) EXPECT_TRUE(s.changed[n]) << n;
    }
}

TEST(ApplyEdits, SetPlacesTheDial) {
    EscSettings s = ReadEsc();
    CliOptions o;
    o.sets = {{"Runningmode", 2}, {"ABS", 12}};
    std::string error;
    ASSERT_TRUE(ApplyEdits(s, o, error)) << error;
    EXPECT_EQ(s.dialPosition[1], 5);   // option 2 of 4
    EXPECT_EQ(s.dialPosition[5], -1);  // the custom position of a 12-option parameter
}

// Every row also asks for --defaults and a CW rotation. A refusal must therefore drop those too,
// along with any good --set before the bad one: nothing of the command line is applied.
TEST(ApplyEdits, RefusalsLeaveTheRecordUntouched) {
    using Pairs = std::vector<std::pair<std::string, int>>;
    struct Case {
        Pairs sets, customs;
        void (*prepare)(EscSettings&);
        std::string error;
    };
    // prepare alters the record before the snapshot, making an ESC without Throttle Punch or
    // without a custom option for Brake Strength.
    auto none = [](EscSettings&) {};
    const Case cases[] = {
        {Pairs{{"ABS", 13}}, {}, none, "Brake Strength takes an option from 1 to 12"},
        {Pairs{{"ABS", 0}}, {}, none, "Brake Strength takes an option from 1 to 12"},
        {Pairs{{"Runningmode", 5}}, {}, none, "Running Mode takes an option from 1 to 4"},
        // A good edit before a bad one is not kept either.
        {Pairs{{"ABS", 3}, {"OverHeatProtection", 3}},
         {},
         none,
         "OverHeat Protection takes an option from 1 to 2"},
        {Pairs{{"VTC3", 2}},
         {},
         [](EscSettings& s) { s.optionCount[4] = 0; },
         "this ESC does not have Throttle Punch"},
        {Pairs{{"NoSuchKey", 1}}, {}, none, "unknown parameter 'NoSuchKey'"},
        {{},
         Pairs{{"ABS", 35}},
         [](EscSettings& s) { s.optionCount[5] = 11; },
         "this ESC offers no custom value for Brake Strength"},
        {Pairs{{"ABS", 3}}, Pairs{{"PAC3", 57}}, none, "the custom value of Boost Timing"},
        {{}, Pairs{{"BoostStartRPM", 500}}, none, "the custom value of Boost Start RPM"},
        {{}, Pairs{{"ABS", 101}}, none, "the custom value of Brake Strength"},
        {{}, Pairs{{"VTC3", 5}}, none, "Throttle Punch has no custom value"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        EscSettings s = ReadEsc();
        c.prepare(s);
        // The snapshot is taken after prepare, so the comparison sees only what ApplyEdits did.
        const EscSettings before = s;
        CliOptions o;
        o.sets = c.sets;
        o.customs = c.customs;
        o.rotation = "CW";
        o.defaults = true;
        std::string error;
        EXPECT_FALSE(ApplyEdits(s, o, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        ExpectSameEdits(s, before);
    }
}

// The backup text of a record, with one parameter's line changed.
std::string EditParameterLine(std::string text, int n, const std::string& from,
                              const std::string& to) {
    // The trailing comma keeps n = 1 from matching the heads of parameters 10 to 14. from must lie
    // on that parameter's own line. Otherwise a sentinel comes back, ParseJson rejects it, and the
    // row fails instead of silently testing the unchanged backup.
    const std::string head = "{\"number\": " + std::to_string(n) + ",";
    const size_t line = text.find(head);
    if (line == std::string::npos) return "<no such parameter>";
    const size_t at = text.find(from, line);
    if (at == std::string::npos || at > text.find('\n', line)) return "<no such text>";
    return text.replace(at, from.size(), to);
}

// The backup comes from an edited record and is applied to a fresh ReadEsc. Options, custom bytes
// and rotation come from the backup, while current stays as read. Parameters 1, 3, 5 and 11, the
// ones the --set and --custom options touched, are flagged as changed, and parameter 2 is not.
TEST(ApplyBackup, RestoresOptionsCustomValuesAndRotation) {
    EscSettings edited = ReadEsc();
    CliOptions o;
    o.sets = {{"ABS", 3}, {"Runningmode", 4}};
    o.customs = {{"PAC3", 55}, {"SuperchargerTiming", 33}};
    o.rotation = "CW";
    std::string error;
    ASSERT_TRUE(ApplyEdits(edited, o, error)) << error;
    JsonValue backup;
    ASSERT_TRUE(ParseJson(SettingsToJson(edited).Write(), backup, error)) << error;

    EscSettings s = ReadEsc();
    ASSERT_TRUE(ApplyBackup(s, backup, error)) << error;
    EXPECT_EQ(s.edited, edited.edited);
    EXPECT_EQ(s.custom, edited.custom);
    EXPECT_EQ(s.current, ReadEsc().current);
    EXPECT_EQ(s.rotation, 0);
    EXPECT_EQ(s.rotationText, "CW");
    EXPECT_TRUE(s.unsaved);
    for (int n : {1, 3, 5, 11}) EXPECT_TRUE(s.changed[n]) << n;
    EXPECT_FALSE(s.changed[2]);
}

TEST(ApplyBackup, UnknownRotationKeepsTheEscs) {
    const std::string text = SettingsToJson(ReadEsc()).Write();
    const size_t at = text.find("\"rotation\": 1");
    ASSERT_NE(at, std::string::npos);
    std::string changed = text;
    // 13 is the length of "rotation": 1, so only the digit changes, and the match cannot hit
    // rotationText or rotationCode. 4 is neither 0 (CW) nor 1 (CCW), so the record keeps the ESC's
    // CCW.
    changed.replace(at, 13, "\"rotation\": 4");
    JsonValue backup;
    std::string error;
    ASSERT_TRUE(ParseJson(changed, backup, error)) << error;
    EscSettings s = ReadEsc();
    ASSERT_TRUE(ApplyBackup(s, backup, error)) << error;
    EXPECT_EQ(s.rotation, 1);
    EXPECT_EQ(s.rotationText, "CCW");
}

// Each row damages a good backup text in one way. ApplyBackup must refuse with the given message
// and leave the record as it was, including an earlier edit of the user's.
TEST(ApplyBackup, RefusalsLeaveTheRecordUntouched) {
    const std::string good = SettingsToJson(ReadEsc()).Write();
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        const size_t at = text.find(from);
        return at == std::string::npos ? "<no such text>" : text.replace(at, from.size(), to);
    };
    // Thirteen parameters: the last one left out.
    JsonValue short13;
    {
        JsonValue full;
        std::string error;
        ParseJson(good, full, error);
        JsonValue params = JsonValue::Array();
        // i + 1 < size stops one item short, leaving out parameter 14.
        for (size_t i = 0; i + 1 < full.Find("parameters")->items().size(); ++i) {
            params.Add(full.Find("parameters")->items()[i]);
        }
        short13 = full;
        short13.Set("parameters", std::move(params));
    }
    struct Case {
        std::string text;
        std::string error;
    };
    // A count that differs from this ESC's means another kind of ESC. An option outside 1..count
    // is refused, and so is a number that is fractional, too large, quoted, renamed, outside 1..14
    // or repeated. A short or renamed parameters list, or a non-object, is not a backup. custom
    // must hold 14 whole numbers, and 256 and -1 are refused.
    const Case cases[] = {
        {EditParameterLine(good, 5, "\"count\": 12", "\"count\": 11"),
         "the backup was made on an ESC of another kind: Brake Strength has 11 options there "
         "and 12 on this ESC; nothing was written"},
        {EditParameterLine(good, 9, "\"count\": 2", "\"count\": 0"), "another kind"},
        {EditParameterLine(good, 5, "\"option\": 12", "\"option\": 13"),
         "the backup's option for Brake Strength is outside 1..12"},
        {EditParameterLine(good, 1, "\"option\": 2", "\"option\": 0"),
         "the backup's option for Running Mode is outside 1..4"},
        {EditParameterLine(good, 1, "\"option\": 2", "\"option\": 2.5"), "lacks its number"},
        {EditParameterLine(good, 1, "\"option\": 2", "\"option\": 1e300"), "lacks its number"},
        {EditParameterLine(good, 1, "\"option\": 2", "\"option\": \"2\""), "lacks its number"},
        {EditParameterLine(good, 1, "\"option\": 2", "\"opt\": 2"), "lacks its number"},
        {EditParameterLine(good, 14, "\"number\": 14", "\"number\": 15"), "lacks its number"},
        {EditParameterLine(good, 6, "\"number\": 6", "\"number\": 5"),
         "the backup lists parameter 5 twice"},
        {short13.Write(), "not a settings backup"},
        {"[]", "not a settings backup"},
        {"{}", "not a settings backup"},
        {replaced("\"parameters\"", "\"params\""), "not a settings backup"},
        {replaced("\"custom\": [20, ", "\"custom\": ["), "\"custom\" must hold 14 bytes"},
        {replaced("\"custom\": [20, ", "\"custom\": [256, "), "\"custom\" must hold 14 bytes"},
        {replaced("\"custom\": [20, ", "\"custom\": [-1, "), "\"custom\" must hold 14 bytes"},
        {replaced("\"custom\": [20, ", "\"custom\": [2.5, "), "\"custom\" must hold 14 bytes"},
        {replaced("\"custom\": [20, ", "\"custom\": [\"20\", "), "\"custom\" must hold 14 bytes"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.error);
        JsonValue backup;
        std::string error;
        ASSERT_TRUE(ParseJson(c.text, backup, error)) << error;
        EscSettings s = ReadEsc();
        s.edited[3] = 2;  // an edit of the user's own survives a refused backup
        const EscSettings before = s;
        EXPECT_FALSE(ApplyBackup(s, backup, error));
        EXPECT_NE(error.find(c.error), std::string::npos) << error;
        ExpectSameEdits(s, before);
    }
}

}  // namespace
}  // namespace komba
