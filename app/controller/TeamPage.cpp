#include "app/controller/TeamPage.h"

#include <utility>

#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "setups/SetupStore.h"
#include "setups/TeamSetups.h"
#include "teamsettings/CDbSQLite.h"

namespace komba {

namespace {

constexpr const char* kTeamCaption = "Team Setting";
constexpr const char* kReadCaption = "Read Setting";
constexpr const char* kSaveCaption = "Save current setup";
constexpr const char* kCompareCaption = "Compare";

const char* KindText(SetupKind kind) { return kind == SetupKind::Automatic ? "auto" : "saved"; }

}  // namespace

std::vector<std::pair<std::string, std::string>> SetupValueRows(const Setup& setup) {
    const EscSettings s = SettingsOfSetup(setup);
    std::vector<std::pair<std::string, std::string>> rows;
    for (int item = 1; item <= kParameterCount; ++item) {
        const size_t at = static_cast<size_t>(item);
        if (s.optionCount[at] <= 0) continue;
        const ParameterInfo* info = FindParameter(item);
        if (info == nullptr) continue;
        rows.emplace_back(info->label, ValueText(item, s.edited[at], s));
    }
    // As on the settings panel: the rotation only where the ESC lets it be chosen.
    if (setup.rotationOptionCount > 2) rows.emplace_back("Motor Rotation", RotationText(setup.rotation));
    return rows;
}

TeamPage::TeamPage(EscSettings& settings, WindowSurface& surface)
    : settings_(settings), surface_(surface) {}

void TeamPage::SetSources(std::string teamDatabasePath, std::string userDataFolder) {
    teamDatabasePath_ = std::move(teamDatabasePath);
    userDataFolder_ = std::move(userDataFolder);
}

size_t TeamPage::entries() const {
    return source_ == kMySetupsSource ? mine_.size() : team_.size();
}

void TeamPage::Open(int source) {
    source_ = source;
    chosen_ = -1;
    team_.clear();
    mine_.clear();
    if (source == kMySetupsSource) {
        if (!userDataFolder_.empty()) {
            SetupStore store(userDataFolder_);
            if (store.Open()) {
                mine_ = store.List();
            } else {
                surface_.Message(store.ProblemText(), "My setups");
            }
        }
    } else if (!teamDatabasePath_.empty()) {
        CDbSQLite db;
        std::string problem;
        // No database in the asset folder is an empty list; one that does not open
        // is said, so an empty list never hides a damaged file.
        if (ReadTeamSetups(db, teamDatabasePath_, source, team_, problem) ==
            TeamListOutcome::OpenFailed) {
            surface_.Message(problem, kTeamCaption);
        }
    }
    ShowList();
    ShowChosen();
}

void TeamPage::Close() {
    source_ = -1;
    chosen_ = -1;
    team_.clear();
    mine_.clear();
}

void TeamPage::ShowList() {
    std::vector<std::vector<std::string>> rows;
    if (source_ == kMySetupsSource) {
        for (const Setup& s : mine_) rows.push_back({s.name, KindText(s.kind), s.when, s.esc.model});
        surface_.ShowTeamEntries({"Name", "Kind", "When", "ESC"}, rows, chosen_);
        return;
    }
    for (const TeamSetup& t : team_) rows.push_back({t.teamClass, t.date, t.escModel, t.firmware});
    surface_.ShowTeamEntries({"Class", "Date", "ESC", "Firmware"}, rows, chosen_);
}

void TeamPage::Choose(int row) {
    chosen_ = row >= 0 && static_cast<size_t>(row) < entries() ? row : -1;
    ShowChosen();
}

bool TeamPage::ChosenSetup(Setup& out) const {
    if (chosen_ < 0 || static_cast<size_t>(chosen_) >= entries()) return false;
    const size_t at = static_cast<size_t>(chosen_);
    out = source_ == kMySetupsSource ? mine_[at] : SetupOfTeamSetup(team_[at], settings_);
    return true;
}

void TeamPage::ShowChosen() {
    Setup setup;
    if (!ChosenSetup(setup)) {
        surface_.ShowTeamValues("", {});
        return;
    }
    surface_.ShowTeamValues(setup.name, SetupValueRows(setup));
}

void TeamPage::SaySkipped(const ApplyReport& report) {
    if (report.skipped.empty()) return;
    surface_.Message("These items do not fit this ESC and were left as they were: " +
                         ParameterLabels(report.skipped) + ".",
                     kReadCaption);
}

bool TeamPage::ReadChosen() {
    if (chosen_ < 0 || static_cast<size_t>(chosen_) >= entries()) {
        if (entries() > 0) surface_.Message("Choose an entry in the list first.", kReadCaption);
        return false;
    }
    const size_t at = static_cast<size_t>(chosen_);
    // A team setting brings items 1 to 10 as Read Setting always took them; a
    // setup of the user's own brings everything it holds.
    const ApplyReport report = source_ == kMySetupsSource ? ApplySetup(mine_[at], settings_)
                                                          : ApplyTeamSetup(team_[at], settings_);
    SaySkipped(report);
    return true;
}

void TeamPage::SaveCurrent() {
    if (userDataFolder_.empty()) return;
    std::string name;
    if (!surface_.AskText("Name of the setup:", kSaveCaption, name)) return;
    const auto first = name.find_first_not_of(" \t");
    const auto last = name.find_last_not_of(" \t");
    name = first == std::string::npos ? std::string() : name.substr(first, last - first + 1);
    if (name.empty()) {
        surface_.Message("A setup needs a name; nothing was saved.", kSaveCaption);
        return;
    }
    SetupStore store(userDataFolder_);
    if (!store.Open()) {
        surface_.Message(store.ProblemText(), kSaveCaption);
        return;
    }
    // What the panel shows, pink values included: that is what the user sees.
    Setup setup = SetupFromSettings(settings_, SetupValues::Shown);
    setup.name = name;
    SaveOutcome outcome = store.Save(setup, false);
    if (outcome == SaveOutcome::NameTaken) {
        if (!surface_.AskYesNo("A setup named \"" + name + "\" exists. Replace it?",
                               kSaveCaption)) {
            return;
        }
        outcome = store.Save(setup, true);
    }
    if (outcome != SaveOutcome::Saved) {
        surface_.Message("The setup could not be saved: " + store.ProblemText(), kSaveCaption);
        return;
    }
    surface_.Message("Saved as \"" + name + "\".", kSaveCaption);
    // The list of the user's own setups shows the new one at once.
    if (source_ == kMySetupsSource) Open(kMySetupsSource);
}

void TeamPage::CompareChosen() {
    Setup chosen;
    if (!ChosenSetup(chosen)) {
        surface_.Message("Choose an entry in the list first.", kCompareCaption);
        return;
    }
    const Setup shown = SetupFromSettings(settings_, SetupValues::Shown);
    const std::vector<SetupDifference> differences = CompareSetups(chosen, shown);
    if (differences.empty()) {
        surface_.Message("No differences", kCompareCaption);
        return;
    }
    std::string text = "\"" + chosen.name + "\" and the panel differ in:\n";
    for (const SetupDifference& d : differences) {
        text += "\n" + d.label + ": " + d.left + " (setup) / " + d.right + " (panel)";
    }
    surface_.Message(text, kCompareCaption);
}

}  // namespace komba
