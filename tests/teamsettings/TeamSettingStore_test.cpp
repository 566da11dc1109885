/*
 * Tests TeamSettingStore on real SQLite files made from the shipped schema in a temporary folder,
 * and checks the files with direct queries rather than through the store. The Store fixture makes
 * a fresh db.sqlite before each test. It holds a store bound to a CDbSQLite, to a RecordingNotices
 * host that collects messages and traces, and to the folder. The tests cover reading the highest
 * stored code and skipping pending records not above it. They also cover how a record maps to
 * columns, and how insert, commit, open and unreadable-file failures are reported and counted.
 */
#include "teamsettings/TeamSettingStore.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ostream>
#include <string>
#include <vector>

#include "teamsettings/CDbSQLite.h"
#include "tests/support/EscsimProcess.h"
#include "tests/teamsettings/RecordingNotices.h"
#include "tests/teamsettings/TeamDb.h"

namespace komba {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using Texts = std::vector<std::string>;
using test::Column;
using test::Query;

// The record has the given code and driver and class "Stock". Every other field keeps its default.
TeamData Record(const std::string& code, const std::string& driver = "Vesk") {
    TeamData r;
    r.code = code;
    r.driverName = driver;
    r.teamClass = "Stock";
    return r;
}

// One record per code, in list order, all with driver Vesk.
std::vector<TeamData> Records(const Texts& codes) {
    std::vector<TeamData> records;
    for (const auto& code : codes) records.push_back(Record(code));
    return records;
}

// True when stat succeeds, which includes directories. Because stat follows links, a link without
// its target gives false.
bool Exists(const std::string& path) {
    struct stat st {};
    return ::stat(path.c_str(), &st) == 0;
}

// Members are built in declaration order, so dir exists before store takes dir.path(). SetUp then
// creates db.sqlite after the store is already built.
class Store : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(test::CreateFromSchema(DbPath())); }

    std::string DbPath() const { return dir.File("db.sqlite"); }
    // Only the code column is filled, and the text is pasted into the SQL literal. Query returns
    // no rows on success and a single "error: ..." row on failure, so empty() checks that the
    // insert succeeded.
    void StoreRaw(const Texts& codes) {
        for (const auto& code : codes) {
            ASSERT_TRUE(
                Query(DbPath(), "INSERT INTO TeamSetting (code) VALUES ('" + code + "')").empty());
        }
    }
    // Ordering by rowid gives insertion order, so expected lists can be written as stored followed
    // by inserted.
    Texts StoredCodes() const {
        return Column(DbPath(), "SELECT code FROM TeamSetting ORDER BY rowid");
    }
    // Compares whole trace lines. A partial match does not count.
    bool Traced(const std::string& line) const {
        for (const auto& t : host.traces) {
            if (t == line) return true;
        }
        return false;
    }

    test::TempDir dir;
    test::RecordingNotices host;
    CDbSQLite db;
    // The store gets a pointer to host, and every message and trace it emits lands in host's
    // vectors.
    TeamSettingStore store{db, &host, dir.path()};
};

// With or without a trailing slash on the folder, the path gets exactly one separator before
// db.sqlite.
TEST_F(Store, DatabasePathIsInTheAssetFolder) {
    EXPECT_EQ(store.DatabasePath(), dir.path() + "/db.sqlite");
    CDbSQLite other;
    EXPECT_EQ(TeamSettingStore(other, nullptr, "/a/assets/").DatabasePath(), "/a/assets/db.sqlite");
}

// Codes compare as numbers: for "9", "10" and "2" the highest is 10, not "9" as text. An empty
// table gives 0 with no trace. Otherwise there is exactly one "codeNum N" trace. Each case empties
// the table and clears traces, so nothing carries over between cases.
TEST_F(Store, HighestCodeIsNumeric) {
    const struct {
        Texts stored;
        int highest;
    } cases[] = {{{}, 0}, {{"3"}, 3}, {{"9", "10", "2"}, 10}, {{"100", "99"}, 100}};
    for (const auto& c : cases) {
        ASSERT_TRUE(Query(DbPath(), "DELETE FROM TeamSetting").empty());
        StoreRaw(c.stored);
        host.traces.clear();
        EXPECT_EQ(store.ReadHighestCode(), std::optional<int>(c.highest));
        EXPECT_TRUE(store.DatabasePresent());
        EXPECT_EQ(host.traces,
                  c.stored.empty() ? Texts{} : Texts{"codeNum " + std::to_string(c.highest)});
    }
    EXPECT_TRUE(host.messages.empty());
}

// Which pending records end up stored, given the codes already there.
struct SkipCase {
    const char* name;
    Texts stored;
    Texts pending;
    Texts inserted;
};

// Lets gtest print the case by its name in failure output.
void PrintTo(const SkipCase& c, std::ostream* os) { *os << c.name; }

class StoreSkip : public Store, public ::testing::WithParamInterface<SkipCase> {};

// The outcome is Done for every case, and no case posts a message, even when nothing is inserted.
TEST_P(StoreSkip, InsertsOnlyCodesAboveTheHighest) {
    const SkipCase& c = GetParam();
    StoreRaw(c.stored);
    EXPECT_EQ(store.StorePendingTeamSettings(Records(c.pending)), StoreOutcome::Done);
    Texts expected = c.stored;
    expected.insert(expected.end(), c.inserted.begin(), c.inserted.end());
    EXPECT_EQ(StoredCodes(), expected);
    EXPECT_TRUE(host.messages.empty());
}

// Traced cases: with 5 stored, "5" is not above it and is skipped. "7" twice goes in twice, and 3
// then 2 both go in, because the highest is read once before the loop. With 10 and 9 stored, only
// 11 passes. "abc", "0", "-4" and "" all read as 0 or less, so nothing goes in. " 8" and "0009"
// are stored as 8 and 9.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreSkip,
    ::testing::Values(SkipCase{"EmptyTable", {}, {"1", "2"}, {"1", "2"}},
                      SkipCase{"EqualCodeSkipped", {"5"}, {"5", "6"}, {"6"}},
                      SkipCase{"SameNewCodeTwice", {"5"}, {"7", "7"}, {"7", "7"}},
                      // Compared with the highest code read before the loop.
                      SkipCase{"LowerAfterHigher", {}, {"3", "2"}, {"3", "2"}},
                      SkipCase{"NumericOrder", {"10", "9"}, {"9", "11", "2"}, {"11"}},
                      SkipCase{"CodesWithoutDigits", {}, {"abc", "0", "-4", ""}, {}},
                      SkipCase{"SpacesAndZeros", {"7"}, {" 8", "0009"}, {"8", "9"}},
                      SkipCase{"TrailingTextStoredAsItsNumber", {}, {"12a"}, {"12"}}),
    [](const auto& info) { return std::string(info.param.name); });

// "12a" is stored as the number 12, so the next read of the highest gives 20. Of 15 and 21, only
// 21 is above 20.
TEST_F(Store, MalformedCodeDoesNotHideHigherOnes) {
    ASSERT_EQ(store.StorePendingTeamSettings(Records({"12a", "20"})), StoreOutcome::Done);
    EXPECT_EQ(store.ReadHighestCode(), std::optional<int>(20));
    ASSERT_EQ(store.StorePendingTeamSettings(Records({"15", "21"})), StoreOutcome::Done);
    EXPECT_EQ(StoredCodes(), (Texts{"12", "20", "21"}));
}

// Each numeric field gets its own value, so a value in the wrong column shows up. Texts with
// quotes and SQL words must come back exactly as given. Driver Dura becomes 1.
TEST_F(Store, InsertStoresTheRecordAsPublished) {
    TeamData r = Record("42", "Dura");
    r.teamClass = "1/10 Mod'ified";
    r.date = "2024-05-01";
    r.firmwareVersion = "V1.2'); DROP TABLE TeamSetting; --";
    r.escModel = "X\"Y'Z";
    r.cutoff = 101;
    r.runningMode = 102;
    r.pac3 = 103;
    r.vtc3 = 104;
    r.reverse = 105;
    r.abs = 107;
    r.dragBrake = 108;
    r.overheat = 109;
    r.neutralRange = 110;
    r.slopeRate = 111;
    r.superchargerTiming = 112;
    r.boostStartRpm = 113;
    r.superchargerDelay = 114;
    r.timingAcceleration = 115;
    r.motorRotation = -1;
    ASSERT_EQ(store.StorePendingTeamSettings({r}), StoreOutcome::Done);
    EXPECT_TRUE(host.messages.empty());

    // The record sets no value for the sixth item, and the row holds 0 there. Every other column
    // matches the field set above.
    const Rows expected = {{"42",
                            "1",
                            "1/10 Mod'ified",
                            "2024-05-01",
                            "V1.2'); DROP TABLE TeamSetting; --",
                            "X\"Y'Z",
                            "101",
                            "102",
                            "103",
                            "104",
                            "105",
                            "0",
                            "107",
                            "108",
                            "109",
                            "110",
                            "111",
                            "112",
                            "113",
                            "114",
                            "115",
                            "-1"}};
    // Columns are listed in schema-name order. The next query checks that the numeric columns hold
    // integers, not text.
    EXPECT_EQ(Query(DbPath(),
                    "SELECT code, driver, class, date, firmware, ESC, item1, item2, item3, item4, "
                    "item5, item6, item7, item8, item9, item10, item11, item12, item13, item14, "
                    "item15, motor FROM TeamSetting"),
              expected);
    // Read by position, the numbers come back as integers.
    EXPECT_EQ(Query(DbPath(),
                    "SELECT typeof(code), typeof(driver), typeof(item1), typeof(item6), "
                    "typeof(item15), typeof(motor) FROM TeamSetting"),
              (Rows{Texts(6, "integer")}));

    // The traced statement names the columns in the store's own order, with code after item10, and
    // shows every value in single quotes as given. The run traces exactly two lines: this
    // statement, then "save OK".
    const std::string sql =
        "INSERT into TeamSetting (driver, class, date, firmware, ESC, item1, item2, item3, item4, "
        "item5, item6, item7, item8, item9, item10, code, item11, item12, item13, item14, item15, "
        "motor) Values ('1', '1/10 Mod'ified', '2024-05-01', 'V1.2'); DROP TABLE TeamSetting; "
        "--', 'X\"Y'Z', '101', '102', '103', '104', '105', '0', '107', '108', '109', '110', '42', "
        "'111', '112', '113', '114', '115', '-1')";
    EXPECT_EQ(host.traces, (Texts{"\n sql: " + sql + " \n", "\nsave OK\n"}));
}

// Reading the highest traces one "find match code" line per stored row in rowid order. Then each
// pending code at or below 5 traces "already in DB 5". Nothing is inserted, so there are no save
// lines.
TEST_F(Store, TracesOfARun) {
    StoreRaw({"5", "3"});
    ASSERT_EQ(store.StorePendingTeamSettings(Records({"4", "5"})), StoreOutcome::Done);
    EXPECT_EQ(host.traces, (Texts{"\n find match code: 5,  \n", "\n find match code: 3,  \n",
                                  "\n 4 already in DB 5\n", "\n 5 already in DB 5\n"}));
}

// Codes 1 to 7 follow the list order, so ordering by code lines the drivers up with the list. Only
// the exact names map above 0.
TEST_F(Store, DriverNamesBecomeIndexes) {
    const Texts drivers = {"Vesk", "Dura", "Olen", "tavrik", "Tavrik", "O'len", ""};
    std::vector<TeamData> pending;
    for (size_t i = 0; i < drivers.size(); ++i) {
        pending.push_back(Record(std::to_string(i + 1), drivers[i]));
    }
    ASSERT_EQ(store.StorePendingTeamSettings(pending), StoreOutcome::Done);
    EXPECT_EQ(Column(DbPath(), "SELECT driver FROM TeamSetting ORDER BY code"),
              (Texts{"0", "1", "2", "3", "0", "0", "0"}));
}

// The trigger refuses only the row with class 'bad'. That insert posts one SQLITE_ERROR message
// and traces its statement and a save FAILURE. The store then goes on to code 2, which gives four
// traces in all.
TEST_F(Store, FailedInsertMovesOnToTheNext) {
    ASSERT_TRUE(Query(DbPath(),
                      "CREATE TRIGGER refuse BEFORE INSERT ON TeamSetting WHEN NEW.class = 'bad' "
                      "BEGIN SELECT RAISE(ABORT, 'refused'); END")
                    .empty());
    std::vector<TeamData> pending = Records({"1", "2"});
    pending[0].teamClass = "bad";
    ASSERT_EQ(store.StorePendingTeamSettings(pending), StoreOutcome::Done);
    EXPECT_EQ(StoredCodes(), Texts{"2"});
    EXPECT_EQ(host.messages, Texts{"CSqlStatement::Execute: SQLITE_ERROR"});
    ASSERT_EQ(host.traces.size(), 4u);
    EXPECT_EQ(host.traces[1].rfind("\nsave FAILURE INSERT into TeamSetting", 0), 0u);
    EXPECT_NE(host.traces[1].find("'bad'"), std::string::npos);
    EXPECT_EQ(host.traces[3], "\nsave OK\n");
}

TEST_F(Store, FailedCommitLeavesTheTableAsItWas) {
    StoreRaw({"1", "2"});
    // A reader in the middle of a query keeps the file from being written.
    CDbSQLite reader;
    // Stepping to a first row keeps the read open, so the store's commit finds the file busy.
    ASSERT_TRUE(reader.Open(DbPath()));
    auto reading = reader.Statement("SELECT * FROM TeamSetting");
    ASSERT_TRUE(reading->NextRow());

    // The outcome stays Done even though the commit fails. The failure shows only as a SQLITE_BUSY
    // message and a final "commit FAILURE" trace, and no transaction is left open.
    EXPECT_EQ(store.StorePendingTeamSettings(Records({"3", "4"})), StoreOutcome::Done);
    EXPECT_EQ(host.messages, Texts{"CSqlStatement::Execute: SQLITE_BUSY"});
    ASSERT_FALSE(host.traces.empty());
    EXPECT_EQ(host.traces.back().rfind("\ncommit FAILURE ", 0), 0u) << host.traces.back();
    EXPECT_FALSE(db.InTransaction());
    reading.reset();
    EXPECT_EQ(StoredCodes(), (Texts{"1", "2"}));

    // Once the reader is done, the same list goes in.
    host.messages.clear();
    // The highest code is still 2 after the rollback, so the same list is not skipped on the
    // second run.
    EXPECT_EQ(store.StorePendingTeamSettings(Records({"3", "4"})), StoreOutcome::Done);
    EXPECT_EQ(StoredCodes(), (Texts{"1", "2", "3", "4"}));
    EXPECT_TRUE(host.messages.empty());
}

// With the file gone, the highest reads as 0 rather than nothing, and storing returns NoDatabase.
// No file is created, and nothing is said or traced.
TEST_F(Store, MissingFileIsNeitherReadNorCreated) {
    ASSERT_EQ(std::remove(DbPath().c_str()), 0);
    EXPECT_EQ(store.ReadHighestCode(), std::optional<int>(0));
    EXPECT_FALSE(store.DatabasePresent());
    EXPECT_EQ(store.StorePendingTeamSettings(Records({"1"})), StoreOutcome::NoDatabase);
    EXPECT_FALSE(store.DatabasePresent());
    EXPECT_FALSE(Exists(DbPath()));
    EXPECT_TRUE(host.messages.empty());
    EXPECT_TRUE(host.traces.empty());
}

TEST_F(Store, FileThatWillNotOpenEndsTheCommand) {
    ASSERT_EQ(std::remove(DbPath().c_str()), 0);
    // A directory at the database path exists but cannot be opened as a database.
    ASSERT_EQ(::mkdir(DbPath().c_str(), 0700), 0);
    const std::string message = "cannot open database " + dir.path() + "/ !";
    // Opening fails, so the highest is nothing and storing returns OpenFailed. Each call posts the
    // same open message.
    EXPECT_EQ(store.ReadHighestCode(), std::nullopt);
    EXPECT_TRUE(store.DatabasePresent());
    EXPECT_EQ(store.StorePendingTeamSettings(Records({"1"})), StoreOutcome::OpenFailed);
    EXPECT_EQ(host.messages, (Texts{message, message}));
}

// What a store reports as stored must be what the file holds afterwards.
TEST_F(Store, CountsWhatTheFileHolds) {
    // sql and contents are alternatives for preparing the file. stored and failed are the expected
    // counts, codes is the file's contents afterwards, and failureText says whether FailureText
    // should be non-empty.
    struct Case {
        const char* name;
        const char* sql;       // run on the schema database first, or
        const char* contents;  // written over it
        Texts pending;
        int stored, failed;
        Texts codes;  // in the file afterwards
        bool failureText;
    };
    // Traced cases: a code of 4 under a stored 5 counts as neither stored nor failed. A code of 2
    // refused by the trigger counts as one failure beside two stored. "99999999999" has no code
    // within int range, so it counts as failed while 7 is stored. In a text file, both records
    // fail.
    const Case cases[] = {
        {"all stored", nullptr, nullptr, {"1", "2"}, 2, 0, {"1", "2"}, false},
        {"already there is neither",
         "INSERT INTO TeamSetting (code) VALUES (5)",
         nullptr,
         {"4", "6"},
         1,
         0,
         {"5", "6"},
         false},
        {"a refused row",
         "CREATE TRIGGER refuse BEFORE INSERT ON TeamSetting WHEN NEW.code = 2 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         nullptr,
         {"1", "2", "3"},
         2,
         1,
         {"1", "3"},
         true},
        {"a code beyond the int range", nullptr, nullptr, {"99999999999", "7"}, 1, 1, {"7"}, true},
        {"not a database",
         nullptr,
         "This is not a database file, only some text.\n",
         {"1", "2"},
         0,
         2,
         {},
         true},
    };
    // Each case starts from a removed file, because the cases differ in what the file is.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(std::remove(DbPath().c_str()), 0);
        if (c.contents != nullptr) {
            test::WriteWholeFile(DbPath(), c.contents);
        } else {
            ASSERT_TRUE(test::CreateFromSchema(DbPath()));
            if (c.sql != nullptr) {
                ASSERT_TRUE(Query(DbPath(), c.sql).empty());
            }
        }
        EXPECT_EQ(store.StorePendingTeamSettings(Records(c.pending)), StoreOutcome::Done);
        EXPECT_EQ(store.StoredCount(), c.stored);
        EXPECT_EQ(store.FailedCount(), c.failed);
        EXPECT_EQ(!store.FailureText().empty(), c.failureText) << store.FailureText();
        // A text file cannot be queried, so only schema files have their codes checked.
        if (c.contents == nullptr) {
            EXPECT_EQ(StoredCodes(), c.codes);
        }
    }
}

// Both inserts ran before the commit failed, yet the counts report none stored and both failed,
// which matches the file afterwards.
TEST_F(Store, AFailedCommitStoresNone) {
    StoreRaw({"1"});
    CDbSQLite reader;
    ASSERT_TRUE(reader.Open(DbPath()));
    auto reading = reader.Statement("SELECT * FROM TeamSetting");
    ASSERT_TRUE(reading->NextRow());
    EXPECT_EQ(store.StorePendingTeamSettings(Records({"2", "3"})), StoreOutcome::Done);
    reading.reset();
    EXPECT_EQ(store.StoredCount(), 0);
    EXPECT_EQ(store.FailedCount(), 2);
    EXPECT_EQ(StoredCodes(), Texts{"1"});
}

// Matching ignores case. The name is db.sqlite alone, or with a companion suffix such as -journal,
// -wal, -shm, -mj followed by more text, or .spg. Any other prefix, a shortened name or empty text
// is rejected.
TEST(TeamDatabaseNameTest, TheDatabaseAndItsCompanions) {
    const std::pair<const char*, bool> cases[] = {
        {"db.sqlite", true},
        {"db.sqlite-journal", true},
        {"db.sqlite-wal", true},
        {"db.sqlite-shm", true},
        {"DB.SQLite-Journal", true},
        {"db.sqlite-mj1A2B3C", true},
        {"db.sqlite.spg", true},
        {"db.sqlit", false},
        {"mydb.sqlite", false},
        {"ZR-120A_V2.3.spg", false},
        {"", false},
    };
    for (const auto& [name, database] : cases) {
        EXPECT_EQ(IsTeamDatabaseFileName(name), database) << name;
    }
}

// A db.sqlite that is not what the store expects: the queries do not prepare.
struct BadFileCase {
    // Names the case in test output.
    const char* name;
    // Run on a database the test creates fresh, used when contents is null.
    const char* sql;       // run on a fresh database, or
    // Used in place of a database, written as plain text.
    const char* contents;  // written over it
};

// Lets gtest print the case by its name.
void PrintTo(const BadFileCase& c, std::ostream* os) { *os << c.name; }

class StoreBadFile : public Store, public ::testing::WithParamInterface<BadFileCase> {};

// In these files the queries do not prepare, and stepping reports SQLITE_MISUSE. Reading the
// highest gives 0 with one NextRow message. Storing reads the highest again, then each of the two
// inserts fails with an Execute message and a save FAILURE trace. The outcome is still Done.
TEST_P(StoreBadFile, ShowsMisuseAndStoresNothing) {
    const BadFileCase& c = GetParam();
    ASSERT_EQ(std::remove(DbPath().c_str()), 0);
    if (c.contents != nullptr) test::WriteWholeFile(DbPath(), c.contents);
    if (c.sql != nullptr) {
        ASSERT_TRUE(Query(DbPath(), c.sql).empty());
    }
    // Saved so the end of the test can check that the file is byte for byte unchanged.
    const std::string before = test::ReadWholeFile(DbPath());

    EXPECT_EQ(store.ReadHighestCode(), std::optional<int>(0));
    EXPECT_EQ(host.messages, Texts{"CSqlStatement::NextRow SQLITE_MISUSE"});
    host.messages.clear();

    EXPECT_EQ(store.StorePendingTeamSettings(Records({"1", "2"})), StoreOutcome::Done);
    EXPECT_EQ(host.messages, (Texts{"CSqlStatement::NextRow SQLITE_MISUSE",
                                    "CSqlStatement::Execute: SQLITE_MISUSE",
                                    "CSqlStatement::Execute: SQLITE_MISUSE"}));
    ASSERT_EQ(host.traces.size(), 4u);
    EXPECT_EQ(host.traces[1].rfind("\nsave FAILURE ", 0), 0u);
    EXPECT_EQ(host.traces[3].rfind("\nsave FAILURE ", 0), 0u);
    EXPECT_EQ(test::ReadWholeFile(DbPath()), before);
}

// One file has a database without a TeamSetting table. The other is not a database at all.
INSTANTIATE_TEST_SUITE_P(
    Cases, StoreBadFile,
    ::testing::Values(BadFileCase{"NoTeamSettingTable", "CREATE TABLE Other (code)", nullptr},
                      BadFileCase{"NotADatabase", nullptr,
                                  "This is not a database file, only some text.\n"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace komba
