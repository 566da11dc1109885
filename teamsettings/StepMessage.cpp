#include "teamsettings/StepMessage.h"

#include <sqlite3.h>

namespace komba {

namespace {

// The codes with a name in the messages; others have none.
const char* CodeName(int code) {
    switch (code) {
        case SQLITE_BUSY:
            return "SQLITE_BUSY";
        case SQLITE_ERROR:
            return "SQLITE_ERROR";
        case SQLITE_MISUSE:
            return "SQLITE_MISUSE";
        default:
            return nullptr;
    }
}

}  // namespace

std::optional<StepMessageText> StepMessage(SqlStepKind kind, int code) {
    const char* name = CodeName(code);
    switch (kind) {
        case SqlStepKind::Execute:
            // A query's row or an unnamed failure is only a false result.
            if (name == nullptr) return std::nullopt;
            return StepMessageText{name, "CSqlStatement::Execute"};
        case SqlStepKind::NextRow:
            if (code == SQLITE_ROW || code == SQLITE_DONE) return std::nullopt;
            // Any other failure of a query still gets its (empty) box.
            return StepMessageText{
                name != nullptr ? std::string("CSqlStatement::NextRow ") + name : std::string(),
                ""};
    }
    return std::nullopt;
}

}  // namespace komba
