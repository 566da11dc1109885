/*
 * Tests the CDbSQLite connection and its CSqlStatement. They cover how preparing, stepping,
 * binding and reading columns report their results, and which message box StepMessage gives for
 * each step kind and SQLite code. The SqlLayer fixture opens a fresh in-memory database holding
 * table t with one row. Two parameterized suites tabulate the step and bind cases. The
 * SqlConnection tests use files in a temporary folder to cover opening, reopening, locks held by a
 * second connection, and read-only or full files. Shown writes boxes the same way the recording
 * host does, so expectations match what a user would see.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>

#include <functional>
#include <ostream>
#include <string>
#include <vector>

#include "teamsettings/CDbSQLite.h"
#include "teamsettings/StepMessage.h"
#include "tests/support/EscsimProcess.h"
#include "tests/teamsettings/TeamDb.h"

namespace komba {
namespace {

using test::Query;
using test::TempDir;
using Texts = std::vector<std::string>;

// The boxes the store shows for a step, written "caption: text" or the text
// alone.
Texts Shown(SqlStepKind kind, const SqlResult& result) {
    // No message gives no box. A message whose caption and text are both empty still counts as one
    // box, and shows as an empty string.
    const auto message = StepMessage(kind, result.code);
    if (!message) return {};
    return {message->caption.empty() ? message->text : message->caption + ": " + message->text};
}

// Most direct statements and inserts below are Execute steps.
Texts ShownForExecute(const SqlResult& result) { return Shown(SqlStepKind::Execute, result); }

class SqlLayer : public ::testing::Test {
protected:
    void SetUp() override {
        // Each test gets its own in-memory database, so rows added by one test never reach
        // another.
        ASSERT_TRUE(db.Open(":memory:"));
        // Column v is UNIQUE so that the ConstraintViolated case can collide with the 'one'
        // inserted next.
        ASSERT_TRUE(db.DirectStatement("CREATE TABLE t (k INTEGER, v TEXT UNIQUE)"));
        ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (1, 'one')"));
        // The connection keeps the code of its last direct step; a finished insert leaves
        // SQLITE_DONE.
        ASSERT_EQ(db.LastStep().code, SQLITE_DONE);
    }

    CDbSQLite db;
};

// How each kind of step ends: the result, SQLite's code the statement keeps,
// and the box the store shows for it (as Shown writes it).
struct StepCase {
    const char* name;
    const char* sql;
    bool nextRow;  // NextRow, else Execute
    // The value NextRow or Execute returns. It can be false while code is SQLITE_ROW or
    // SQLITE_DONE.
    bool result;
    int code;
    std::vector<std::string> messages;
};

// Lets googletest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class SqlStep : public SqlLayer, public ::testing::WithParamInterface<StepCase> {};

TEST_P(SqlStep, ResultAndMessage) {
    const StepCase& c = GetParam();
    auto statement = db.Statement(c.sql);
    ASSERT_NE(statement, nullptr);
    // Before the first step, the result code is 0.
    EXPECT_EQ(statement->LastResult().code, 0);  // not stepped yet
    EXPECT_EQ(c.nextRow ? statement->NextRow() : statement->Execute(), c.result);
    const SqlResult& last = statement->LastResult();
    EXPECT_EQ(last.code, c.code);
    // A failure keeps SQLite's text; a step that went well has none.
    EXPECT_EQ(last.text.empty(), c.code == SQLITE_ROW || c.code == SQLITE_DONE) << last.text;
    EXPECT_EQ(Shown(c.nextRow ? SqlStepKind::NextRow : SqlStepKind::Execute, last), c.messages);
}

// Text that fails to prepare (missing table, syntax error, empty text) is reported only when
// stepped, as SQLITE_MISUSE. NextRow boxes have no colon after the method name; Execute boxes do.
// Execute on a query that yields a row returns false with SQLITE_ROW and shows no box. The abs()
// case overflows 64-bit integers at step time, so SQLite's error arrives from NextRow.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlStep,
    ::testing::Values(
        StepCase{"QueryOnMissingTable",
                 "SELECT * FROM Missing",
                 true,
                 false,
                 SQLITE_MISUSE,
                 {"CSqlStatement::NextRow SQLITE_MISUSE"}},
        StepCase{"ExecuteOnMissingTable",
                 "INSERT INTO Missing VALUES (1)",
                 false,
                 false,
                 SQLITE_MISUSE,
                 {"CSqlStatement::Execute: SQLITE_MISUSE"}},
        StepCase{"SyntaxErrorExecuted",
                 "INSERT INTO t VALUE (1)",
                 false,
                 false,
                 SQLITE_MISUSE,
                 {"CSqlStatement::Execute: SQLITE_MISUSE"}},
        StepCase{"EmptyText",
                 "",
                 false,
                 false,
                 SQLITE_MISUSE,
                 {"CSqlStatement::Execute: SQLITE_MISUSE"}},
        StepCase{"EmptyResult", "SELECT * FROM t WHERE k = 2", true, false, SQLITE_DONE, {}},
        StepCase{"RowDelivered", "SELECT * FROM t", true, true, SQLITE_ROW, {}},
        StepCase{"ExecuteOnARow", "SELECT * FROM t", false, false, SQLITE_ROW, {}},
        StepCase{
            "ExecuteCompletes", "INSERT INTO t VALUES (2, 'two')", false, true, SQLITE_DONE, {}},
        // The legacy prepare reports a constraint as the generic error.
        StepCase{"ConstraintViolated",
                 "INSERT INTO t VALUES (3, 'one')",
                 false,
                 false,
                 SQLITE_ERROR,
                 {"CSqlStatement::Execute: SQLITE_ERROR"}},
        StepCase{"RuntimeErrorInQuery",
                 "SELECT abs(-9223372036854775807 - 1)",
                 true,
                 false,
                 SQLITE_ERROR,
                 {"CSqlStatement::NextRow SQLITE_ERROR"}}),
    [](const auto& info) { return std::string(info.param.name); });

// A syntax error in a direct statement ends as a misuse. SQLite's own words go to LastErrorText.
TEST_F(SqlLayer, DirectStatementWithSyntaxErrorIsMisuse) {
    EXPECT_FALSE(db.DirectStatement("CREAT TABLE u (x)"));
    EXPECT_EQ(ShownForExecute(db.LastStep()), Texts{"CSqlStatement::Execute: SQLITE_MISUSE"});
    EXPECT_NE(db.LastErrorText().find("syntax error"), std::string::npos) << db.LastErrorText();
    // The step keeps why the text did not prepare.
    EXPECT_EQ(db.LastStep().text, db.LastErrorText());
}

// A failed prepare still gives a statement object, never null. Its binds fail, it reports no
// columns and empty text, and Reset succeeds, so callers need no null checks.
TEST_F(SqlLayer, FailedPreparationGivesAnUnpreparedStatement) {
    auto statement = db.Statement("SELECT * FROM Missing");
    ASSERT_NE(statement, nullptr);
    EXPECT_FALSE(statement->Prepared());
    EXPECT_EQ(statement->LastResult().code, 0);  // nothing until it is stepped
    // The connection keeps SQLite's message from the failed prepare.
    EXPECT_EQ(db.LastErrorText(), "no such table: Missing");
    EXPECT_FALSE(statement->BindInt(0, 1));
    EXPECT_FALSE(statement->BindText(0, "x"));
    EXPECT_EQ(statement->ColumnCount(), 0);
    EXPECT_EQ(statement->ColumnText(0), "");
    EXPECT_TRUE(statement->Reset());
}

// Once NextRow returns false with SQLITE_DONE, the statement starts over. The second run gets the
// same row again.
TEST_F(SqlLayer, CompletedQueryIsResetAndRunsAgain) {
    auto statement = db.Statement("SELECT k FROM t");
    for (int run = 0; run < 2; ++run) {
        ASSERT_TRUE(statement->NextRow()) << "run " << run;
        EXPECT_EQ(statement->ColumnInt(0), 1);
        EXPECT_FALSE(statement->NextRow());
        EXPECT_EQ(statement->LastResult().code, SQLITE_DONE);
    }
}

// Execute also leaves the statement ready to run again. Rebinding and executing three times
// inserts k = 5, 6 and 7.
TEST_F(SqlLayer, ExecutedInsertIsResetAndRunsAgain) {
    auto statement = db.Statement("INSERT INTO t (k) VALUES (?)");
    for (int k = 5; k < 8; ++k) {
        ASSERT_TRUE(statement->BindInt(0, k));
        ASSERT_TRUE(statement->Execute());
    }
    auto count = db.Statement("SELECT count(*) FROM t WHERE k >= 5");
    ASSERT_TRUE(count->NextRow());
    // Only the three inserted rows have k >= 5; the fixture's row has k = 1.
    EXPECT_EQ(count->ColumnInt(0), 3);
}

// Each bind, read back through every column accessor.
struct BindCase {
    const char* name;
    std::function<bool(CSqlStatement&)> bind;
    // SQLite's fundamental type code read back through ColumnType: 1 for integer through 5 for
    // null.
    int type;
    const char* typeName;
    const char* text;
    // What ColumnInt gives for the bound value.
    int number;
};

// Prints the case by name in googletest output.
void PrintTo(const BindCase& c, std::ostream* os) { *os << c.name; }

class SqlBind : public SqlLayer, public ::testing::WithParamInterface<BindCase> {};

TEST_P(SqlBind, ReadsBack) {
    const BindCase& c = GetParam();
    // The bind index 0 names the first parameter, which is column 1 of the row; column 0 is the
    // constant 0.
    auto statement = db.Statement("SELECT 0, ?");
    ASSERT_TRUE(c.bind(*statement));
    ASSERT_TRUE(statement->NextRow());
    EXPECT_EQ(statement->ColumnType(1), c.type);
    EXPECT_EQ(statement->ColumnTypeName(1), c.typeName);
    EXPECT_EQ(statement->ColumnText(1), c.text);
    EXPECT_EQ(statement->ColumnInt(1), c.number);
}

// Text with leading digits reads as that number through ColumnInt ("42abc" gives 42). The smallest
// int round-trips exactly. 2.5 reads as text "2.5" but as integer 2. A parameter left unbound
// reads like a bound NULL.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlBind,
    ::testing::Values(
        BindCase{"Text", [](CSqlStatement& s) { return s.BindText(0, "it's \"quoted\""); }, 3,
                 "TEXT", "it's \"quoted\"", 0},
        BindCase{"NumericText", [](CSqlStatement& s) { return s.BindText(0, "42abc"); }, 3, "TEXT",
                 "42abc", 42},
        BindCase{"Int", [](CSqlStatement& s) { return s.BindInt(0, -2147483647 - 1); }, 1,
                 "INTEGER", "-2147483648", -2147483647 - 1},
        BindCase{"Double", [](CSqlStatement& s) { return s.BindDouble(0, 2.5); }, 2, "FLOAT", "2.5",
                 2},
        BindCase{"Null", [](CSqlStatement& s) { return s.BindNull(0); }, 5, "NULL", "", 0},
        BindCase{"Unbound", [](CSqlStatement&) { return true; }, 5, "NULL", "", 0}),
    [](const auto& info) { return std::string(info.param.name); });

// "SELECT ?" has one parameter, so only index 0 is valid. 1, a negative index and the largest int
// all fail.
TEST_F(SqlLayer, BindOutsideTheParametersFails) {
    auto statement = db.Statement("SELECT ?");
    EXPECT_FALSE(statement->BindInt(1, 1));
    EXPECT_FALSE(statement->BindInt(-1, 1));
    EXPECT_FALSE(statement->BindNull(2147483647));
    EXPECT_FALSE(statement->BindDouble(5, 1.0));
    // A failed bind leaves the step result at 0.
    EXPECT_EQ(statement->LastResult().code, 0);  // a bind is no step
}

// Overwriting the source string after the bind does not change the value the row delivers.
TEST_F(SqlLayer, BoundTextIsACopy) {
    auto statement = db.Statement("SELECT ?");
    {
        std::string text = "kept";
        ASSERT_TRUE(statement->BindText(0, text));
        text.assign("overwritten");
    }
    ASSERT_TRUE(statement->NextRow());
    EXPECT_EQ(statement->ColumnText(0), "kept");
}

TEST_F(SqlLayer, ColumnsOfARow) {
    // One column of each of SQLite's five storage types, in type-code order 1 to 5.
    auto statement = db.Statement("SELECT 7 AS n, 1.5 AS f, 'txt' AS s, x'00ff' AS b, NULL AS z");
    ASSERT_TRUE(statement->NextRow());
    ASSERT_EQ(statement->ColumnCount(), 5);
    const char* names[] = {"n", "f", "s", "b", "z"};
    const char* typeNames[] = {"INTEGER", "FLOAT", "TEXT", "BLOBL", "NULL"};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(statement->ColumnName(i), names[i]);
        EXPECT_EQ(statement->ColumnType(i), i + 1);
        EXPECT_EQ(statement->ColumnTypeName(i), typeNames[i]);
    }
    // ColumnInt truncates 1.5 to 1, while ColumnText gives "1.5".
    EXPECT_EQ(statement->ColumnInt(1), 1);
    EXPECT_EQ(statement->ColumnText(1), "1.5");
    EXPECT_EQ(statement->ColumnText(2), "txt");
    // Past the last column: the null value's answers.
    EXPECT_EQ(statement->ColumnName(5), "");
    EXPECT_EQ(statement->ColumnTypeName(5), "NULL");
    EXPECT_EQ(statement->ColumnText(-1), "");
}

TEST_F(SqlLayer, ColumnTextEndsAtANulByte) {
    // char(0) puts a NUL byte inside the value.
    auto statement = db.Statement("SELECT 'ab' || char(0) || 'cd'");
    ASSERT_TRUE(statement->NextRow());
    // ColumnText stops at the NUL, so "cd" is lost.
    EXPECT_EQ(statement->ColumnText(0), "ab");
}

TEST_F(SqlLayer, TransactionsCommitAndRollBack) {
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (10, 'ten')"));
    // Rolling back drops row 10, so only the committed row 11 joins the fixture's row 1.
    ASSERT_TRUE(db.RollbackTransaction());
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (11, 'eleven')"));
    ASSERT_TRUE(db.CommitTransaction());
    auto statement = db.Statement("SELECT group_concat(k) FROM t");
    ASSERT_TRUE(statement->NextRow());
    EXPECT_EQ(statement->ColumnText(0), "1,11");
    // With no transaction open, the commit fails as an SQLITE_ERROR step, and SQLite's text is
    // kept.
    EXPECT_FALSE(db.CommitTransaction());  // none open
    EXPECT_EQ(ShownForExecute(db.LastStep()), Texts{"CSqlStatement::Execute: SQLITE_ERROR"});
    EXPECT_FALSE(db.LastStep().text.empty());
}

// Failures come back as false and result codes. The missing-table statement still steps, and
// simply returns false.
TEST(SqlConnection, FailuresAreResultsOnly) {
    CDbSQLite db;
    ASSERT_TRUE(db.Open(":memory:"));
    EXPECT_FALSE(db.DirectStatement("nonsense"));
    EXPECT_EQ(db.LastStep().code, SQLITE_MISUSE);
    EXPECT_FALSE(db.Statement("SELECT * FROM Missing")->NextRow());
}

// With no connection open, statements are unprepared and a direct statement ends as a misuse box.
TEST(SqlConnection, NotOpenedGivesUnpreparedStatements) {
    CDbSQLite db;
    EXPECT_FALSE(db.IsOpen());
    EXPECT_FALSE(db.Statement("SELECT 1")->Prepared());
    EXPECT_FALSE(db.DirectStatement("SELECT 1"));
    EXPECT_EQ(ShownForExecute(db.LastStep()), Texts{"CSqlStatement::Execute: SQLITE_MISUSE"});
}

TEST(SqlConnection, OpenCreatesAMissingFile) {
    TempDir dir;
    CDbSQLite db;
    ASSERT_TRUE(db.Open(dir.File("new.sqlite")));
    ASSERT_TRUE(db.DirectStatement("CREATE TABLE x (a)"));
    // Read through a separate connection, so the table is known to be in the file on disk.
    EXPECT_EQ(Query(dir.File("new.sqlite"), "SELECT name FROM sqlite_master"),
              std::vector<std::vector<std::string>>{{"x"}});
}

TEST(SqlConnection, OpenFailureIsFalseAndSilent) {
    TempDir dir;
    CDbSQLite db;
    // The folder does not exist, so SQLite cannot create the file.
    EXPECT_FALSE(db.Open(dir.File("no/such/folder/db.sqlite")));
    // Path still reports the path that was asked for, even though the open failed.
    EXPECT_EQ(db.Path(), dir.File("no/such/folder/db.sqlite"));
    EXPECT_FALSE(db.LastErrorText().empty());
}

TEST(SqlConnection, SecondOpenReleasesTheFirst) {
    TempDir dir;
    const std::string first = dir.File("first.sqlite");
    const std::string second = dir.File("second.sqlite");
    CDbSQLite db;
    ASSERT_TRUE(db.Open(first));
    ASSERT_TRUE(db.DirectStatement("CREATE TABLE a (x)"));
    // A lock that only closing the first connection lifts.
    ASSERT_TRUE(db.DirectStatement("BEGIN EXCLUSIVE"));
    ASSERT_TRUE(db.Open(second));
    EXPECT_EQ(db.Path(), second);
    // Another connection can insert into the first file, so the second Open let go of the first
    // connection's lock.
    EXPECT_TRUE(Query(first, "INSERT INTO a VALUES (1); SELECT count(*) FROM a") ==
                (std::vector<std::vector<std::string>>{{"1"}}));
    // The main database of the connection is now the second file.
    auto file = db.Statement("SELECT file FROM pragma_database_list WHERE name = 'main'");
    ASSERT_TRUE(file->NextRow());
    EXPECT_EQ(file->ColumnText(0), second);
}

TEST(SqlConnection, StatementMayOutliveItsConnection) {
    auto db = std::make_unique<CDbSQLite>();
    ASSERT_TRUE(db->Open(":memory:"));
    auto statement = db->Statement("SELECT 1");
    ASSERT_TRUE(statement->Prepared());
    // The reopen replaces the connection, yet the statement prepared on the first one still steps
    // below.
    ASSERT_TRUE(db->Open(":memory:"));  // the first connection waits for the statement
    ASSERT_TRUE(statement->NextRow());
    EXPECT_EQ(statement->ColumnInt(0), 1);
    // The connection object is destroyed before the statement that was prepared on it.
    db.reset();
    statement.reset();  // the sanitizer build checks nothing leaks or dangles
}

TEST(SqlConnection, BusyDatabaseIsKept) {
    TempDir dir;
    const std::string path = dir.File("busy.sqlite");
    CDbSQLite holder;
    ASSERT_TRUE(holder.Open(path));
    ASSERT_TRUE(holder.DirectStatement("CREATE TABLE b (x)"));

    CDbSQLite db;
    ASSERT_TRUE(db.Open(path));
    // Read the schema first, so that the statements below prepare and the
    // lock meets their steps.
    ASSERT_FALSE(db.Statement("SELECT * FROM b")->NextRow());
    // From here, holder's exclusive lock blocks db from both writing and reading the file.
    ASSERT_TRUE(holder.DirectStatement("BEGIN EXCLUSIVE"));
    EXPECT_FALSE(db.DirectStatement("INSERT INTO b VALUES (1)"));
    Texts shown = ShownForExecute(db.LastStep());
    // The step keeps SQLite's text for the lock.
    EXPECT_EQ(db.LastStep().text, "database is locked");
    auto query = db.Statement("SELECT * FROM b");
    EXPECT_FALSE(query->NextRow());
    // Collects both boxes, so one comparison checks the Execute and NextRow wording together.
    for (const auto& m : Shown(SqlStepKind::NextRow, query->LastResult())) shown.push_back(m);
    EXPECT_EQ(shown,
              (Texts{"CSqlStatement::Execute: SQLITE_BUSY", "CSqlStatement::NextRow SQLITE_BUSY"}));
}

// The boxes of the codes a test database hardly produces: only the named
// ones get words, and a query's other failures still get an empty box.
TEST(StepMessageTest, EveryCodeOfBothKinds) {
    // Execute shows boxes only for SQLITE_BUSY, SQLITE_ERROR and SQLITE_MISUSE. NextRow also
    // answers SQLITE_CORRUPT and SQLITE_IOERR, with one box whose text is empty.
    const struct {
        SqlStepKind kind;
        int code;
        Texts shown;
    } cases[] = {
        {SqlStepKind::Execute, SQLITE_DONE, {}},
        {SqlStepKind::Execute, SQLITE_ROW, {}},
        {SqlStepKind::Execute, SQLITE_BUSY, {"CSqlStatement::Execute: SQLITE_BUSY"}},
        {SqlStepKind::Execute, SQLITE_ERROR, {"CSqlStatement::Execute: SQLITE_ERROR"}},
        {SqlStepKind::Execute, SQLITE_MISUSE, {"CSqlStatement::Execute: SQLITE_MISUSE"}},
        {SqlStepKind::Execute, SQLITE_CORRUPT, {}},
        {SqlStepKind::Execute, SQLITE_IOERR, {}},
        {SqlStepKind::NextRow, SQLITE_ROW, {}},
        {SqlStepKind::NextRow, SQLITE_DONE, {}},
        {SqlStepKind::NextRow, SQLITE_BUSY, {"CSqlStatement::NextRow SQLITE_BUSY"}},
        {SqlStepKind::NextRow, SQLITE_ERROR, {"CSqlStatement::NextRow SQLITE_ERROR"}},
        {SqlStepKind::NextRow, SQLITE_MISUSE, {"CSqlStatement::NextRow SQLITE_MISUSE"}},
        {SqlStepKind::NextRow, SQLITE_CORRUPT, {""}},
        {SqlStepKind::NextRow, SQLITE_IOERR, {""}},
    };
    // Each case is stepped through Shown with an empty text, so only kind and code decide the box.
    for (const auto& c : cases) {
        EXPECT_EQ(Shown(c.kind, SqlResult{c.code, ""}), c.shown)
            << (c.kind == SqlStepKind::Execute ? "Execute " : "NextRow ") << c.code;
    }
}

}  // namespace
}  // namespace komba

namespace komba {
namespace {

// A statement whose text is fine but that meets another komba's lock before
// it could read the schema: after the wait it says busy, never misuse, for
// the store's boxes name a misuse as a fault of komba's own.
TEST(SqlConnection, LockMetWhilePreparingIsBusyNotMisuse) {
    TempDir dir;
    const std::string path = dir.File("held.sqlite");
    CDbSQLite holder;
    ASSERT_TRUE(holder.Open(path));
    ASSERT_TRUE(holder.DirectStatement("CREATE TABLE b (x)"));
    // The lock is taken before db below ever reads the schema, so every preparation meets it.
    ASSERT_TRUE(holder.DirectStatement("BEGIN EXCLUSIVE"));
    const struct {
        const char* name;
        bool nextRow;
        const char* sql;
        Texts shown;
    } cases[] = {
        {"query", true, "SELECT * FROM b", {"CSqlStatement::NextRow SQLITE_BUSY"}},
        {"insert", false, "INSERT INTO b VALUES (1)", {"CSqlStatement::Execute: SQLITE_BUSY"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        CDbSQLite db;
        ASSERT_TRUE(db.Open(path));
        auto statement = db.Statement(c.sql);
        // The lock stops the preparation itself, so the statement stays unprepared.
        EXPECT_FALSE(statement->Prepared());
        EXPECT_FALSE(c.nextRow ? statement->NextRow() : statement->Execute());
        // Stepping an unprepared statement reports the lock met while preparing, as SQLITE_BUSY,
        // not SQLITE_MISUSE as for bad text.
        EXPECT_EQ(statement->LastResult().code, SQLITE_BUSY);
        EXPECT_EQ(statement->LastResult().text, "database is locked");
        EXPECT_EQ(Shown(c.nextRow ? SqlStepKind::NextRow : SqlStepKind::Execute,
                        statement->LastResult()),
                  c.shown);
    }
}

// A write refused by the file: the legacy step says SQLITE_ERROR, the result
// also keeps what SQLite found, so the store can say read-only or full.
TEST(SqlConnection, RefusedWriteKeepsTheRealCode) {
    TempDir dir;
    const std::string path = dir.File("r.sqlite");
    {
        CDbSQLite maker;
        ASSERT_TRUE(maker.Open(path));
        ASSERT_TRUE(maker.DirectStatement("CREATE TABLE t (x)"));
    }
    CDbSQLite readOnly;
    // A second connection to the same file, opened read-only.
    ASSERT_TRUE(readOnly.OpenReadOnly(path));
    CDbSQLite full;
    ASSERT_TRUE(full.Open(path));
    // A page limit reached is SQLite's full disk.
    auto limit = full.Statement("PRAGMA max_page_count = 2");
    ASSERT_TRUE(limit->NextRow());
    limit.reset();
    const struct {
        const char* name;
        CDbSQLite& db;
        int detail;
        const char* words;
    } cases[] = {
        {"read-only", readOnly, SQLITE_READONLY, "readonly"},
        {"full", full, SQLITE_FULL, "full"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        auto insert = c.db.Statement("INSERT INTO t VALUES (zeroblob(20000))");
        ASSERT_TRUE(insert->Prepared());
        EXPECT_FALSE(insert->Execute());
        // The detail holds SQLite's extended code; its low 8 bits are the primary code,
        // SQLITE_READONLY or SQLITE_FULL.
        EXPECT_EQ(insert->LastResult().detail & 0xff, c.detail);
        // The text names the cause, so the store can tell read-only from full.
        EXPECT_NE(insert->LastResult().text.find(c.words), std::string::npos)
            << insert->LastResult().text;
    }
}

// The team store opens a file it has just seen; when the file went meanwhile, the
// open fails and nothing is left in its place: an empty database there would fail
// every later check with a table that is not there.
TEST(SqlConnection, OpenExistingNeverMakesAFile) {
    TempDir dir;
    const std::string path = dir.File("gone.sqlite");
    CDbSQLite db;
    // The file does not exist yet, so OpenExisting fails.
    EXPECT_FALSE(db.OpenExisting(path));
    struct stat st {};
    // stat failing shows that the failed open left no file at the path.
    EXPECT_NE(::stat(path.c_str(), &st), 0) << "a file was made at " << path;
    {
        CDbSQLite maker;
        ASSERT_TRUE(maker.Open(path));
        ASSERT_TRUE(maker.DirectStatement("CREATE TABLE t (x)"));
    }
    // Once the file exists, OpenExisting opens it for writing.
    ASSERT_TRUE(db.OpenExisting(path));
    EXPECT_TRUE(db.DirectStatement("INSERT INTO t VALUES (1)"));
}

}  // namespace
}  // namespace komba
