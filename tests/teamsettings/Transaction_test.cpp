#include "teamsettings/Transaction.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "teamsettings/CDbSQLite.h"

namespace komba {
namespace {

class TransactionTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(db.Open(":memory:"));
        ASSERT_TRUE(db.DirectStatement("CREATE TABLE t (k INTEGER UNIQUE)"));
    }
    std::string Keys() {
        auto statement = db.Statement("SELECT coalesce(group_concat(k), '') FROM t");
        return statement->NextRow() ? statement->ColumnText(0) : "?";
    }

    CDbSQLite db;
};

// However the guard is left, the rows are in the table only when committed.
TEST_F(TransactionTest, LeavingUndoesWhatWasNotCommitted) {
    const struct {
        const char* name;
        bool commit;
        bool rollback;
        const char* keys;
    } cases[] = {
        {"left without a word", false, false, ""},
        {"committed", true, false, "1"},
        {"rolled back", false, true, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(db.DirectStatement("DELETE FROM t"));
        {
            Transaction transaction(db);
            ASSERT_TRUE(transaction.Begun());
            EXPECT_TRUE(transaction.Open());
            ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (1)"));
            if (c.commit) {
                EXPECT_TRUE(transaction.Commit());
            }
            if (c.rollback) {
                EXPECT_TRUE(transaction.Rollback());
            }
            EXPECT_EQ(transaction.Open(), !c.commit && !c.rollback);
        }
        EXPECT_FALSE(db.InTransaction());
        EXPECT_EQ(Keys(), c.keys);
    }
}

// A begin that fails (one is open already) leaves the open one alone.
TEST_F(TransactionTest, FailedBeginTouchesNothing) {
    ASSERT_TRUE(db.BeginTransaction());
    ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (1)"));
    {
        Transaction inner(db);
        EXPECT_FALSE(inner.Begun());
        EXPECT_EQ(db.LastStep().code, SQLITE_ERROR);
        EXPECT_FALSE(inner.Open());
        EXPECT_FALSE(inner.Commit());
        EXPECT_FALSE(inner.Rollback());
    }
    EXPECT_TRUE(db.InTransaction());
    ASSERT_TRUE(db.CommitTransaction());
    EXPECT_EQ(Keys(), "1");
}

// Once SQLite has undone the transaction itself, later rows run on their own
// and leaving the guard must not take them away.
TEST_F(TransactionTest, UndoneBySqliteLeavesLaterRows) {
    ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (9)"));
    {
        Transaction transaction(db);
        ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (1)"));
        // ON CONFLICT ROLLBACK ends the whole transaction on the duplicate.
        EXPECT_FALSE(db.DirectStatement("INSERT OR ROLLBACK INTO t VALUES (9)"));
        EXPECT_FALSE(transaction.Open());
        ASSERT_TRUE(db.DirectStatement("INSERT INTO t VALUES (2)"));
        EXPECT_FALSE(transaction.Commit());
    }
    EXPECT_EQ(Keys(), "9,2");
}

}  // namespace
}  // namespace komba
