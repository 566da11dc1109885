#include "teamsettings/TeamSettingStore.h"

#include <sys/stat.h>

#include <array>
#include <cctype>
#include <utility>

#include "teamsettings/CDbSQLite.h"
#include "teamsettings/StepMessage.h"
#include "teamsettings/TeamNotices.h"
#include "teamsettings/Transaction.h"

namespace komba {

namespace {

const char kInsertColumns[] =
    "INSERT into TeamSetting (driver, class, date, firmware, ESC, item1, item2, item3, item4, "
    "item5, item6, item7, item8, item9, item10, code, item11, item12, item13, item14, item15, "
    "motor) Values (";

// One value of the insert, in column order: a text or a number.
struct InsertValue {
    const std::string* text;
    int number;
};

constexpr size_t kInsertValueCount = 22;
constexpr size_t kCodeValue = 15;

// The code goes in as the number the skip rule compares: a published code
// with trailing non-digits ("12a") would otherwise be kept as text, sort above
// every number and make the next check take 12 for the highest stored code.
std::array<InsertValue, kInsertValueCount> InsertValues(const TeamData& r, int driver, int code) {
    return {{{nullptr, driver},
             {&r.teamClass, 0},
             {&r.date, 0},
             {&r.firmwareVersion, 0},
             {&r.escModel, 0},
             {nullptr, r.cutoff},
             {nullptr, r.runningMode},
             {nullptr, r.pac3},
             {nullptr, r.vtc3},
             {nullptr, r.reverse},
             {nullptr, 0},  // item6 has no source
             {nullptr, r.abs},
             {nullptr, r.dragBrake},
             {nullptr, r.overheat},
             {nullptr, r.neutralRange},
             {nullptr, code},
             {nullptr, r.slopeRate},
             {nullptr, r.superchargerTiming},
             {nullptr, r.boostStartRpm},
             {nullptr, r.superchargerDelay},
             {nullptr, r.timingAcceleration},
             {nullptr, r.motorRotation}}};
}

std::string ParameterisedInsert() {
    std::string sql = kInsertColumns;
    for (size_t i = 0; i < kInsertValueCount; ++i) sql += i == 0 ? "?" : ", ?";
    return sql + ")";
}

// The statement as it reads with the values written in, for the trace only:
// the database gets them as parameters, so quotes in texts do no harm.
std::string InsertTraceText(const TeamData& r,
                            const std::array<InsertValue, kInsertValueCount>& values) {
    std::string sql = kInsertColumns;
    for (size_t i = 0; i < values.size(); ++i) {
        if (i > 0) sql += ", ";
        sql += "'";
        if (i == kCodeValue) {
            sql += r.code;  // as published
        } else {
            sql += values[i].text != nullptr ? *values[i].text : std::to_string(values[i].number);
        }
        sql += "'";
    }
    return sql + ")";
}

bool BindValues(CSqlStatement& statement,
                const std::array<InsertValue, kInsertValueCount>& values) {
    for (size_t i = 0; i < values.size(); ++i) {
        const int index = static_cast<int>(i);
        const bool bound = values[i].text != nullptr ? statement.BindText(index, *values[i].text)
                                                     : statement.BindInt(index, values[i].number);
        if (!bound) return false;
    }
    return true;
}

}  // namespace

const char* const kTeamDatabaseName = "db.sqlite";

bool IsTeamDatabaseFileName(const std::string& name) {
    // Every companion starts with the database's own name; letter case is
    // compared loosely because Windows file names ignore it.
    const std::string base = kTeamDatabaseName;
    if (name.size() < base.size()) return false;
    for (size_t i = 0; i < base.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(name[i])) != base[i]) return false;
    }
    return true;
}

TeamSettingStore::TeamSettingStore(CDbSQLite& db, TeamNotices* notices, std::string assetFolder)
    : db_(db), notices_(notices), assetFolder_(std::move(assetFolder)) {
    if (!assetFolder_.empty() && assetFolder_.back() != '/') assetFolder_ += '/';
}

std::string TeamSettingStore::DatabasePath() const { return assetFolder_ + kTeamDatabaseName; }

void TeamSettingStore::Trace(const std::string& line) const {
    if (notices_ != nullptr) notices_->Trace(line);
}

void TeamSettingStore::Report(SqlStepKind kind, const SqlResult& result) const {
    const std::optional<StepMessageText> message = StepMessage(kind, result.code);
    if (message && notices_ != nullptr) notices_->Message(message->text, message->caption);
}

bool TeamSettingStore::TestForDatabase() {
    struct stat st {};
    databasePresent_ = ::stat(DatabasePath().c_str(), &st) == 0;
    return databasePresent_;
}

bool TeamSettingStore::OpenDatabase() {
    // The file was there a moment ago; should it go meanwhile (moved away by the
    // user, replaced by another komba), the open fails rather than leaving an empty
    // database that every later check would meet as a table that is not there.
    if (db_.OpenExisting(DatabasePath())) return true;
    if (notices_ != nullptr) notices_->Message("cannot open database " + assetFolder_ + " !", "");
    return false;
}

std::optional<int> TeamSettingStore::ReadHighestCode() {
    if (!TestForDatabase()) return 0;
    if (!OpenDatabase()) return std::nullopt;
    int code = 0;
    auto statement = db_.Statement("SELECT * FROM TeamSetting ORDER BY code DESC");
    if (statement->NextRow()) {
        code = DecimalValue(statement->ColumnText(0));
        Trace("codeNum " + std::to_string(code));
    } else {
        Report(SqlStepKind::NextRow, statement->LastResult());
    }
    return code;
}

std::vector<int> TeamSettingStore::ReadStoredCodes() {
    std::vector<int> codes;
    auto statement = db_.Statement("SELECT code FROM TeamSetting ORDER BY code DESC");
    // A failed step ends the reading; the codes read so far count.
    while (statement->NextRow()) {
        const int columns = statement->ColumnCount();
        std::string texts[3];
        for (int i = 0; i < 3 && i < columns; ++i) texts[i] = statement->ColumnText(i);
        codes.push_back(DecimalValue(texts[0]));
        Trace("\n find match code: " + texts[0] + ", " + texts[1] + " " + texts[2] + "\n");
    }
    Report(SqlStepKind::NextRow, statement->LastResult());
    return codes;
}

bool TeamSettingStore::Insert(const TeamData& record, int code) {
    const auto values = InsertValues(record, DriverIndex(record.driverName), code);
    const std::string traceText = InsertTraceText(record, values);
    Trace("\n sql: " + traceText + " \n");
    auto statement = db_.Statement(ParameterisedInsert());
    bool saved = false;
    if (BindValues(*statement, values)) {
        saved = statement->Execute();
        Report(SqlStepKind::Execute, statement->LastResult());
    } else if (!statement->Prepared()) {
        // A table that is not there: its step's misuse is shown to the user.
        statement->Execute();
        Report(SqlStepKind::Execute, statement->LastResult());
    }
    Trace(saved ? "\nsave OK\n" : "\nsave FAILURE " + traceText + "\n");
    return saved;
}

void TeamSettingStore::NoteFailure(const std::string& text) {
    if (failureText_.empty()) failureText_ = text;
}

// True when the transaction's rows are in the file.
bool TeamSettingStore::FinishTransaction(Transaction& transaction) {
    // An I/O failure may already have made SQLite roll everything back.
    if (!transaction.Open()) {
        Trace("\ntransaction rolled back: " + db_.LastErrorText() + "\n");
        return false;
    }
    const bool committed = transaction.Commit();
    Report(SqlStepKind::Execute, db_.LastStep());
    if (committed) return true;
    // Leave the file as it was.
    NoteFailure(db_.LastStep().text);
    Trace("\ncommit FAILURE " + db_.LastStep().text + "\n");
    transaction.Rollback();
    Report(SqlStepKind::Execute, db_.LastStep());
    return false;
}

StoreOutcome TeamSettingStore::StorePendingTeamSettings(const std::vector<TeamData>& pending) {
    storedCount_ = 0;
    failedCount_ = 0;
    failureText_.clear();
    if (!TestForDatabase()) return StoreOutcome::NoDatabase;
    if (!OpenDatabase()) return StoreOutcome::OpenFailed;
    if (pending.empty()) return StoreOutcome::Done;

    const std::vector<int> codes = ReadStoredCodes();
    const int highest = codes.empty() ? 0 : codes.front();
    // One transaction for the whole list: a commit per row syncs the file each
    // time, seconds for a long list. A row that fails is undone alone and the
    // others stay; should begin fail, the rows commit one by one. Whatever
    // has not been committed when this ends is rolled back.
    Transaction transaction(db_);
    Report(SqlStepKind::Execute, db_.LastStep());
    bool inTransaction = transaction.Begun();
    int uncommitted = 0;  // inserted inside the open transaction
    for (const TeamData& record : pending) {
        const std::optional<int> code = DecimalCode(record.code);
        if (!code) {
            // Saturated, it would rank above every code published later.
            Trace("\n refused code: " + record.code + "\n");
            NoteFailure("code " + record.code + " is out of range");
            ++failedCount_;
            continue;
        }
        if (highest >= *code) {
            Trace("\n " + std::to_string(*code) + " already in DB " + std::to_string(highest) +
                  "\n");
            continue;
        }
        const bool saved = Insert(record, *code);
        if (!saved) NoteFailure(db_.LastErrorText());
        if (inTransaction && !transaction.Open()) {
            // SQLite undid the whole transaction; later rows commit one by one.
            failedCount_ += uncommitted;
            uncommitted = 0;
            inTransaction = false;
        }
        if (!saved) {
            ++failedCount_;
        } else if (inTransaction) {
            ++uncommitted;
        } else {
            ++storedCount_;
        }
    }
    if (transaction.Begun()) {
        if (FinishTransaction(transaction) && inTransaction) {
            storedCount_ += uncommitted;
        } else {
            failedCount_ += uncommitted;
        }
    }
    return StoreOutcome::Done;
}

}  // namespace komba
