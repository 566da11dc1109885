#pragma once
// The team settings the update check stored, read back for the team page and
// `komba team`: one row of TeamSetting per entry, items by column name.
#include <array>
#include <string>
#include <vector>

namespace komba {

class CDbSQLite;

struct TeamSetup {
    int code = 0;
    int driver = 0;  // 0..3, the driver table's index
    std::string teamClass;
    std::string date;
    std::string firmware;
    std::string escModel;
    std::array<int, 16> items{};  // item1..item15 at [1..15]; [0] unused
    int motor = 0;
};

enum class TeamListOutcome {
    NoDatabase,  // no db.sqlite in the asset folder: an empty list
    OpenFailed,  // the file would not open or has no TeamSetting table
    Done,
};

// The driver names in index order, as the team page labels its buttons.
const std::array<const char*, 4>& TeamDriverNames();

// Every stored team setting, highest code first; `driver` -1 for all drivers.
// `problem` says why on OpenFailed.
TeamListOutcome ReadTeamSetups(CDbSQLite& db, const std::string& databasePath, int driver,
                               std::vector<TeamSetup>& out, std::string& problem);

}  // namespace komba
