#pragma once
// How the last step of SQL ended: SQLite's own result code and, for a failure,
// the connection's text for it. The layer keeps both and shows nothing; the
// store above decides what the user reads.
#include <string>

namespace komba {

struct SqlResult {
    int code = 0;      // SQLITE_OK, SQLITE_ROW, SQLITE_DONE, SQLITE_BUSY, ...
    std::string text;  // sqlite3_errmsg at the failure; empty when it went well
};

}  // namespace komba
