#pragma once
// The team settings kept in db.sqlite in the asset folder: the highest stored
// code, and the insertion of the pending records the update check collected.
#include <optional>
#include <string>
#include <vector>

#include "teamsettings/TeamData.h"

namespace komba {

class CDbSQLite;
class TeamNotices;
class Transaction;
struct SqlResult;
enum class SqlStepKind;

// The database's file name in the asset folder.
extern const char* const kTeamDatabaseName;
// True for the database's name and the names of the files SQLite keeps beside
// it ("-journal", "-wal", "-shm", ...), in any letter case: a file planted
// under such a name is taken into the database when it is next opened.
bool IsTeamDatabaseFileName(const std::string& name);

enum class StoreOutcome {
    NoDatabase,  // no db.sqlite: nothing stored, nothing shown
    OpenFailed,  // the file would not open; the user has been told
    Done,        // opened; every record was tried (see StoredCount, FailedCount)
};

class TeamSettingStore {
public:
    // The database object is the caller's, opened afresh by each operation.
    // assetFolder may end in '/' or not. notices may be null: nothing is shown.
    TeamSettingStore(CDbSQLite& db, TeamNotices* notices, std::string assetFolder);

    std::string DatabasePath() const;
    // The answer of the latest existence test of the database file.
    bool DatabasePresent() const { return databasePresent_; }

    // The highest stored code; 0 without a database file or without rows.
    // Empty when the file would not open: the calling command ends there.
    std::optional<int> ReadHighestCode();
    // Inserts the records whose code is above the highest code stored before
    // the first insert. The list is the caller's to empty.
    StoreOutcome StorePendingTeamSettings(const std::vector<TeamData>& pending);

    // Of the last StorePendingTeamSettings: the records now in the file, and
    // those that were due but are not (refused, failed, or rolled back with
    // their transaction). Records already stored count in neither.
    int StoredCount() const { return storedCount_; }
    int FailedCount() const { return failedCount_; }
    // SQLite's text for the first failure of the last store; empty without one.
    const std::string& FailureText() const { return failureText_; }

private:
    bool TestForDatabase();
    bool OpenDatabase();
    std::vector<int> ReadStoredCodes();
    bool Insert(const TeamData& record, int code);
    bool FinishTransaction(Transaction& transaction);
    void NoteFailure(const std::string& text);
    // Shows the message a failed step calls for, if any.
    void Report(SqlStepKind kind, const SqlResult& result) const;
    void Trace(const std::string& line) const;

    CDbSQLite& db_;
    TeamNotices* notices_;
    std::string assetFolder_;
    bool databasePresent_ = false;
    int storedCount_ = 0;
    int failedCount_ = 0;
    std::string failureText_;
};

}  // namespace komba
