#include "setups/TeamSetups.h"

#include "settings/ParameterCatalogue.h"

namespace komba {

namespace {

// The parameter of each team item column item1..item15 ([0] unused): the
// columns follow the update description's order, not the parameters'.
constexpr int kParameterOfItem[16] = {0, 2, 1, 3, 4, 7, 0, 5, 6, 9, 8, 10, 11, 12, 13, 14};

// Read Setting takes the panel's first ten items; the rest stay as they are.
constexpr int kReadSettingItems = 10;

int TeamItemOfParameter(int n) {
    for (int item = 1; item <= 15; ++item) {
        if (kParameterOfItem[item] == n) return item;
    }
    return 0;
}

std::string DriverName(int driver) {
    const auto& names = TeamDriverNames();
    if (driver >= 0 && driver < static_cast<int>(names.size())) return names[static_cast<size_t>(driver)];
    return "driver " + std::to_string(driver);
}

}  // namespace

int ParameterOfTeamItem(int item) {
    if (item < 1 || item > 15) return 0;
    return kParameterOfItem[item];
}

Setup SetupOfTeamSetup(const TeamSetup& team, const EscSettings& esc) {
    Setup setup;
    setup.name = DriverName(team.driver) + " " + team.teamClass + " " + team.date;
    setup.kind = SetupKind::Saved;
    setup.when = team.date;
    setup.esc.model = team.escModel;
    setup.esc.firmwareName = team.firmware;
    for (int n = 1; n <= kParameterCount; ++n) {
        const int item = TeamItemOfParameter(n);
        setup.options[n] = item != 0 ? team.items[static_cast<size_t>(item)] : 0;
    }
    setup.optionCount = esc.optionCount;
    setup.optionCount[0] = 0;
    // A team setting carries no custom values: the ESC's own are shown with it.
    setup.custom = esc.custom;
    setup.rotation = team.motor;
    setup.rotationOptionCount = esc.rotationOptionCount;
    return setup;
}

ApplyReport ApplyTeamSetup(const TeamSetup& team, EscSettings& s) {
    ApplyReport report;
    for (int n = 1; n <= kReadSettingItems; ++n) {
        const int option = team.items[static_cast<size_t>(TeamItemOfParameter(n))];
        if (option < 1 || option > s.optionCount[n]) {
            report.skipped.push_back(n);
            continue;
        }
        s.edited[n] = option;
        s.dialPosition[n] = 0;
        s.changed[n] = true;
        report.applied.push_back(n);
    }
    return report;
}

}  // namespace komba
