#include "teamsettings/CSqlStatement.h"

#include <sqlite3.h>

#include <climits>

namespace komba {

namespace {

// SQLite numbers parameters from 1; an index that cannot get there is refused
// here rather than overflowing.
bool ParameterNumber(const sqlite3_stmt* handle, int index, int& number) {
    if (handle == nullptr || index < 0 || index == INT_MAX) return false;
    number = index + 1;
    return true;
}

}  // namespace

CSqlStatement::~CSqlStatement() {
    if (handle_ != nullptr) sqlite3_finalize(handle_);
}

bool CSqlStatement::BindText(int index, const std::string& text) {
    int n = 0;
    if (!ParameterNumber(handle_, index, n) || text.size() > static_cast<size_t>(INT_MAX))
        return false;
    return sqlite3_bind_text(handle_, n, text.data(), static_cast<int>(text.size()),
                             SQLITE_TRANSIENT) == SQLITE_OK;
}

bool CSqlStatement::BindDouble(int index, double value) {
    int n = 0;
    return ParameterNumber(handle_, index, n) &&
           sqlite3_bind_double(handle_, n, value) == SQLITE_OK;
}

bool CSqlStatement::BindInt(int index, int value) {
    int n = 0;
    return ParameterNumber(handle_, index, n) && sqlite3_bind_int(handle_, n, value) == SQLITE_OK;
}

bool CSqlStatement::BindNull(int index) {
    int n = 0;
    return ParameterNumber(handle_, index, n) && sqlite3_bind_null(handle_, n) == SQLITE_OK;
}

int CSqlStatement::Step() {
    if (handle_ == nullptr) {
        // A text that did not prepare has no handle; SQLite calls stepping that
        // misuse. A text that was fine but met a file another komba kept busy
        // past the wait is said as what it is, busy, never as a misuse.
        const int primary = prepareCode_ & 0xff;
        last_.code = primary == SQLITE_BUSY || primary == SQLITE_LOCKED ? primary : SQLITE_MISUSE;
        last_.detail = prepareCode_;
        // Why it did not prepare; an empty text prepares to nothing and then
        // has only the code's own text.
        last_.text = !prepareError_.empty() ? prepareError_ : sqlite3_errstr(last_.code);
        return last_.code;
    }
    last_.code = sqlite3_step(handle_);
    if (last_.code == SQLITE_ROW || last_.code == SQLITE_DONE) {
        last_.text.clear();
        last_.detail = 0;
    } else {
        // The legacy step says SQLITE_ERROR ("SQL logic error") for most
        // failures; the reset hands over what really happened, code and text.
        // Both are taken now: the next call on the connection replaces them.
        sqlite3* db = sqlite3_db_handle(handle_);
        sqlite3_reset(handle_);
        last_.detail = sqlite3_extended_errcode(db);
        last_.text = sqlite3_errmsg(db);
    }
    return last_.code;
}

bool CSqlStatement::Execute() {
    if (Step() != SQLITE_DONE) return false;
    Reset();
    return true;
}

bool CSqlStatement::NextRow() {
    switch (Step()) {
        case SQLITE_ROW:
            return true;
        case SQLITE_DONE:
            Reset();
            return false;
        default:
            return false;
    }
}

bool CSqlStatement::Reset() {
    if (handle_ != nullptr) sqlite3_reset(handle_);
    return true;
}

int CSqlStatement::ColumnCount() const {
    return handle_ != nullptr ? sqlite3_column_count(handle_) : 0;
}

std::string CSqlStatement::ColumnName(int index) const {
    const char* name = handle_ != nullptr ? sqlite3_column_name(handle_, index) : nullptr;
    return name != nullptr ? name : "";
}

int CSqlStatement::ColumnType(int index) const {
    return handle_ != nullptr ? sqlite3_column_type(handle_, index) : SQLITE_NULL;
}

std::string CSqlStatement::ColumnTypeName(int index) const {
    static const char* const kNames[] = {"INTEGER", "FLOAT", "TEXT", "BLOBL", "NULL"};
    const int type = ColumnType(index);
    return type >= 1 && type <= 5 ? kNames[type - 1] : "";
}

int CSqlStatement::ColumnInt(int index) const {
    return handle_ != nullptr ? sqlite3_column_int(handle_, index) : 0;
}

std::string CSqlStatement::ColumnText(int index) const {
    const unsigned char* text = handle_ != nullptr ? sqlite3_column_text(handle_, index) : nullptr;
    // Read as a C string, so a text ends at its first NUL byte.
    return text != nullptr ? reinterpret_cast<const char*>(text) : "";
}

}  // namespace komba
