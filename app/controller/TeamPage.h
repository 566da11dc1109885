#pragma once
// The team page's decisions: which source the list shows (one of the four team
// drivers from the team database, or the user's own setups from their store),
// the entry chosen in it and its values on the team-settings panel, and what
// Read Setting, Save current setup and Compare do with it. Plain C++: the
// window only shows what this decides, through its WindowSurface.
#include <string>
#include <vector>

#include "app/controller/WindowSurface.h"
#include "settings/EscSettings.h"
#include "setups/Setup.h"
#include "teamsettings/TeamSettingList.h"

namespace komba {

// The list's fifth source, after the drivers 0 to 3.
constexpr int kMySetupsSource = 4;

class TeamPage {
public:
    TeamPage(EscSettings& settings, WindowSurface& surface);

    // Where the team database and the user's store are; an empty path leaves that
    // source empty.
    void SetSources(std::string teamDatabasePath, std::string userDataFolder);
    const std::string& userDataFolder() const { return userDataFolder_; }

    // Fills the list from a source (a driver 0..3 or kMySetupsSource); nothing is
    // chosen afterwards.
    void Open(int source);
    // The list's row `row` is chosen (-1: none); its values go on the panel.
    void Choose(int row);
    // Nothing open, nothing chosen.
    void Close();

    // Read Setting: the chosen entry's values become unsent changes, those that do
    // not fit this ESC are named. False when there was nothing to take.
    bool ReadChosen();
    // Save current setup: asks a name and keeps what the panel shows.
    void SaveCurrent();
    // Compare: the chosen entry against the panel's values.
    void CompareChosen();

    int source() const { return source_; }
    int chosen() const { return chosen_; }
    size_t entries() const;

private:
    // The chosen entry as a setup (a team setting with this ESC's counts).
    bool ChosenSetup(Setup& out) const;
    void ShowList();
    void ShowChosen();
    void SaySkipped(const ApplyReport& report);

    EscSettings& settings_;
    WindowSurface& surface_;
    std::string teamDatabasePath_;
    std::string userDataFolder_;
    int source_ = -1;
    int chosen_ = -1;
    std::vector<TeamSetup> team_;
    std::vector<Setup> mine_;
};

// The panel's rows of a setup: each offered item's label and value text, then
// the motor rotation.
std::vector<std::pair<std::string, std::string>> SetupValueRows(const Setup& setup);

}  // namespace komba
