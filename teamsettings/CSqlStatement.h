#pragma once
// One prepared statement of a CDbSQLite connection. A failed step is a false
// result; the statement keeps SQLite's code and text for it (LastResult), and
// the caller decides whether the user hears of it.
#include <string>
#include <utility>

#include "teamsettings/SqlResult.h"

struct sqlite3_stmt;

namespace komba {

class CSqlStatement {
public:
    ~CSqlStatement();
    CSqlStatement(const CSqlStatement&) = delete;
    CSqlStatement& operator=(const CSqlStatement&) = delete;

    // Parameter indexes are 0-based here and 1-based in SQLite.
    bool BindText(int index, const std::string& text);
    bool BindDouble(int index, double value);
    bool BindInt(int index, int value);
    bool BindNull(int index);

    // One step of a statement that returns no rows; true when it completed.
    bool Execute();
    // One step of a query; true while it delivers a row.
    bool NextRow();
    bool Reset();

    // Column indexes are 0-based.
    int ColumnCount() const;
    std::string ColumnName(int index) const;
    // SQLite's storage class: 1 integer, 2 float, 3 text, 4 blob, 5 null.
    int ColumnType(int index) const;
    std::string ColumnTypeName(int index) const;
    int ColumnInt(int index) const;
    // A NULL value reads as the empty text.
    std::string ColumnText(int index) const;

    // False when the SQL text did not prepare; stepping then reports misuse.
    bool Prepared() const { return handle_ != nullptr; }

    // How the last Execute or NextRow ended; SQLITE_OK before the first.
    const SqlResult& LastResult() const { return last_; }

private:
    friend class CDbSQLite;
    // prepareError, prepareCode: why the text did not prepare, kept for the
    // first step.
    CSqlStatement(sqlite3_stmt* handle, std::string prepareError, int prepareCode)
        : handle_(handle), prepareError_(std::move(prepareError)), prepareCode_(prepareCode) {}

    int Step();

    sqlite3_stmt* handle_;
    std::string prepareError_;
    int prepareCode_;
    SqlResult last_;
};

}  // namespace komba
