/*
 * Keeps the team page's list and the chosen entry, and turns the buttons' actions into calls on
 * the user's SetupStore, the team database and the shared EscSettings. Open fills exactly one of
 * two lists for the current source: `mine_` from the store, or `team_` from the database.
 * `chosen_` indexes whichever list `entries()` counts. ShowList and ShowChosen push the result to
 * the WindowSurface. Every action that changes the store then calls Open or Reopen, so the list is
 * read again rather than patched. Choose checks the row against `entries()`, so Open must run
 * before a row can be chosen.
 */
#include "app/controller/TeamPage.h"

#include <cctype>
#include <cstdlib>
#include <utility>

#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "setups/SetupFile.h"
#include "setups/SetupStore.h"
#include "setups/TeamSetups.h"
#include "teamsettings/CDbSQLite.h"

namespace komba {

namespace {

// Message-box titles, one per action, so each dialog names the action the user took.
constexpr const char* kTeamCaption = "Team Setting";
constexpr const char* kLoadCaption = "Load setup";
constexpr const char* kSaveCaption = "Save current setup";
constexpr const char* kCompareCaption = "Compare";
constexpr const char* kDeleteCaption = "Delete setup";
constexpr const char* kRenameCaption = "Rename setup";
constexpr const char* kExportCaption = "Export setup";
constexpr const char* kImportCaption = "Import setup";
constexpr const char* kMySetupsCaption = "My setups";

// Shown under the values only when ShowChosen finds at least one item that the trial load left
// alone.
constexpr const char* kNotLoadedNote =
    "Load setup takes the values shown; those marked \"not loaded\" stay as they are on the "
    "panel.";

// Strips spaces and tabs at both ends, e.g. "  a b\t" gives first 2 and last 4, so "a b". A blank
// or empty text makes `first` npos and gives "", which CheckSetupName then judges.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t");
    const auto last = text.find_last_not_of(" \t");
    return first == std::string::npos ? std::string() : text.substr(first, last - first + 1);
}

// A reason as the start of a sentence.
std::string Sentence(std::string text) {
    // Only the first letter is raised. The cast to unsigned char keeps toupper defined for bytes
    // above 127, and an empty reason stays empty.
    if (!text.empty())
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

std::string Quoted(const std::string& name) { return "\"" + name + "\""; }

// Labels joined by ", ", e.g. two differences labelled A and B give "A, B". No differences give
// "".
std::string Joined(const std::vector<SetupDifference>& differences) {
    std::string text;
    for (const SetupDifference& d : differences) text += (text.empty() ? "" : ", ") + d.label;
    return text;
}

// The values on the panel that the ESC does not hold yet.
std::vector<SetupDifference> UnsentValues(const EscSettings& s) {
    // Left side is what the ESC holds, right side what the panel shows, so each difference is a
    // panel value not sent yet. SaveCurrent names them, and CompareChosen counts them.
    return CompareSetups(SetupFromSettings(s, SetupValues::Held),
                         SetupFromSettings(s, SetupValues::Shown));
}

bool Contains(const std::vector<int>& numbers, int n) {
    for (int x : numbers) {
        if (x == n) return true;
    }
    return false;
}

// Where a file dialog starts: the user's home folder.
std::string HomeFolder() {
    // HOME first; USERPROFILE only when HOME is unset or empty. The trailing "/" lets a file name
    // be appended directly. With neither set the result is "", and the dialog starts from a bare
    // file name.
    const char* home = std::getenv("HOME");
    if (home == nullptr || *home == '\0') home = std::getenv("USERPROFILE");
    return home != nullptr && *home != '\0' ? std::string(home) + "/" : std::string();
}

// A setup's name as a file name: no folder separators, nothing a file system
// refuses.
std::string FileNameOf(const std::string& name) {
    std::string out;
    for (char c : name) {
        const bool refused = static_cast<unsigned char>(c) < 0x20 ||
                             std::string("/\\:*?\"<>|").find(c) != std::string::npos;
        out += refused ? '_' : c;
    }
    return out + ".json";
}

}  // namespace

// Each item is indexed by its own number, 1 to kParameterCount, so slot 0 is not read. Items the
// setup's settings offer no options for, or that the catalogue does not know, get no row.
std::vector<TeamValueRow> SetupValueRows(const Setup& setup) {
    const EscSettings s = SettingsOfSetup(setup);
    std::vector<TeamValueRow> rows;
    for (int item = 1; item <= kParameterCount; ++item) {
        const size_t at = static_cast<size_t>(item);
        if (s.optionCount[at] <= 0) continue;
        const ParameterInfo* info = FindParameter(item);
        if (info == nullptr) continue;
        rows.push_back({info->label, ValueText(item, s.edited[at], s), true});
    }
    // As on the settings panel: the rotation only where the ESC lets it be chosen.
    if (setup.rotationOptionCount > 2) {
        rows.push_back({"Motor Rotation", RotationText(setup.rotation), true});
    }
    return rows;
}

// Both are held by reference: the settings and the surface must outlive the page.
TeamPage::TeamPage(EscSettings& settings, WindowSurface& surface)
    : settings_(settings), surface_(surface) {}

// Only stored; a list already shown keeps its contents until the next Open.
void TeamPage::SetSources(std::string teamDatabasePath, std::string userDataFolder) {
    teamDatabasePath_ = std::move(teamDatabasePath);
    userDataFolder_ = std::move(userDataFolder);
}

// After Close, `source_` is -1 and `team_` is counted; Close empties it, so this gives 0.
size_t TeamPage::entries() const { return OwnSetups() ? mine_.size() : team_.size(); }

// Everything from the previous source is cleared before loading, so a failed or empty load never
// shows old rows. An empty userDataFolder_ leaves an own-setups list empty without a message.
void TeamPage::Open(int source) {
    source_ = source;
    chosen_ = -1;
    team_.clear();
    mine_.clear();
    teamDatabaseMissing_ = false;
    storeProblem_.clear();
    if (OwnSetups()) {
        if (!userDataFolder_.empty()) {
            SetupStore store(userDataFolder_);
            if (store.Open()) {
                // Named setups and snapshots share one store and are told apart only by kind. Each
                // listed setup of the wanted kind is moved into `mine_` in the store's order.
                const SetupKind kind =
                    source == kMySetupsSource ? SetupKind::Saved : SetupKind::Automatic;
                for (Setup& s : store.List()) {
                    if (s.kind == kind) mine_.push_back(std::move(s));
                }
            } else {
                // Kept as well as shown, so EmptyListHint repeats the store's problem instead of a
                // hint about saving.
                storeProblem_ = store.ProblemText();
                surface_.Message(storeProblem_, kMySetupsCaption);
            }
        }
    } else if (!teamDatabasePath_.empty()) {
        // The database connection lives only for this read; `team_` keeps the rows.
        CDbSQLite db;
        std::string problem;
        // No database in the asset folder is an empty list; one that does not open
        // is said, so an empty list never hides a damaged file.
        switch (ReadTeamSetups(db, teamDatabasePath_, source, team_, problem)) {
            // Said at once; the list stays empty, and its hint then names the driver.
            case TeamListOutcome::OpenFailed:
                surface_.Message(problem, kTeamCaption);
                break;
            // Only remembered, so EmptyListHint names the missing file instead of a message box.
            case TeamListOutcome::NoDatabase:
                teamDatabaseMissing_ = true;
                break;
            // Done may still give no rows; the hint then points at the online update.
            case TeamListOutcome::Done:
                break;
        }
    }
    // Open left `chosen_` at -1, so ShowChosen clears the values panel.
    ShowList();
    ShowChosen();
}

// The surface is not told here. `storeProblem_` and `teamDatabaseMissing_` stay set until the next
// Open clears them.
void TeamPage::Close() {
    source_ = -1;
    chosen_ = -1;
    team_.clear();
    mine_.clear();
}

// Checks in order: a store problem beats every source hint, and the two own sources come before
// the database checks. Example: a database path "/x/assets/db.sqlite" names the folder
// "/x/assets"; a path without a separator names ".".
std::string TeamPage::EmptyListHint() const {
    if (!storeProblem_.empty()) return storeProblem_;
    if (source_ == kMySetupsSource) {
        return "No setups saved yet. Save current setup keeps the ESC's settings here; Import "
               "takes a file exported by komba.";
    }
    if (source_ == kKeptSetupsSource) {
        return "Nothing kept yet. Before every write to the ESC, komba keeps the settings it "
               "held here.";
    }
    if (teamDatabaseMissing_ || teamDatabasePath_.empty()) {
        const auto slash = teamDatabasePath_.find_last_of("/\\");
        const std::string folder =
            slash == std::string::npos ? std::string(".") : teamDatabasePath_.substr(0, slash);
        return "There is no team database (db.sqlite) in " + folder +
               ", so there are no team settings to show.";
    }
    // A source outside the driver names, e.g. -1 after Close, reads "this driver".
    const auto& names = TeamDriverNames();
    const std::string driver = source_ >= 0 && source_ < static_cast<int>(names.size())
                                   ? names[static_cast<size_t>(source_)]
                                   : "this driver";
    return "No team settings of " + driver +
           " yet. ONLINE UPDATE on the home page fetches them: CHECK UPDATE TEAM SETTING.";
}

// `chosen_` goes with the rows so the surface can mark the selection. The hint is sent empty
// whenever there are rows, which clears an old hint.
void TeamPage::ShowList() {
    std::vector<std::vector<std::string>> rows;
    if (source_ == kMySetupsSource) {
        for (const Setup& s : mine_) rows.push_back({s.name, s.when, s.esc.model});
        surface_.ShowTeamEntries({"Name", "When", "ESC"}, rows, chosen_);
    } else if (source_ == kKeptSetupsSource) {
        // The name says when: "before send 2026-12-13 14:05:00".
        for (const Setup& s : mine_) rows.push_back({s.name, s.esc.model});
        surface_.ShowTeamEntries({"Name", "ESC"}, rows, chosen_);
    } else {
        for (const TeamSetup& t : team_)
            rows.push_back({t.teamClass, t.date, t.escModel, t.firmware});
        surface_.ShowTeamEntries({"Class", "Date", "ESC", "Firmware"}, rows, chosen_);
    }
    surface_.ShowTeamListHint(rows.empty() ? EmptyListHint() : std::string());
}

// Any row outside the list becomes -1. For example, row 3 of a three-entry list, or -1, clears the
// values panel.
void TeamPage::Choose(int row) {
    chosen_ = row >= 0 && static_cast<size_t>(row) < entries() ? row : -1;
    ShowChosen();
}

// On false, `out` is untouched. A team entry is converted against `settings_` on each call, so it
// follows the ESC now on the panel.
bool TeamPage::ChosenSetup(Setup& out) const {
    if (chosen_ < 0 || static_cast<size_t>(chosen_) >= entries()) return false;
    const size_t at = static_cast<size_t>(chosen_);
    out = OwnSetups() ? mine_[at] : SetupOfTeamSetup(team_[at], settings_);
    return true;
}

// Reads `chosen_` without a range check. ReadChosen checks the index first, and ShowChosen calls
// ChosenSetup first.
ApplyReport TeamPage::Load(EscSettings& into) const {
    const size_t at = static_cast<size_t>(chosen_);
    // A team setting brings items 1 to 10 as Read Setting always took them; a
    // setup of the user's own brings everything it holds.
    return OwnSetups() ? ApplySetup(mine_[at], into) : ApplyTeamSetup(team_[at], into);
}

// Value texts come from the setup itself (`shown`), while the loaded marks come from the report of
// a load tried on a copy (`trial`). The real settings stay untouched until ReadChosen.
void TeamPage::ShowChosen() {
    Setup setup;
    if (!ChosenSetup(setup)) {
        surface_.ShowTeamValues("", {}, "");
        return;
    }
    // The marks come from the load itself, tried on a copy: what the panel says
    // is left alone is what Load setup leaves alone.
    EscSettings trial = settings_;
    // Same call as ReadChosen makes, so a mark cannot disagree with what a real load does.
    const ApplyReport report = Load(trial);
    const EscSettings shown = SettingsOfSetup(setup);
    std::vector<TeamValueRow> rows;
    bool someLeft = false;
    for (int item = 1; item <= kParameterCount; ++item) {
        const size_t at = static_cast<size_t>(item);
        if (setup.optionCount[at] <= 0) continue;
        const ParameterInfo* info = FindParameter(item);
        if (info == nullptr) continue;
        // An item counts as loaded only if the report lists its number in `applied`.
        const bool loaded = Contains(report.applied, item);
        someLeft = someLeft || !loaded;
        rows.push_back({info->label, ValueText(item, shown.edited[at], shown), loaded});
    }
    if (setup.rotationOptionCount > 2) {
        someLeft = someLeft || !report.rotationApplied;
        rows.push_back({"Motor Rotation", RotationText(setup.rotation), report.rotationApplied});
    }
    // The note is cleared when every row loaded.
    surface_.ShowTeamValues(setup.name, rows, someLeft ? kNotLoadedNote : "");
}

// Silent when nothing was skipped; otherwise one message lists every skipped label.
void TeamPage::SaySkipped(const ApplyReport& report) {
    if (report.skipped.empty()) return;
    surface_.Message("These items do not fit this ESC and were left as they were: " +
                         ParameterLabels(report.skipped) + ".",
                     kLoadCaption);
}

// A list with entries but none chosen is said. An empty list stays silent, since its hint already
// shows.
bool TeamPage::ReadChosen() {
    if (chosen_ < 0 || static_cast<size_t>(chosen_) >= entries()) {
        if (entries() > 0) surface_.Message("Choose an entry in the list first.", kLoadCaption);
        return false;
    }
    // Loads straight into the shared settings, which become unsent panel changes.
    SaySkipped(Load(settings_));
    // The panel now shows other values: the marks follow them.
    ShowChosen();
    return true;
}

// Does nothing without a store folder. A cancelled name dialog returns before the store is opened.
void TeamPage::SaveCurrent() {
    if (userDataFolder_.empty()) return;
    std::string name;
    // False means the dialog was cancelled; nothing is said.
    if (!surface_.AskText("Name of the setup:", kSaveCaption, name)) return;
    name = Trimmed(name);
    std::string why;
    if (!CheckSetupName(name, why)) {
        surface_.Message(Sentence(why) + "; nothing was saved.", kSaveCaption);
        return;
    }
    SetupStore store(userDataFolder_);
    if (!store.Open()) {
        surface_.Message(store.ProblemText(), kSaveCaption);
        return;
    }
    // What the ESC holds, as `komba setups save` keeps it: a setup says what ran
    // in the car, and values only planned on the panel were never on the ESC.
    Setup setup = SetupFromSettings(settings_, SetupValues::Held);
    setup.name = name;
    // The first try never replaces, so an existing name is asked about before anything is lost.
    SaveOutcome outcome = store.Save(setup, false);
    if (outcome == SaveOutcome::NameTaken) {
        // A Yes loses the setup saved under that name: Enter must not say it.
        if (!surface_.AskBeforeLoss("A setup named " + Quoted(name) + " exists. Replace it?",
                                    "", kSaveCaption)) {
            return;
        }
        // Reached only after the user confirmed the replacement.
        outcome = store.Save(setup, true);
    }
    if (outcome != SaveOutcome::Saved) {
        surface_.Message("The setup could not be saved: " + store.ProblemText(), kSaveCaption);
        return;
    }
    // The saved setup holds the ESC's values, so the user is told which panel values it lacks.
    const std::vector<SetupDifference> unsent = UnsentValues(settings_);
    if (unsent.empty()) {
        surface_.Message("Saved as " + Quoted(name) + ".", kSaveCaption);
    } else {
        surface_.Message("Saved the ESC's settings as " + Quoted(name) +
                             ". Not in it, as they are not sent to the ESC yet: " + Joined(unsent) +
                             ". SEND them first to keep them in a setup.",
                         kSaveCaption);
    }
    // The list of the user's own setups shows the new one at once.
    if (source_ == kMySetupsSource) Reopen(kMySetupsSource, setup.id);
}

// The chosen entry is the left side and the panel the right. Each difference gets its own line,
// e.g. "Drag Brake: 10% (setup) / 20% (panel)".
void TeamPage::CompareChosen() {
    Setup chosen;
    if (!ChosenSetup(chosen)) {
        surface_.Message("Choose an entry in the list first.", kCompareCaption);
        return;
    }
    const Setup shown = SetupFromSettings(settings_, SetupValues::Shown);
    const std::vector<SetupDifference> differences = CompareSetups(chosen, shown);
    const size_t unsent = UnsentValues(settings_).size();
    // The panel may hold values the ESC does not: the message says which side
    // it compared with.
    std::string text = Quoted(chosen.name) + " compared with the values on the panel";
    // The count appears only when some panel values differ from the ESC, e.g. " (2 of them not
    // sent to the ESC yet)".
    if (unsent > 0) text += " (" + std::to_string(unsent) + " of them not sent to the ESC yet)";
    text += ":\n\n";
    if (differences.empty()) {
        surface_.Message(text + "No differences.", kCompareCaption);
        return;
    }
    // A newline goes before every line but the first, so the text does not end in an empty line.
    for (size_t i = 0; i < differences.size(); ++i) {
        const SetupDifference& d = differences[i];
        text +=
            (i == 0 ? "" : "\n") + d.label + ": " + d.left + " (setup) / " + d.right + " (panel)";
    }
    surface_.Message(text, kCompareCaption);
}

// A chosen team entry is refused too. Delete, Rename and Export act only on the user's store.
bool TeamPage::ChosenOwnSetup(Setup& out, const char* caption) {
    if (!OwnSetups() || !ChosenSetup(out)) {
        surface_.Message("Choose a setup in the list first.", caption);
        return false;
    }
    return true;
}

// When no listed setup has `id`, the list stays as Open left it, with nothing chosen.
void TeamPage::Reopen(int source, int64_t id) {
    Open(source);
    for (size_t i = 0; i < mine_.size(); ++i) {
        if (mine_[i].id != id) continue;
        chosen_ = static_cast<int>(i);
        ShowList();
        ShowChosen();
        return;
    }
}

// Asks first. Whether the delete succeeds or fails, the list is read again so it matches the
// store, and nothing is chosen afterwards.
void TeamPage::DeleteChosen() {
    Setup chosen;
    if (!ChosenOwnSetup(chosen, kDeleteCaption)) return;
    if (!surface_.AskYesNo("Delete the setup " + Quoted(chosen.name) + "?", kDeleteCaption)) {
        return;
    }
    // By its id: a snapshot and a named setup may share a name.
    SetupStore store(userDataFolder_);
    if (!store.Delete(std::to_string(chosen.id))) {
        surface_.Message(store.ProblemText(), kDeleteCaption);
    }
    Open(source_);
}

// The name dialog starts with the current name. A rename that succeeds keeps the setup chosen by
// its id, because its row may move.
void TeamPage::RenameChosen() {
    Setup chosen;
    if (!ChosenOwnSetup(chosen, kRenameCaption)) return;
    std::string name = chosen.name;
    if (!surface_.AskText("New name of the setup:", kRenameCaption, name)) return;
    name = Trimmed(name);
    std::string why;
    if (!CheckSetupName(name, why)) {
        surface_.Message(Sentence(why) + ". Nothing was renamed.", kRenameCaption);
        return;
    }
    SetupStore store(userDataFolder_);
    switch (store.Rename(chosen.id, name)) {
        case RenameOutcome::Renamed:
            // A named snapshot is one of the user's own now; it stays in view where
            // it was until the list is switched.
            Reopen(source_, chosen.id);
            return;
        case RenameOutcome::NameTaken:
            surface_.Message("A setup named " + Quoted(name) +
                                 " exists already; choose another name. Nothing was renamed.",
                             kRenameCaption);
            return;
        case RenameOutcome::NotFound:
        case RenameOutcome::Failed:
            break;
    }
    surface_.Message(store.ProblemText(), kRenameCaption);
    // Read again so the list matches the store, e.g. when the setup was already gone.
    Open(source_);
}

// The dialog starts at the home folder with the setup's name as a file name. A first export that
// finds the file asks before a second one replaces it.
void TeamPage::ExportChosen() {
    Setup chosen;
    if (!ChosenOwnSetup(chosen, kExportCaption)) return;
    std::string path = HomeFolder() + FileNameOf(chosen.name);
    if (!surface_.AskFilePath(kExportCaption, true, path)) return;
    SetupStore store(userDataFolder_);
    std::string why;
    // The store's own path is passed so the export can refuse to write over the store itself.
    ExportOutcome outcome = ExportSetupFile(chosen, path, false, store.Path(), why);
    if (outcome == ExportOutcome::Exists) {
        if (!surface_.AskBeforeLoss(path + " exists. Replace it?", "", kExportCaption)) return;
        outcome = ExportSetupFile(chosen, path, true, store.Path(), why);
    }
    switch (outcome) {
        case ExportOutcome::Written:
            surface_.Message("Wrote " + Quoted(chosen.name) + " to " + path + ".", kExportCaption);
            return;
        case ExportOutcome::IsTheStore:
            surface_.Message(path + " is the setups store itself; choose another file.",
                             kExportCaption);
            return;
        case ExportOutcome::NotARegularFile:
            surface_.Message(path +
                                 " is not a regular file; a setup is exported only to a "
                                 "regular file or a new name. Nothing was written.",
                             kExportCaption);
            return;
        // Reached when a file still exists after the replacement was confirmed.
        case ExportOutcome::Exists:
            surface_.Message(path + " exists; nothing was written.", kExportCaption);
            return;
        case ExportOutcome::Failed:
            break;
    }
    // Only Failed falls through here; `why` holds the reason.
    surface_.Message("Cannot write " + path + ": " + why + ".", kExportCaption);
}

// Tries the file's own name first. Each time the name is taken or refused, the user gives another
// and the import is tried again. For example, "Race" exists, the user types "Race 2", and the next
// ImportSetupFile call uses "Race 2". Only a cancel, an empty name or an outcome other than
// NameTaken or BadName ends the loop.
void TeamPage::Import() {
    if (userDataFolder_.empty()) return;
    std::string path = HomeFolder();
    if (!surface_.AskFilePath(kImportCaption, false, path)) return;
    SetupStore store(userDataFolder_);
    std::string name;  // the file's own first
    for (;;) {
        const ImportResult r = ImportSetupFile(store, path, name);
        std::string ask;
        switch (r.outcome) {
            case ImportOutcome::Imported:
                surface_.Message("Imported " + path + " as " + Quoted(r.setup.name) + ".",
                                 kImportCaption);
                // Imported setups are named ones: that list shows it, chosen.
                Reopen(kMySetupsSource, r.setup.id);
                return;
            case ImportOutcome::Unreadable:
                surface_.Message("Cannot read " + path + ": " + r.why + ".", kImportCaption);
                return;
            case ImportOutcome::NotJson:
                surface_.Message(path + " is not a settings backup: " + r.why + ".",
                                 kImportCaption);
                return;
            case ImportOutcome::NotASetup:
                surface_.Message(path + ": " + r.why + "; nothing was imported.", kImportCaption);
                return;
            case ImportOutcome::Failed:
                surface_.Message(r.why + " Nothing was imported.", kImportCaption);
                return;
            case ImportOutcome::NameTaken:
                ask = "A setup named " + Quoted(r.setup.name) + " exists already.";
                break;
            case ImportOutcome::BadName:
                ask = Sentence(r.why) + ".";
                break;
        }
        // The file is good; only its name does not fit: the user gives another.
        name = r.setup.name;
        if (!surface_.AskText(ask + " Name of the imported setup:", kImportCaption, name)) {
            surface_.Message("Nothing was imported.", kImportCaption);
            return;
        }
        name = Trimmed(name);
        // An empty name ends the import instead of asking again.
        if (name.empty()) {
            surface_.Message("A setup needs a name. Nothing was imported.", kImportCaption);
            return;
        }
    }
}

}  // namespace komba
