#pragma once
// One SQLite database connection. Results are true/false; the connection
// shows nothing: the caller reads SQLite's code and text of a failed step
// from the statement, or for DirectStatement from LastStep.
#include <memory>
#include <string>

#include "teamsettings/CSqlStatement.h"
#include "teamsettings/SqlResult.h"

struct sqlite3;

namespace komba {

// A deferred transaction takes the write lock at its first write, and cannot
// wait for it once it has read; an immediate one takes it at the begin, where
// a busy file is waited for.
enum class TransactionKind { Deferred, Immediate };

class CDbSQLite {
public:
    // How long every connection waits for a file another process (another
    // komba: the window and the command line share the stores) has locked
    // before a step reports SQLITE_BUSY.
    static constexpr int kBusyWaitMilliseconds = 3000;

    CDbSQLite() = default;
    ~CDbSQLite();
    CDbSQLite(const CDbSQLite&) = delete;
    CDbSQLite& operator=(const CDbSQLite&) = delete;

    // Closes any connection held, then opens (or creates) the file at path.
    bool Open(const std::string& path);
    // Opens an existing file for reading and writing; a missing file stays missing
    // (an empty database made in its place would fail every later query).
    bool OpenExisting(const std::string& path);
    // Opens an existing file for reading only: nothing is created, neither the
    // file nor a journal beside it, so a file can be examined without a change.
    bool OpenReadOnly(const std::string& path);
    // Prepares and executes one statement; the result of Execute. Its
    // statement's result is kept in LastStep.
    bool DirectStatement(const std::string& sql);
    const SqlResult& LastStep() const { return lastStep_; }
    // Never null: a text that does not prepare gives a statement without a
    // handle, whose first step reports misuse.
    std::unique_ptr<CSqlStatement> Statement(const std::string& sql);
    std::string LastErrorText() const;

    bool BeginTransaction(TransactionKind kind = TransactionKind::Deferred);
    bool CommitTransaction();
    bool RollbackTransaction();

    // True between a begin and its commit or rollback, or until an error
    // makes SQLite roll the transaction back by itself.
    bool InTransaction() const;

    bool IsOpen() const { return connection_ != nullptr; }
    const std::string& Path() const { return path_; }

private:
    void Close();
    bool Opened(int code);

    sqlite3* connection_ = nullptr;
    std::string path_;
    SqlResult lastStep_;
};

}  // namespace komba
