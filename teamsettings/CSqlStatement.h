#pragma once
// One prepared statement of a CDbSQLite connection. Step failures the user must
// see are shown through the host; everything else is a false result.
#include <string>

struct sqlite3_stmt;

namespace komba {

class Host;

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

private:
    friend class CDbSQLite;
    CSqlStatement(sqlite3_stmt* handle, Host* host) : handle_(handle), host_(host) {}

    int Step();
    void Show(const std::string& text, const std::string& caption) const;

    sqlite3_stmt* handle_;
    Host* host_;
};

}  // namespace komba
