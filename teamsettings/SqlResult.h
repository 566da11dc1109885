#pragma once
// How the last step of SQL ended: SQLite's own result code and, for a failure,
// the connection's text for it. The layer keeps both and shows nothing; the
// store above decides what the user reads.
#include <string>

namespace komba {

struct SqlResult {
    int code = 0;      // SQLITE_OK, SQLITE_ROW, SQLITE_DONE, SQLITE_BUSY, ...
    std::string text;  // sqlite3_errmsg at the failure; empty when it went well
    // SQLite's extended code for a failure. The legacy step reports most
    // failures as the generic SQLITE_ERROR ("SQL logic error"); this says what
    // happened (SQLITE_READONLY, SQLITE_FULL, SQLITE_CANTOPEN, ...). 0 when
    // it went well.
    int detail = 0;
};

}  // namespace komba
