// The team page's decisions without a window: the list of a driver or of the
// user's own setups, the chosen entry's panel, Read Setting, saving and a source
// that cannot be read.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <fstream>
#include <iterator>

#include "settings/ParameterCatalogue.h"
#include "setups/SetupStore.h"
#include "tests/controller/ControllerFixture.h"
#include "tests/support/EscsimProcess.h"

namespace komba::test {
namespace {

// The whole file is read as raw bytes. A file that cannot be opened gives an empty string.
std::string Bytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A team database with one entry of Vesk and two of Olen; every item holds 2.
void MakeTeamDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    // If the database cannot be opened, ASSERT_EQ leaves this void helper at once.
    ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
    std::string sql =
        "CREATE TABLE TeamSetting (code INTEGER, driver INTEGER, class TEXT, date TEXT, "
        "firmware TEXT, ESC TEXT, item1 INTEGER, item2 INTEGER, item3 INTEGER, item4 INTEGER, "
        "item5 INTEGER, item6 INTEGER, item7 INTEGER, item8 INTEGER, item9 INTEGER, "
        "item10 INTEGER, item11 INTEGER, item12 INTEGER, item13 INTEGER, item14 INTEGER, "
        "item15 INTEGER, motor INTEGER);";
    const struct {
        int code, driver;
        const char* teamClass;
    } rows[] = {{3, 0, "Stock"}, {4, 2, "Mod"}, {7, 2, "Touring"}};
    // The rows differ only in code, driver and class. Driver 0 has code 3, and driver 2 has codes
    // 4 and 7.
    for (const auto& r : rows) {
        sql += "INSERT INTO TeamSetting VALUES (" + std::to_string(r.code) + ", " +
               std::to_string(r.driver) + ", '" + r.teamClass +
               "', '2026-04-01', 'V4.1', 'XR10', 2, 2, 2, 2, 2, 0, 2, 2, 2, 2, 2, 2, 2, 2, 2, 0);";
    }
    char* error = nullptr;
    // Every CREATE and INSERT runs in this one sqlite3_exec call, in order. SQLite's message, if
    // any, is printed, and freeing a null message does nothing.
    EXPECT_EQ(sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &error), SQLITE_OK)
        << (error != nullptr ? error : "");
    sqlite3_free(error);
    sqlite3_close(db);
}

// The fixture connects first and then points the controller at the database and at the data
// folder. It clears the message boxes so that only the test's own boxes are counted.
struct TeamPageFixture : ControllerFixture {
    TeamPageFixture() {
        Connect();
        MakeTeamDatabase(dir.File("db.sqlite"));
        controller.SetSetupSources(dir.File("db.sqlite"), dir.File("data"));
        surface.boxes.clear();
    }
    TempDir dir;
};

TEST(TeamPage, ADriverListsOnlyItsEntriesAndAChoiceShowsItsValues) {
    TeamPageFixture t;
    t.controller.OnButton(kTeamSettingButton);
    t.controller.OnButton(kTeamDriver2);
    EXPECT_EQ(t.surface.teamColumns,
              (std::vector<std::string>{"Class", "Date", "ESC", "Firmware"}));
    ASSERT_EQ(t.surface.teamRows.size(), 2u);
    // Driver 2's rows come with the highest code first, so code 7 (Touring) comes before code 4
    // (Mod).
    EXPECT_EQ(t.surface.teamRows[0][0], "Touring") << "highest code first";
    EXPECT_EQ(t.surface.teamRows[1], (std::vector<std::string>{"Mod", "2026-04-01", "XR10", "V4.1"}));
    EXPECT_EQ(t.surface.teamChosen, -1);
    EXPECT_TRUE(t.surface.teamValues.empty());
    for (int id : {kSaveSetupButton, kCompareSetupButton, kReadTeamSetupButton, kTeamList}) {
        EXPECT_TRUE(t.surface.ControlShown(id)) << id;
    }
    EXPECT_FALSE(t.surface.ControlShown(kTeamDriver2)) << "the list takes the drivers' place";

    // Row 1 is driver 2's Mod entry, so the panel is titled from driver, class and date.
    t.controller.OnTeamListChoice(1);
    EXPECT_EQ(t.surface.teamTitle, "Olen Mod 2026-04-01");
    ASSERT_FALSE(t.surface.teamValues.empty());
    EXPECT_EQ(t.surface.teamValues[0].label, FindParameter(1)->label);
    // A row that is not there chooses nothing.
    t.controller.OnTeamListChoice(5);
    EXPECT_EQ(t.controller.teamPage().chosen(), -1);
    EXPECT_TRUE(t.surface.teamValues.empty());
}

TEST(TeamPage, ReadSettingTakesTheChosenEntryAndAsksForOneFirst) {
    TeamPageFixture t;
    EscSettings& s = t.link.settings;
    t.controller.OnButton(kTeamSettingButton);
    t.controller.OnButton(kTeamDriver0);
    const EscSettings before = s;
    t.controller.OnButton(kReadTeamSetupButton);
    ASSERT_EQ(t.surface.boxes.size(), 1u);
    EXPECT_EQ(t.surface.boxes[0].text, "Choose an entry in the list first.");
    // Without a chosen entry, Read Setting only shows the box and leaves the edited values as they
    // were.
    EXPECT_EQ(s.edited, before.edited);

    t.controller.OnTeamListChoice(0);
    t.surface.calls.clear();
    t.controller.OnButton(kReadTeamSetupButton);
    // Reading after a choice plays the click, refreshes the panel and asks for one redraw, in that
    // order.
    EXPECT_EQ(t.surface.calls, (std::vector<std::string>{"click", "panel", "redraw"}));
    for (int p = 1; p <= 10; ++p) {
        const size_t at = static_cast<size_t>(p);
        EXPECT_EQ(s.edited[at], 2) << p;
        EXPECT_TRUE(s.changed[at]) << p;
    }
    EXPECT_EQ(s.edited[11], before.edited[11]) << "Read Setting takes items 1 to 10";
}

TEST(TeamPage, ASourceThatCannotBeReadIsSaidAndLeftAsItWas) {
    const struct {
        const char* name;
        int button;
        const char* file;  // under the test folder
        const char* caption;
    } cases[] = {
        {"team database", kTeamDriver1, "db.sqlite", "Team Setting"},
        {"own setups", kMySetupsButton, "data/setups.sqlite", "My setups"},
    };
    for (const auto& c : cases) {
        TeamPageFixture t;
        // Both cases need the data folder: the own-setups file lives in it, and the team case
        // writes over the database that the fixture created.
        ASSERT_EQ(::mkdir(t.dir.File("data").c_str(), 0700), 0);
        const std::string junk = "this is not a database, and it stays as it is\n";
        std::ofstream(t.dir.File(c.file), std::ios::binary) << junk;
        t.controller.OnButton(kTeamSettingButton);
        t.controller.OnButton(c.button);
        ASSERT_EQ(t.surface.boxes.size(), 1u) << c.name;
        EXPECT_EQ(t.surface.boxes[0].caption, c.caption) << c.name;
        EXPECT_FALSE(t.surface.boxes[0].text.empty()) << c.name;
        EXPECT_TRUE(t.surface.teamRows.empty()) << c.name;
        // The unreadable file must keep its exact bytes; the controller neither rewrites nor
        // repairs it.
        EXPECT_EQ(Bytes(t.dir.File(c.file)), junk) << c.name;
    }
}

TEST(TeamPage, SavingAsksANameAndNeverReplacesUnasked) {
    const struct {
        const char* name;
        std::optional<std::string> typed;
        bool replace;      // the answer to "exists. Replace it?"
        std::string said;  // the last box; empty: none
        std::string kept;  // the note of the setup stored under "Dry" afterwards
    } cases[] = {
        {"cancelled", std::nullopt, false, "", "first"},
        {"blank", std::string("   "), false, "A setup needs a name; nothing was saved.", "first"},
        {"taken, kept", std::string(" Dry "), false, "", "first"},
        {"taken, replaced", std::string("Dry"), true, "Saved as \"Dry\".", ""},
    };
    for (const auto& c : cases) {
        TeamPageFixture t;
        {
            // A setup named "Dry" with the note "first" is seeded through the store itself. The
            // store goes out of scope before the controller uses the folder.
            SetupStore store(t.dir.File("data"));
            ASSERT_TRUE(store.Open()) << store.ProblemText();
            komba::Setup first = SetupFromSettings(t.link.settings, SetupValues::Held);
            first.name = "Dry";
            first.note = "first";
            ASSERT_EQ(store.Save(first, false), SaveOutcome::Saved);
        }
        t.controller.OnButton(kTeamSettingButton);
        t.controller.OnButton(kMySetupsButton);
        ASSERT_EQ(t.surface.teamRows.size(), 1u);
        t.surface.textAnswer = c.typed;
        // defaultAnswer answers the "Replace it?" question for the taken-name cases.
        t.surface.host.defaultAnswer = c.replace;
        t.controller.OnButton(kSaveSetupButton);
        EXPECT_EQ(t.surface.textPrompts.size(), 1u) << c.name;
        EXPECT_EQ(t.surface.boxes.empty() ? "" : t.surface.boxes.back().text, c.said) << c.name;
        // Replacing loses the setup saved under the name: asked as such, No by default.
        const bool taken = c.typed && c.typed->find("Dry") != std::string::npos;
        EXPECT_EQ(t.surface.lossQuestions,
                  taken ? std::vector<std::string>{"A setup named \"Dry\" exists. Replace it?"}
                        : std::vector<std::string>{})
            << c.name;
        SetupStore store(t.dir.File("data"));
        ASSERT_TRUE(store.Open());
        const std::optional<komba::Setup> dry = store.Find("Dry");
        ASSERT_TRUE(dry.has_value()) << c.name;
        EXPECT_EQ(dry->note, c.kept) << c.name;
        // In every case the folder still holds one setup; a refused or cancelled save adds none.
        EXPECT_EQ(store.List().size(), 1u) << c.name;
    }
}

TEST(TeamPage, ItemsOfASetupThatDoNotFitTheEscAreNamedAndLeft) {
    TeamPageFixture t;
    EscSettings& s = t.link.settings;
    komba::Setup other = SetupFromSettings(s, SetupValues::Held);
    other.name = "Other firmware";
    // The brake count is one more than the ESC's, so the stored option cannot be mapped onto this
    // ESC.
    other.optionCount[5] = s.optionCount[5] + 1;  // brake strength read with another count
    other.options[5] = 1;
    // This picks a different valid option for item 1. For example, count 4 and current 4 give 1,
    // while current 2 gives 3.
    other.options[1] = s.current[1] % s.optionCount[1] + 1;
    {
        SetupStore store(t.dir.File("data"));
        ASSERT_TRUE(store.Open());
        ASSERT_EQ(store.Save(other, false), SaveOutcome::Saved);
    }
    const int brake = s.edited[5];
    t.controller.OnButton(kTeamSettingButton);
    t.controller.OnButton(kMySetupsButton);
    t.controller.OnTeamListChoice(0);
    t.controller.OnButton(kReadTeamSetupButton);
    ASSERT_EQ(t.surface.boxes.size(), 1u);
    EXPECT_EQ(t.surface.boxes[0].text,
              "These items do not fit this ESC and were left as they were: Brake Strength.");
    EXPECT_EQ(s.edited[5], brake);
    // Items that fit are still applied, so item 1 takes the setup's option while brake strength
    // keeps its value.
    EXPECT_EQ(s.edited[1], other.options[1]);
}

}  // namespace
}  // namespace komba::test
