#include "teamsettings/CDbSQLite.h"

#include <sqlite3.h>

#include <utility>

namespace komba {

CDbSQLite::~CDbSQLite() { Close(); }

void CDbSQLite::Close() {
    // The _v2 close waits for statements still alive instead of failing, so the
    // connection is never leaked by a statement that outlives an Open.
    if (connection_ != nullptr) sqlite3_close_v2(connection_);
    connection_ = nullptr;
}

bool CDbSQLite::Open(const std::string& path) {
    path_ = path;
    Close();
    // A failed open may still hand back a connection; it is kept (and closed
    // later) so that LastErrorText can say why.
    return Opened(sqlite3_open(path.c_str(), &connection_));
}

bool CDbSQLite::OpenExisting(const std::string& path) {
    path_ = path;
    Close();
    return Opened(sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READWRITE, nullptr));
}

bool CDbSQLite::OpenReadOnly(const std::string& path) {
    path_ = path;
    Close();
    return Opened(sqlite3_open_v2(path.c_str(), &connection_, SQLITE_OPEN_READONLY, nullptr));
}

bool CDbSQLite::Opened(int code) {
    if (code != SQLITE_OK) return false;
    // Without a wait, a lock held a moment by another komba fails the first
    // statement at once, and a statement that cannot even read the schema
    // never prepares.
    sqlite3_busy_timeout(connection_, kBusyWaitMilliseconds);
    return true;
}

bool CDbSQLite::DirectStatement(const std::string& sql) {
    auto statement = Statement(sql);
    const bool done = statement->Execute();
    lastStep_ = statement->LastResult();
    return done;
}

std::unique_ptr<CSqlStatement> CDbSQLite::Statement(const std::string& sql) {
    sqlite3_stmt* handle = nullptr;
    std::string prepareError;
    int prepareCode = SQLITE_MISUSE;
    // The legacy prepare: a failing step then reports the generic error code,
    // which is what the store's step messages distinguish.
    if (connection_ == nullptr ||
        sqlite3_prepare(connection_, sql.c_str(), -1, &handle, nullptr) != SQLITE_OK) {
        sqlite3_finalize(handle);
        handle = nullptr;
        prepareError = LastErrorText();
        if (connection_ != nullptr) prepareCode = sqlite3_extended_errcode(connection_);
    }
    return std::unique_ptr<CSqlStatement>(
        new CSqlStatement(handle, std::move(prepareError), prepareCode));
}

std::string CDbSQLite::LastErrorText() const {
    return connection_ != nullptr ? sqlite3_errmsg(connection_) : "";
}

bool CDbSQLite::InTransaction() const {
    return connection_ != nullptr && sqlite3_get_autocommit(connection_) == 0;
}

bool CDbSQLite::BeginTransaction(TransactionKind kind) {
    return DirectStatement(kind == TransactionKind::Immediate ? "begin immediate" : "begin");
}

bool CDbSQLite::CommitTransaction() { return DirectStatement("commit"); }

bool CDbSQLite::RollbackTransaction() { return DirectStatement("rollback"); }

}  // namespace komba
