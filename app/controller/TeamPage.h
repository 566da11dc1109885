#pragma once
// The team page's decisions: which source the list shows (one of the four team
// drivers from the team database, the user's named setups, or the snapshots
// kept before writes, both from the user's store), the entry chosen in it and
// its values on the team-settings panel, and what Load setup, Save current
// setup, Compare, and the setups' Rename, Delete, Export and Import do. Plain
// C++: the window only shows what this decides, through its WindowSurface.
#include <string>
#include <vector>

#include "app/controller/WindowSurface.h"
#include "settings/EscSettings.h"
#include "setups/Setup.h"
#include "teamsettings/TeamSettingList.h"

namespace komba {

// The list's sources after the drivers 0 to 3: the setups the user named, and
// the automatic ones kept before every write ("before send ..."), apart so a
// named setup is never pushed down among the snapshots.
constexpr int kMySetupsSource = 4;
constexpr int kKeptSetupsSource = 5;

class TeamPage {
public:
    TeamPage(EscSettings& settings, WindowSurface& surface);

    // Where the team database and the user's store are; an empty path leaves that
    // source empty.
    void SetSources(std::string teamDatabasePath, std::string userDataFolder);
    const std::string& userDataFolder() const { return userDataFolder_; }

    // Fills the list from a source (a driver 0..3, kMySetupsSource or
    // kKeptSetupsSource); nothing is chosen afterwards.
    void Open(int source);
    // The list's row `row` is chosen (-1: none); its values go on the panel.
    void Choose(int row);
    // Nothing open, nothing chosen.
    void Close();

    // Load setup: the chosen entry's values become unsent changes, those that do
    // not fit this ESC are named. False when there was nothing to take.
    bool ReadChosen();
    // Save current setup: asks a name and keeps what the ESC holds.
    void SaveCurrent();
    // Compare: the chosen entry against the panel's values.
    void CompareChosen();
    // The chosen setup of the user's store: deleted after a Yes, renamed, or
    // written to a file; Import reads one into the named setups.
    void DeleteChosen();
    void RenameChosen();
    void ExportChosen();
    void Import();

    int source() const { return source_; }
    int chosen() const { return chosen_; }
    size_t entries() const;
    // The list shows setups of the user's store (named or kept).
    bool OwnSetups() const { return source_ == kMySetupsSource || source_ == kKeptSetupsSource; }

private:
    // The chosen entry as a setup (a team setting with this ESC's counts).
    bool ChosenSetup(Setup& out) const;
    // What Load setup does with the chosen entry, done to `into`.
    ApplyReport Load(EscSettings& into) const;
    // The chosen setup of the user's store; says so and gives false when none is.
    bool ChosenOwnSetup(Setup& out, const char* caption);
    void ShowList();
    void ShowChosen();
    void SaySkipped(const ApplyReport& report);
    // Opens the source again with the setup `id` chosen when it is listed.
    void Reopen(int source, int64_t id);
    // What the empty list says about how to fill it.
    std::string EmptyListHint() const;

    EscSettings& settings_;
    WindowSurface& surface_;
    std::string teamDatabasePath_;
    std::string userDataFolder_;
    int source_ = -1;
    int chosen_ = -1;
    bool teamDatabaseMissing_ = false;
    std::string storeProblem_;
    std::vector<TeamSetup> team_;
    std::vector<Setup> mine_;
};

// The panel's rows of a setup: each offered item's label and value text, then
// the motor rotation; all marked loaded.
std::vector<TeamValueRow> SetupValueRows(const Setup& setup);

}  // namespace komba
