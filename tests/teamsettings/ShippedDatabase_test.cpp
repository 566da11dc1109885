// The db.sqlite the build puts into the asset folder, opened as a temporary
// copy, holds what the store reads and writes.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "teamsettings/CDbSQLite.h"
#include "teamsettings/TeamSettingStore.h"
#include "tests/support/EscsimProcess.h"
#include "tests/teamsettings/RecordingNotices.h"
#include "tests/teamsettings/TeamDb.h"

namespace komba {
namespace {

using Texts = std::vector<std::string>;

// Copies the database file named by KOMBA_TEAM_DB into a temporary folder and opens the copy, so
// the tests read and write only the copy. The tests check three things: the column layout of the
// TeamSetting table, a round trip through TeamSettingStore, and that the shipped file holds the
// same schema objects as one built from the schema file. Notices from the store go to the
// recording host, and each test expects none.
class ShippedDatabase : public ::testing::Test {
protected:
    void SetUp() override {
        const std::string shipped = test::ReadWholeFile(KOMBA_TEAM_DB);
        // An empty read fails SetUp here and reports the path, before any copy or open is tried.
        ASSERT_FALSE(shipped.empty()) << KOMBA_TEAM_DB;
        test::WriteWholeFile(dir.File("db.sqlite"), shipped);
        // The database is opened on the copy. A test that writes through the store therefore never
        // changes the file KOMBA_TEAM_DB names.
        ASSERT_TRUE(db.Open(dir.File("db.sqlite")));
    }

    test::TempDir dir;
    test::RecordingNotices host;
    // Declared last, so it is destroyed first, before host and dir.
    CDbSQLite db;
};

TEST_F(ShippedDatabase, TableIsEmptyWithColumnsInReadingOrder) {
    auto all = db.Statement("SELECT * FROM TeamSetting");
    ASSERT_TRUE(all->Prepared());
    // There are 22 columns: the 16 read by position, plus the 6 read only by name.
    ASSERT_EQ(all->ColumnCount(), 22);
    // Positions 0 to 15 are read by position; the rest only by name.
    const Texts fixed = {"code",  "driver", "class", "date",  "firmware", "ESC",
                         "item1", "item2",  "item3", "item4", "item5",    "item6",
                         "item7", "item8",  "item9", "item10"};
    for (int i = 0; i < 16; ++i) EXPECT_EQ(all->ColumnName(i), fixed[i]) << i;
    Texts rest;
    for (int i = 16; i < 22; ++i) rest.push_back(all->ColumnName(i));
    // The order of the name-read columns is not checked. Sorting makes the comparison independent
    // of where they sit.
    std::sort(rest.begin(), rest.end());
    EXPECT_EQ(rest, (Texts{"item11", "item12", "item13", "item14", "item15", "motor"}));
    // The shipped table holds no rows.
    EXPECT_FALSE(all->NextRow());
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ShippedDatabase, StoreRoundTripOrdersCodesNumerically) {
    TeamSettingStore store(db, &host, dir.path());
    // An empty table gives a highest code of 0, not an empty optional.
    EXPECT_EQ(store.ReadHighestCode(), std::optional<int>(0));
    std::vector<TeamData> pending(3);
    // As text, these codes sort "10" < "100" < "9", so 100 comes out as the highest only when
    // codes are compared as numbers.
    pending[0].code = "9";
    pending[1].code = "100";
    pending[2].code = "10";
    for (auto& r : pending) r.pac3 = 4;
    ASSERT_EQ(store.StorePendingTeamSettings(pending), StoreOutcome::Done);
    EXPECT_EQ(store.ReadHighestCode(), std::optional<int>(100));

    auto items = db.Statement("SELECT item3, item6, motor FROM TeamSetting");
    int rows = 0;
    while (items->NextRow()) {
        ++rows;
        // Each of the three columns read back holds its value with SQLite's INTEGER storage type.
        for (int i = 0; i < 3; ++i) EXPECT_EQ(items->ColumnTypeName(i), "INTEGER");
        EXPECT_EQ(items->ColumnInt(0), 4);
    }
    EXPECT_EQ(rows, 3);
    EXPECT_TRUE(host.messages.empty());
}

TEST_F(ShippedDatabase, IsWhatTheSchemaFileMakes) {
    ASSERT_TRUE(test::CreateFromSchema(dir.File("fresh.sqlite")));
    const std::string sql = "SELECT type, name, sql FROM sqlite_master ORDER BY name";
    const auto fresh = test::Query(dir.File("fresh.sqlite"), sql);
    ASSERT_FALSE(fresh.empty());
    // Compares the type, name and SQL text of every schema object, row by row in name order.
    EXPECT_EQ(test::Query(dir.File("db.sqlite"), sql), fresh);
}

}  // namespace
}  // namespace komba
