// What a setup's sheet says: the facts, every item the ESC has with its value,
// and the marks of the items that differ from the ESC's factory defaults.
#include "setups/SetupSheet.h"

#include <gtest/gtest.h>

#include <functional>
#include <set>

#include "tests/setups/StoreFolder.h"

namespace komba {
namespace {

// A setup at its factory defaults: brake strength (5) custom at 40 % by default,
// throttle punch (4) at Level 3, clockwise; initial brake (14) not on this ESC.
komba::Setup AtDefaults() {
    komba::Setup s = test::SampleSetup("club race");
    s.optionCount[14] = 0;
    s.options[14] = 0;
    s.defaults.options = s.options;
    s.defaults.options[4] = s.options[4] = 3;
    s.defaults.options[5] = s.options[5] = 12;
    s.defaults.custom[8] = 0;  // brake strength's pair of factory custom bytes
    s.defaults.custom[9] = 40;
    s.custom[10] = 0;  // brake strength's custom bytes
    s.custom[11] = 40;
    s.defaults.rotation = s.rotation = 0;
    return s;
}

std::set<int> Marked(const SheetContent& sheet) {
    std::set<int> numbers;
    for (const SheetItem& item : sheet.items) {
        if (item.differs) numbers.insert(item.number);
    }
    return numbers;
}

const SheetItem* Item(const SheetContent& sheet, int number) {
    for (const SheetItem& item : sheet.items) {
        if (item.number == number) return &item;
    }
    return nullptr;
}

TEST(SetupSheet, MarksExactlyTheItemsThatDifferFromTheFactoryDefaults) {
    struct Case {
        const char* what;
        std::function<void(komba::Setup&)> change;
        std::set<int> marked;  // 0: the motor rotation
    };
    const Case cases[] = {
        {"all at their defaults", [](komba::Setup&) {}, {}},
        {"another option", [](komba::Setup& s) { s.options[4] = 5; }, {4}},
        {"the custom option with another value", [](komba::Setup& s) { s.custom[11] = 55; }, {5}},
        {"a plain option where the default is custom",
         [](komba::Setup& s) { s.options[5] = 3; },
         {5}},
        {"an option komba has no words for", [](komba::Setup& s) { s.options[4] = 0; }, {4}},
        {"the other rotation", [](komba::Setup& s) { s.rotation = 1; }, {0}},
        {"several",
         [](komba::Setup& s) {
             s.options[1] = 1 + s.options[1] % 4;
             s.custom[11] = 0;
             s.rotation = 1;
         },
         {0, 1, 5}},
    };
    for (const Case& c : cases) {
        komba::Setup s = AtDefaults();
        c.change(s);
        const SheetContent sheet = SheetOfSetup(s);
        EXPECT_EQ(c.marked, Marked(sheet)) << c.what;
        for (const SheetItem& item : sheet.items) {
            // A marked item names the default; the others leave it out.
            EXPECT_EQ(item.differs, !item.defaultValue.empty()) << c.what << ", " << item.label;
        }
        EXPECT_NE(std::string::npos, sheet.legend.find(kSheetMark)) << c.what;
    }
}

TEST(SetupSheet, WordsValuesAsThePanelDoes) {
    komba::Setup s = AtDefaults();
    s.custom[11] = 55;
    s.options[4] = 0;
    s.rotation = 1;
    const SheetContent sheet = SheetOfSetup(s);
    ASSERT_NE(nullptr, Item(sheet, 5));
    EXPECT_EQ("Brake Strength", Item(sheet, 5)->label);
    EXPECT_EQ("Custom: 55%", Item(sheet, 5)->value);
    EXPECT_EQ("Custom: 40%", Item(sheet, 5)->defaultValue);
    ASSERT_NE(nullptr, Item(sheet, 4));
    EXPECT_EQ("Unrecognised", Item(sheet, 4)->value);
    EXPECT_EQ("Level 3", Item(sheet, 4)->defaultValue);
    // The rotation comes last, after the items in their order.
    ASSERT_FALSE(sheet.items.empty());
    EXPECT_EQ(0, sheet.items.back().number);
    EXPECT_EQ("Motor Rotation", sheet.items.back().label);
    EXPECT_EQ("CCW", sheet.items.back().value);
    EXPECT_EQ("CW", sheet.items.back().defaultValue);
    // Thirteen items the ESC has; initial brake, which it lacks, has no line.
    EXPECT_EQ(14u, sheet.items.size());
    EXPECT_EQ(nullptr, Item(sheet, 14));
    for (size_t i = 1; i + 1 < sheet.items.size(); ++i) {
        EXPECT_LT(sheet.items[i - 1].number, sheet.items[i].number);
    }
}

// Without the defaults nothing may look "at its default": no mark, and the
// legend says why.
TEST(SetupSheet, WithoutTheDefaultsNothingIsMarkedAndTheLegendSaysWhy) {
    komba::Setup s = AtDefaults();
    s.options[4] = 5;
    s.rotation = 1;
    s.defaults = FactoryDefaults{};
    const SheetContent sheet = SheetOfSetup(s);
    EXPECT_TRUE(Marked(sheet).empty());
    EXPECT_NE(std::string::npos, sheet.legend.find("not known")) << sheet.legend;
    EXPECT_EQ(std::string::npos, sheet.legend.find(kSheetMark)) << sheet.legend;
}

TEST(SetupSheet, FactsAreOneLineEachAndTheNoteOnlyWhenThereIsOne) {
    komba::Setup s = AtDefaults();
    s.name = "wet\nrun\t2";
    s.note = "line one\r\nline two";
    s.when = "2026-05-01 10:00:00";
    SheetContent sheet = SheetOfSetup(s);
    EXPECT_EQ("wet?run?2", sheet.title);
    ASSERT_EQ(4u, sheet.facts.size());
    EXPECT_EQ("RS-X 160A", sheet.facts[0].text);
    EXPECT_EQ("MOD1 2.3", sheet.facts[1].text);
    EXPECT_EQ("2026-05-01 10:00:00", sheet.facts[2].text);
    EXPECT_EQ("line one??line two", sheet.facts[3].text);
    EXPECT_TRUE(sheet.facts[3].wraps);

    s.note.clear();
    sheet = SheetOfSetup(s);
    EXPECT_EQ(3u, sheet.facts.size());
}

TEST(SetupSheet, TheFormatComesFromTheExtensionInAnyCase) {
    struct Case {
        const char* path;
        std::optional<SheetFormat> format;
    };
    const Case cases[] = {
        {"sheet.pdf", SheetFormat::Pdf},
        {"/tmp/Club Race.PDF", SheetFormat::Pdf},
        {"sheet.png", SheetFormat::Png},
        {"a.b/sheet.Png", SheetFormat::Png},
        {"sheet.txt", std::nullopt},
        {"sheet.pdf.bak", std::nullopt},
        {"sheet", std::nullopt},
        {"pdf", std::nullopt},
        {"folder.pdf/sheet", std::nullopt},
        {"folder.png\\sheet", std::nullopt},
        {"sheet.pdfx", std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(c.format, SheetFormatOfFile(c.path)) << c.path;
}

// The defaults travel with the setup taken from a read, and only when the read
// had them.
TEST(SetupSheet, ASetupTakesTheFactoryDefaultsOfTheRecord) {
    komba::Setup unknown = AtDefaults();
    unknown.defaults = FactoryDefaults{};
    EscSettings record = SettingsOfSetup(unknown);
    EXPECT_FALSE(SetupFromSettings(record, SetupValues::Held).defaults.known);
    record.defaults[3] = 2;
    record.rotationDefault = 1;
    record.customDefault[4] = 9;
    const komba::Setup taken = SetupFromSettings(record, SetupValues::Held);
    EXPECT_TRUE(taken.defaults.known);
    EXPECT_EQ(2, taken.defaults.options[3]);
    EXPECT_EQ(1, taken.defaults.rotation);
    EXPECT_EQ(9, taken.defaults.custom[4]);
    // And back into a record, as `setups show --json` and export write it.
    const EscSettings shown = SettingsOfSetup(taken);
    EXPECT_EQ(record.defaults, shown.defaults);
    EXPECT_EQ(1, shown.rotationDefault);
    EXPECT_EQ(record.customDefault, shown.customDefault);
}

}  // namespace
}  // namespace komba
