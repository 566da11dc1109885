// The stored team settings read back, and a team setting taken as a setup.
#include "setups/TeamSetups.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "settings/ParameterCatalogue.h"
#include "teamsettings/CDbSQLite.h"
#include "tests/setups/StoreFolder.h"

namespace komba {
namespace {

using test::ReadBytes;
using test::Sql;
using test::StoreFolder;
using test::WriteBytes;

// Returns the text of the schema file named by KOMBA_TEAM_SCHEMA. The tests run it before their
// INSERTs, so the rows land in the tables that script creates.
std::string Schema() { return ReadBytes(KOMBA_TEAM_SCHEMA); }

// A row with item k holding k % 4 + 1, so every column is told apart.
std::string Row(int code, int driver, const std::string& cls) {
    // Item i holds i % 4 + 1, so items 1 to 4 hold 2, 3, 4 and 1 and the cycle repeats. The date
    // is built from driver + 1, so rows of different drivers also differ in that column.
    std::string sql = "INSERT INTO TeamSetting (code, driver, class, date, firmware, ESC, motor";
    for (int i = 1; i <= 15; ++i) sql += ", item" + std::to_string(i);
    sql += ") VALUES (" + std::to_string(code) + ", " + std::to_string(driver) + ", '" + cls +
           "', '2026-0" + std::to_string(driver + 1) + "-01', 'MOD1', 'RS-X', 1";
    for (int i = 1; i <= 15; ++i) sql += ", " + std::to_string(i % 4 + 1);
    return sql + ");";
}

// Codes go in as 9, 100, 10, 11 but are expected as 100, 11, 10, 9, so the list is sorted by code,
// highest first, not by insertion order. Driver -1 lists every row. Driver 2 has no rows and still
// gives Done with an empty list.
TEST(ReadTeamSetups, ListsByCodeNewestFirstPerDriverOrAll) {
    StoreFolder folder;
    const std::string path = folder.File("db.sqlite");
    ASSERT_TRUE(Sql(path, Schema() + Row(9, 0, "A") + Row(100, 1, "B") + Row(10, 0, "C") +
                              Row(11, 3, "D"))
                    .empty());
    const struct {
        int driver;
        std::vector<int> codes;
    } kCases[] = {
        {-1, {100, 11, 10, 9}},
        {0, {10, 9}},
        {1, {100}},
        {2, {}},
        {3, {11}},
    };
    for (const auto& c : kCases) {
        // A fresh CDbSQLite per case, so no state carries from one read into the next.
        CDbSQLite db;
        std::vector<TeamSetup> out;
        std::string problem;
        ASSERT_EQ(TeamListOutcome::Done, ReadTeamSetups(db, path, c.driver, out, problem))
            << problem;
        std::vector<int> codes;
        for (const TeamSetup& t : out) codes.push_back(t.code);
        EXPECT_EQ(c.codes, codes) << "driver " << c.driver;
    }
    // Driver 1 has the single row with code 100, so every field can be checked against what Row
    // wrote for it.
    CDbSQLite db;
    std::vector<TeamSetup> out;
    std::string problem;
    ReadTeamSetups(db, path, 1, out, problem);
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ("B", out[0].teamClass);
    EXPECT_EQ("2026-02-01", out[0].date);
    EXPECT_EQ("MOD1", out[0].firmware);
    EXPECT_EQ("RS-X", out[0].escModel);
    EXPECT_EQ(1, out[0].motor);
    for (int i = 1; i <= 15; ++i) EXPECT_EQ(i % 4 + 1, out[0].items[static_cast<size_t>(i)]) << i;
}

// The columns are out of order, one is unknown and most are absent. Expecting the right values
// shows the reader finds each column by its name, not by its position.
TEST(ReadTeamSetups, ReadsColumnsByName) {
    StoreFolder folder;
    const std::string path = folder.File("db.sqlite");
    ASSERT_TRUE(Sql(path, "CREATE TABLE TeamSetting (item4 INTEGER, ESC TEXT, extra TEXT, "
                          "code INTEGER, item1 INTEGER, driver INTEGER);"
                          "INSERT INTO TeamSetting VALUES (7, 'RS-Y', 'x', 5, 3, 2);")
                    .empty());
    CDbSQLite db;
    std::vector<TeamSetup> out;
    std::string problem;
    ASSERT_EQ(TeamListOutcome::Done, ReadTeamSetups(db, path, -1, out, problem)) << problem;
    ASSERT_EQ(1u, out.size());
    EXPECT_EQ(5, out[0].code);
    EXPECT_EQ(2, out[0].driver);
    EXPECT_EQ("RS-Y", out[0].escModel);
    EXPECT_EQ(3, out[0].items[1]);
    EXPECT_EQ(7, out[0].items[4]);
    // item2 has no column, so it reads as 0 rather than failing the whole read.
    EXPECT_EQ(0, out[0].items[2]);
}

// Covers no file, a file that is plain text, and a SQLite file without the TeamSetting table. Each
// must fail with its own outcome and wording. The file must not change, and a missing file must
// not be created.
TEST(ReadTeamSetups, SaysWhyAFileGivesNoList) {
    const struct {
        const char* name;
        const char* bytes;  // nullptr: no file
        const char* sql;    // run on the file instead, when set
        TeamListOutcome outcome;
        const char* words;
    } kCases[] = {
        {"no file", nullptr, nullptr, TeamListOutcome::NoDatabase, ""},
        {"text", "code,driver\n1,2\n", nullptr, TeamListOutcome::OpenFailed, "not a database"},
        {"no table", nullptr, "CREATE TABLE other(x)", TeamListOutcome::OpenFailed,
         "has no TeamSetting table"},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        const std::string path = folder.File("db.sqlite");
        if (c.bytes != nullptr) WriteBytes(path, c.bytes);
        if (c.sql != nullptr) Sql(path, c.sql);
        // The bytes are taken before the read only when a file was made, so the comparison
        // afterwards can show the reader wrote nothing.
        const std::string before = c.bytes || c.sql ? ReadBytes(path) : "";
        CDbSQLite db;
        // The output starts with one element, so the test also proves a failed read clears it.
        std::vector<TeamSetup> out(1);
        std::string problem;
        EXPECT_EQ(c.outcome, ReadTeamSetups(db, path, -1, out, problem));
        EXPECT_TRUE(out.empty());
        // The no-file case expects empty words, which every problem text contains, so only its
        // outcome is really checked.
        EXPECT_NE(std::string::npos, problem.find(c.words)) << problem;
        if (c.bytes == nullptr && c.sql == nullptr) {
            EXPECT_FALSE(std::filesystem::exists(path)) << "the missing file was made";
        } else {
            EXPECT_EQ(before, ReadBytes(path));
        }
    }
}

TEST(TeamSetups, ItemColumnsStandForTheirParameters) {
    // Item k maps to parameter kWant[k]. Items 1 and 2 swap, items 0 and 6 map to nothing, and
    // indexes past either end also give 0.
    const int kWant[16] = {0, 2, 1, 3, 4, 7, 0, 5, 6, 9, 8, 10, 11, 12, 13, 14};
    for (int item = 0; item <= 15; ++item) {
        EXPECT_EQ(kWant[item], ParameterOfTeamItem(item)) << "item" << item;
    }
    EXPECT_EQ(0, ParameterOfTeamItem(16));
    EXPECT_EQ(0, ParameterOfTeamItem(-1));
}

EscSettings EscWithCounts() {
    EscSettings s;
    // Every current and edited value starts at 1, so any option the apply step takes stands out.
    // Parameter 8 has 6 options here.
    const int counts[] = {0, 4, 6, 9, 9, 12, 10, 9, 6, 2, 7, 10, 9, 9, 9};
    for (int n = 1; n <= kParameterCount; ++n) {
        s.optionCount[n] = counts[n];
        s.current[n] = s.edited[n] = 1;
    }
    s.rotationOptionCount = 2;
    return s;
}

TEST(TeamSetups, ReadSettingTakesTheFirstTenItemsWithinTheirCounts) {
    TeamSetup team;
    team.driver = 2;
    team.teamClass = "1/10 TC";
    team.date = "2026-11-30";
    // item k holds option k + 1 (item3 Boost Timing: option 4, and so on).
    for (int item = 1; item <= 15; ++item) team.items[static_cast<size_t>(item)] = item + 1;
    // Item 9 feeds parameter 9, which has only 2 options, so its value 3 is out of range.
    team.items[9] = 3;   // OverHeat Protection has 2 options: refused
    team.items[11] = 5;  // Turbo Slope: 5 of 7

    EscSettings s = EscWithCounts();
    // Traced through ParameterOfTeamItem: parameter 1 takes item2 = 3 (count 4) and parameter 8
    // would take item10 = 11 (count 6, skipped). Parameters 11 to 14 are never touched, even
    // though items 12 to 15 hold values.
    const ApplyReport report = ApplyTeamSetup(team, s);
    EXPECT_EQ((std::vector<int>{1, 2, 3, 4, 5, 6, 7, 10}), report.applied);
    // Running Mode (item2 = 3 of 4) is taken; Neutral Range (item10 = 11 of 6)
    // and OverHeat Protection are not.
    EXPECT_EQ((std::vector<int>{8, 9}), report.skipped);
    const int want[] = {0, 3, 2, 4, 5, 8, 9, 6, 1, 1, 5};
    for (int n = 1; n <= 10; ++n) {
        EXPECT_EQ(want[n], s.edited[n]) << n;
        EXPECT_EQ(n != 8 && n != 9, s.changed[n]) << n;
    }
    for (int n = 11; n <= kParameterCount; ++n) {
        EXPECT_EQ(1, s.edited[n]) << "item " << n << " stays";
        EXPECT_FALSE(s.changed[n]);
    }
    EXPECT_TRUE(s.HasUnsentChanges());

    // The setup's option for parameter 14 is 16, past that parameter's count of 9. It carries the
    // item value through without the range check the apply step uses.
    const komba::Setup shown = SetupOfTeamSetup(team, s);
    EXPECT_EQ("Olen 1/10 TC 2026-11-30", shown.name);
    EXPECT_EQ(0, shown.id);
    EXPECT_EQ(s.optionCount, shown.optionCount);
    EXPECT_EQ(13, shown.options[11]);  // item12: Turbo Timing
    EXPECT_EQ(5, shown.options[10]);   // item11: Turbo Slope
    EXPECT_EQ(16, shown.options[14]);
}

}  // namespace
}  // namespace komba
