#include "teamsettings/Transaction.h"

namespace komba {

Transaction::Transaction(CDbSQLite& db, TransactionKind kind)
    : db_(db), begun_(db.BeginTransaction(kind)) {}

Transaction::~Transaction() {
    // Nobody is left to tell about a failure here; the file stays as it was.
    if (Open()) db_.RollbackTransaction();
}

bool Transaction::Open() const { return begun_ && !finished_ && db_.InTransaction(); }

bool Transaction::Commit() {
    if (!Open()) return false;
    finished_ = db_.CommitTransaction();
    return finished_;
}

bool Transaction::Rollback() {
    if (!begun_ || finished_) return false;
    finished_ = true;
    // Issued even when SQLite has undone the transaction already: the step
    // then fails, and LastStep says so.
    return db_.RollbackTransaction();
}

}  // namespace komba
