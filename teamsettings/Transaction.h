#pragma once
// One transaction on a CDbSQLite connection: begun by the constructor, rolled
// back by the destructor unless committed or rolled back before, so that every
// way out of a store leaves the file as it was.
#include "teamsettings/CDbSQLite.h"

namespace komba {

class Transaction {
public:
    // Begins; Begun says whether it did (the connection's LastStep says why not).
    explicit Transaction(CDbSQLite& db, TransactionKind kind = TransactionKind::Deferred);
    ~Transaction();
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;

    bool Begun() const { return begun_; }
    // True while this transaction is still open: begun, not finished here,
    // and not undone by SQLite itself after an error.
    bool Open() const;
    // Each true when it did so; the connection's LastStep keeps the step.
    // After a failed commit the transaction stays open; Rollback is issued
    // once, begun and not yet finished here.
    bool Commit();
    bool Rollback();

private:
    CDbSQLite& db_;
    bool begun_;
    bool finished_ = false;
};

}  // namespace komba
