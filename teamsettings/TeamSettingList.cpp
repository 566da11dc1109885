#include "teamsettings/TeamSettingList.h"

#include <sqlite3.h>

#include <filesystem>
#include <system_error>

#include "teamsettings/CDbSQLite.h"
#include "teamsettings/CSqlStatement.h"

namespace komba {

namespace {

// Where each wanted column sits in the row, -1 when the table lacks it: the
// table is read by column name, so a file laid out in another column order,
// or one with columns added, still reads right.
struct ColumnPlaces {
    int code = -1;
    int driver = -1;
    int teamClass = -1;
    int date = -1;
    int firmware = -1;
    int esc = -1;
    int motor = -1;
    std::array<int, 16> items{};

    explicit ColumnPlaces(const CSqlStatement& st) {
        items.fill(-1);
        for (int i = 0; i < st.ColumnCount(); ++i) {
            const std::string name = st.ColumnName(i);
            if (name == "code") code = i;
            else if (name == "driver") driver = i;
            else if (name == "class") teamClass = i;
            else if (name == "date") date = i;
            else if (name == "firmware") firmware = i;
            else if (name == "ESC") esc = i;
            else if (name == "motor") motor = i;
            for (int item = 1; item <= 15; ++item) {
                if (name == "item" + std::to_string(item)) items[static_cast<size_t>(item)] = i;
            }
        }
    }
};

int IntAt(const CSqlStatement& st, int column) { return column >= 0 ? st.ColumnInt(column) : 0; }

std::string TextAt(const CSqlStatement& st, int column) {
    return column >= 0 ? st.ColumnText(column) : "";
}

}  // namespace

const std::array<const char*, 4>& TeamDriverNames() {
    static const std::array<const char*, 4> kNames = {"Vesk", "Dura", "Olen", "tavrik"};
    return kNames;
}

TeamListOutcome ReadTeamSetups(CDbSQLite& db, const std::string& databasePath, int driver,
                               std::vector<TeamSetup>& out, std::string& problem) {
    out.clear();
    problem.clear();
    std::error_code error;
    // The file is never made here: a missing database is an empty list, not a
    // new empty file in the asset folder.
    if (!std::filesystem::exists(databasePath, error)) return TeamListOutcome::NoDatabase;
    if (!db.OpenReadOnly(databasePath)) {
        problem = databasePath + " would not open (" + db.LastErrorText() + ")";
        return TeamListOutcome::OpenFailed;
    }
    // Codes are published as digits; ordered as numbers, the newest first.
    const std::string filter = driver >= 0 ? " WHERE driver = ?" : "";
    auto st = db.Statement("SELECT * FROM TeamSetting" + filter +
                           " ORDER BY CAST(code AS INTEGER) DESC, rowid DESC");
    if (!st->Prepared()) {
        const std::string why = db.LastErrorText();
        problem = why.find("no such table") != std::string::npos
                      ? databasePath + " has no TeamSetting table"
                      : databasePath + " cannot be read (" + why + ")";
        return TeamListOutcome::OpenFailed;
    }
    if (driver >= 0) st->BindInt(0, driver);
    const ColumnPlaces at(*st);
    while (st->NextRow()) {
        TeamSetup team;
        team.code = IntAt(*st, at.code);
        team.driver = IntAt(*st, at.driver);
        team.teamClass = TextAt(*st, at.teamClass);
        team.date = TextAt(*st, at.date);
        team.firmware = TextAt(*st, at.firmware);
        team.escModel = TextAt(*st, at.esc);
        team.motor = IntAt(*st, at.motor);
        for (size_t item = 1; item < team.items.size(); ++item) {
            team.items[item] = IntAt(*st, at.items[item]);
        }
        out.push_back(team);
    }
    if (st->LastResult().code != SQLITE_DONE) {
        problem = databasePath + " cannot be read (" + st->LastResult().text + ")";
        out.clear();
        return TeamListOutcome::OpenFailed;
    }
    return TeamListOutcome::Done;
}

}  // namespace komba
