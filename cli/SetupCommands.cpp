/*
 * Runs the tool's setup-library commands (list, show, diff, import, export, rename, delete,
 * sheet), the team-setting commands, and the commands that save, apply or compare against a
 * connected ESC. LibraryCommandNeedsEsc splits the commands: those without an ESC go through
 * RunLibraryCommand, while the others are checked by PrepareLibraryCommandOnEsc (-1 means go on)
 * and then run by RunLibraryCommandOnEsc on the link's settings. Each entry point opens its own
 * SetupStore in UserDataFolder(o.dataFolder). Tables and JSON go to `out`, and every message goes
 * to `err`. A diff exits with kExitFailed when the setups differ and with kExitUsage on trouble.
 * CliSnapshotKeeper and the after-flash functions report the snapshots kept before a write or a
 * flash.
 */
#include "cli/SetupCommands.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef _WIN32
#include <windows.h>
#endif

#include <cerrno>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>
#include <vector>

#include "cli/Commands.h"
#include "cli/FeedCommands.h"
#include "cli/SettingsReport.h"
#include "settings/Json.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "settings/flows/SettingsFlows.h"
#include "settings/Json.h"
#include "setups/RestoreAfterFlash.h"
#include "setups/SetupFile.h"
#include "setups/SetupSheet.h"
#include "setups/TeamSetups.h"
#include "teamsettings/CDbSQLite.h"
#include "teamsettings/TeamSettingList.h"
#include "teamsettings/TeamSettingStore.h"
#ifdef KOMBA_SHEET
#include "sheet/SheetRenderer.h"
#endif

namespace komba {

namespace {

// What the user types to find the setup: a fetched one as FEED/NAME, so that
// the list shows where it came from.
std::string ListedName(const Setup& s) {
    // For example, feed "club" with name "race" lists as "club/race"; every other kind shows its
    // bare name.
    return s.kind == SetupKind::Fetched ? s.source + "/" + s.name : s.name;
}

// Names and notes come from the user and from imported files; a control
// character in them must not reach the terminal as one.
std::string Printable(const std::string& text) {
    // Works on a copy and swaps one byte for one byte, so the length is kept and column widths
    // measured on the raw text still hold.
    std::string out = text;
    for (char& c : out) {
        // Catches tab, newline, escape and DEL. Bytes 0x80 and above pass through, so UTF-8 text
        // in names survives.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

// The store's problem, with the way out when its text does not name one. A store in
// use by another komba is fine where it is: its text says to try again, and another
// folder would only hide the user's setups.
std::string WithWayOut(const std::string& problem, StoreProblem kind) {
    // The hint is left off when the text already mentions --data, so it never appears twice.
    if (kind == StoreProblem::InUse || problem.find("--data") != std::string::npos) return problem;
    std::string text = problem;
    // Ends the problem with a full stop so the hint reads as its own sentence. An empty problem
    // gives only the hint, with its leading space.
    if (!text.empty() && text.back() != '.') text += '.';
    return text + " To use another folder: --data DIR.";
}

// Prints the store's problem with the way out on failure. The caller chooses the exit status,
// which is kExitUsage for diff and kExitFailed otherwise.
bool OpenStore(SetupStore& store, std::FILE* err) {
    if (store.Open()) return true;
    std::fprintf(err, "%s\n", WithWayOut(store.ProblemText(), store.Problem()).c_str());
    return false;
}

std::optional<Setup> FindSetup(SetupStore& store, const std::string& nameOrId, std::FILE* err) {
    // The text may be a name or an id. On a miss the hint is printed and the empty optional is
    // passed back for the caller to map to its trouble status.
    std::optional<Setup> found = store.Find(nameOrId);
    if (!found) {
        std::fprintf(err,
                     "There is no setup '%s' in %s: `komba setups list` shows the names and "
                     "ids.\n",
                     Printable(nameOrId).c_str(), store.Path().c_str());
    }
    return found;
}

// The ESC's own side of the record as a setup, for a comparison against it.
Setup SetupOfEsc(const EscSettings& s) {
    // Held takes the values the ESC holds now. The fixed name becomes the right-hand column
    // heading of a diff.
    Setup esc = SetupFromSettings(s, SetupValues::Held);
    esc.name = "the ESC";
    return esc;
}

// Pads but never cuts. Columns line up only because every caller first widens `width` to the
// longest entry.
std::string Column(const std::string& text, size_t width) {
    std::string out = Printable(text);
    if (out.size() < width) out.append(width - out.size(), ' ');
    return out;
}

// Drops the padding of the last column so that no line ends in blanks, for example when the note
// or date is empty.
void PrintLine(std::FILE* out, std::string line) {
    while (!line.empty() && line.back() == ' ') line.pop_back();
    std::fprintf(out, "%s\n", line.c_str());
}

// ---- setups list / show ----

JsonValue SetupSummaryJson(const Setup& s) {
    JsonValue j = JsonValue::Object();
    // The id is written as a JSON number, a double. The source key appears only for fetched
    // setups.
    j.Set("id", JsonValue::Number(static_cast<double>(s.id)));
    j.Set("name", JsonValue::String(s.name));
    j.Set("kind", JsonValue::String(SetupKindText(s.kind)));
    j.Set("escModel", JsonValue::String(s.esc.model));
    j.Set("firmware", JsonValue::String(s.esc.firmwareName));
    j.Set("when", JsonValue::String(s.when));
    j.Set("note", JsonValue::String(s.note));
    if (s.kind == SetupKind::Fetched) j.Set("source", JsonValue::String(s.source));
    return j;
}

int ListSetups(SetupStore& store, bool json, std::FILE* out, std::FILE* err) {
    const std::vector<Setup> setups = store.List();
    // JSON mode writes the array even when it is empty. The empty-store note belongs to the table
    // mode only, and that note goes to err with exit status OK.
    if (json) {
        JsonValue a = JsonValue::Array();
        for (const Setup& s : setups) a.Add(SetupSummaryJson(s));
        std::fputs(a.Write().c_str(), out);
        return kExitOk;
    }
    if (setups.empty()) {
        std::fprintf(err, "No setups in %s yet: `komba setups save NAME` saves the ESC's.\n",
                     store.Path().c_str());
        return kExitOk;
    }
    // The starting widths are the header labels' lengths: "Name" 4, "ESC model" 9, "Firmware" 8.
    size_t nameWidth = 4, modelWidth = 9, firmwareWidth = 8;
    for (const Setup& s : setups) {
        nameWidth = std::max(nameWidth, ListedName(s).size());
        modelWidth = std::max(modelWidth, s.esc.model.size());
        firmwareWidth = std::max(firmwareWidth, s.esc.firmwareName.size());
    }
    // "   ID  " is seven characters, the same as the "%5lld  " cell below. "Kind   " is the header
    // cell of width 5 plus the two-space gap.
    PrintLine(out, "   ID  " + Column("Name", nameWidth) + "  Kind   " +
                       Column("ESC model", modelWidth) + "  " + Column("Firmware", firmwareWidth) +
                       "  When");
    for (const Setup& s : setups) {
        char id[32];
        // Ids of up to five digits are right-aligned; a longer id pushes its row to the right.
        std::snprintf(id, sizeof id, "%5lld  ", static_cast<long long>(s.id));
        PrintLine(out, id + Column(ListedName(s), nameWidth) + "  " + Column(SetupKindText(s.kind), 5) +
                           "  " + Column(s.esc.model, modelWidth) + "  " +
                           Column(s.esc.firmwareName, firmwareWidth) + "  " + s.when);
    }
    return kExitOk;
}

int ShowSetup(const Setup& s, bool json, std::FILE* out) {
    if (json) {
        // JSON mode prints the same text an export writes to a file, so the output can be
        // imported.
        std::fputs(SetupFileText(s).c_str(), out);
        return kExitOk;
    }
    // The date label follows the kind: Saved gives "Saved:", Automatic gives "Kept:", and any
    // other kind gives "Dated:". %-14s pads it to the 14-character label column.
    std::fprintf(out,
                 "Setup:        %s (id %lld, %s)\n"
                 "%-14s%s\n",
                 Printable(ListedName(s)).c_str(), static_cast<long long>(s.id), SetupKindText(s.kind),
                 s.kind == SetupKind::Saved       ? "Saved:"
                 : s.kind == SetupKind::Automatic ? "Kept:"
                                                  : "Dated:",
                 s.when.c_str());
    if (s.kind == SetupKind::Fetched) {
        std::fprintf(out, "From feed:    %s (read-only; each fetch brings its latest)\n",
                     Printable(s.source).c_str());
    }
    if (!s.note.empty()) std::fprintf(out, "Note:         %s\n", Printable(s.note).c_str());
    std::fprintf(out,
                 "Version:      %s\n"
                 "Firmware:     %s\n"
                 "Product id:   %d   lot %d/%d\n\n",
                 Printable(s.esc.model).c_str(), Printable(s.esc.firmwareName).c_str(),
                 s.esc.productId, s.esc.lotId1, s.esc.lotId2);
    // The parameter table is built from the settings rebuilt out of the setup, not from the
    // setup's fields directly.
    std::fputs(ParametersTable(SettingsOfSetup(s)).c_str(), out);
    return kExitOk;
}

// ---- diff ----

int PrintDifferences(const Setup& left, const Setup& right, std::FILE* out) {
    // Equal setups exit OK and differing ones exit kExitFailed, so a script can test the status.
    // The left names the first column and the right the last.
    const std::vector<SetupDifference> diffs = CompareSetups(left, right);
    const std::string a = Printable(left.name), b = Printable(right.name);
    if (diffs.empty()) {
        std::fprintf(out, "'%s' and '%s' hold the same settings.\n", a.c_str(), b.c_str());
        return kExitOk;
    }
    // "Parameter" sets the least label width, 9, and the left setup's name sets the least left
    // width.
    size_t labelWidth = 9, leftWidth = a.size();
    for (const SetupDifference& d : diffs) {
        labelWidth = std::max(labelWidth, d.label.size());
        leftWidth = std::max(leftWidth, d.left.size());
    }
    // Agrees the verb with the count: 1 gives "1 item differs", 3 gives "3 items differ".
    std::fprintf(out, "%zu item%s differ%s:\n", diffs.size(), diffs.size() == 1 ? "" : "s",
                 diffs.size() == 1 ? "s" : "");
    PrintLine(out, " No  " + Column("Parameter", labelWidth) + "  " + Column(a, leftWidth) +
                       "  " + b);
    for (const SetupDifference& d : diffs) {
        char number[8];
        // Number 0 gives a blank five-character cell. Any other number gives " %2d  ", also five
        // characters, under the " No  " header.
        std::snprintf(number, sizeof number, d.number == 0 ? "     " : " %2d  ", d.number);
        PrintLine(out, number + Column(d.label, labelWidth) + "  " + Column(d.left, leftWidth) +
                           "  " + Printable(d.right));
    }
    return kExitFailed;
}

// ---- export / import ----

int ImportSetup(SetupStore& store, const CliOptions& o, std::FILE* err) {
    // The first operand is the file. o.setupName, when given, replaces the name the file carries.
    const std::string& file = o.operands[0];
    const ImportResult r = ImportSetupFile(store, file, o.setupName);
    switch (r.outcome) {
        case ImportOutcome::Imported:
            std::fprintf(err, "Imported %s as '%s' (setup %lld).\n", file.c_str(),
                         Printable(r.setup.name).c_str(), static_cast<long long>(r.setup.id));
            return kExitOk;
        case ImportOutcome::Unreadable:
            std::fprintf(err, "Cannot read %s: %s.\n", file.c_str(), r.why.c_str());
            return kExitFailed;
        case ImportOutcome::NotJson:
            std::fprintf(err, "%s is not a settings backup: %s.\n", file.c_str(), r.why.c_str());
            return kExitFailed;
        case ImportOutcome::NotASetup:
            std::fprintf(err, "%s: %s; nothing was imported.\n", file.c_str(), r.why.c_str());
            return kExitFailed;
        case ImportOutcome::BadName:
            // The --name hint is added only when the user gave no name, since a given name was the
            // bad one.
            std::fprintf(err, "%s%s; nothing was imported.\n", r.why.c_str(),
                         r.nameGiven ? "" : " (--name NAME gives one)");
            return kExitFailed;
        case ImportOutcome::NameTaken:
            std::fprintf(err,
                         "A setup named '%s' exists already; --name NAME imports under "
                         "another name. Nothing was imported.\n",
                         Printable(r.setup.name).c_str());
            return kExitFailed;
        case ImportOutcome::Failed:
            break;
    }
    // Failed ends up here with the importer's reason. Only Imported exits OK.
    std::fprintf(err, "%s\nNothing was imported.\n", r.why.c_str());
    return kExitFailed;
}

int ExportSetup(const Setup& s, const std::string& file, bool force, const std::string& storePath,
                std::FILE* err) {
    std::string why;
    // The store's path goes along so the export can refuse to overwrite the store. Each refusal
    // writes nothing.
    switch (ExportSetupFile(s, file, force, storePath, why)) {
        case ExportOutcome::Written:
            std::fprintf(err, "Wrote '%s' to %s.\n", Printable(s.name).c_str(), file.c_str());
            return kExitOk;
        case ExportOutcome::IsTheStore:
            std::fprintf(err, "%s is the setups store itself; choose another file.\n",
                         file.c_str());
            return kExitFailed;
        case ExportOutcome::NotARegularFile:
            std::fprintf(err,
                         "%s is not a regular file; a setup is exported only to a regular file "
                         "or a new name. Nothing was written.\n",
                         file.c_str());
            return kExitFailed;
        case ExportOutcome::Exists:
            std::fprintf(err, "%s exists; --force overwrites it. Nothing was written.\n",
                         file.c_str());
            return kExitFailed;
        case ExportOutcome::Failed:
            break;
    }
    std::fprintf(err, "Cannot write %s: %s.\n", file.c_str(), why.c_str());
    return kExitFailed;
}

// By its id: the name given may be one a snapshot shares.
int RenameSetup(SetupStore& store, const Setup& setup, const std::string& name, std::FILE* err) {
    std::string why;
    // The name is checked before the store is touched, so a bad name changes nothing.
    if (!CheckSetupName(name, why)) {
        std::fprintf(err, "%s; nothing was renamed.\n", why.c_str());
        return kExitFailed;
    }
    switch (store.Rename(setup.id, name)) {
        case RenameOutcome::Renamed:
            std::fprintf(err, "Renamed '%s' (setup %lld) to '%s'.\n", Printable(setup.name).c_str(),
                         static_cast<long long>(setup.id), Printable(name).c_str());
            return kExitOk;
        case RenameOutcome::NameTaken:
            std::fprintf(err, "A setup named '%s' exists already; nothing was renamed.\n",
                         Printable(name).c_str());
            return kExitFailed;
        case RenameOutcome::NotFound:
        // Both cases print the store's own problem text and fail.
        case RenameOutcome::Failed:
            break;
    }
    std::fprintf(err, "%s\n", store.ProblemText().c_str());
    return kExitFailed;
}

// ---- sheet ----

#ifdef KOMBA_SHEET
int WriteSheet(const Setup& s, const std::string& file, const std::string& storePath,
               std::FILE* err) {
    // Refused before any drawing, so the store file is never overwritten by a sheet.
    if (IsSameFile(file, storePath)) {
        std::fprintf(err, "%s is the setups store itself; choose another file.\n", file.c_str());
        return kExitFailed;
    }
    // The sheet takes the file's name by a rename, which would put a file in
    // place of a link, a FIFO or a device: only a regular file is replaced.
    std::error_code error;
    // symlink_status does not follow a link, so a link to a regular file counts as not regular and
    // is refused. If the status cannot be read, the file counts as absent.
    const std::filesystem::file_status status = std::filesystem::symlink_status(file, error);
    const bool exists = !error && std::filesystem::exists(status);
    if (exists && !std::filesystem::is_regular_file(status)) {
        std::fprintf(err,
                     "%s is not a regular file; a sheet replaces only a regular file. Nothing "
                     "was written.\n",
                     file.c_str());
        return kExitFailed;
    }
    const SheetFormat format = *SheetFormatOfFile(file);
    // The sheet is drawn in memory first, so a drawing failure leaves any existing file as it was.
    const SheetContent sheet = SheetOfSetup(s);
    std::string bytes, why;
    if (!RenderSheet(sheet, format, bytes, why)) {
        std::fprintf(err, "The sheet could not be drawn: %s. Nothing was written.\n", why.c_str());
        return kExitFailed;
    }
    if (!WriteWholeFile(file, bytes, why)) {
        std::fprintf(err, "Cannot write %s: %s.\n", file.c_str(), why.c_str());
        return kExitFailed;
    }
    // The wording follows whether a file was there: "Replaced ... in FILE" or "Wrote ... to FILE".
    std::fprintf(err, "%s the sheet of '%s' (%s) %s %s.\n", exists ? "Replaced" : "Wrote",
                 Printable(s.name).c_str(), format == SheetFormat::Pdf ? "PDF" : "PNG",
                 exists ? "in" : "to", file.c_str());
    // Printed after a successful write, because the sheet itself cannot show a missing marking.
    if (!s.defaults.known) {
        std::fprintf(err,
                     "The ESC's factory defaults are not known for this setup, so no item is "
                     "marked as differing from them.\n");
    }
    return kExitOk;
}
#endif

// ---- team ----

const char* DriverName(int driver) {
    const auto& names = TeamDriverNames();
    // A negative index or one past the end of the names gives "?" rather than reading out of
    // range.
    return driver >= 0 && driver < static_cast<int>(names.size()) ? names[driver] : "?";
}

// False with the problem printed; `present` tells whether there is a database.
bool ReadTeam(const std::string& assetFolder, std::vector<TeamSetup>& out, std::FILE* err,
              bool* present = nullptr) {
    CDbSQLite db;
    std::string problem;
    // The path is the folder and the database name joined as they stand, with no separator added.
    const std::string path = assetFolder + kTeamDatabaseName;
    // Starts as true and is set false only when there is no database. A missing database counts as
    // success with an empty list.
    if (present != nullptr) *present = true;
    switch (ReadTeamSetups(db, path, -1, out, problem)) {
        case TeamListOutcome::Done:
            return true;
        case TeamListOutcome::NoDatabase:
            out.clear();
            if (present != nullptr) *present = false;
            return true;
        case TeamListOutcome::OpenFailed:
            break;
    }
    // Only OpenFailed gets here. The colon is left out when the reader gave no problem text.
    std::fprintf(err, "The team settings in %s cannot be read%s%s.\n", path.c_str(),
                 problem.empty() ? "" : ": ", problem.c_str());
    return false;
}

std::optional<TeamSetup> FindTeam(const std::string& assetFolder, const std::string& code,
                                  std::FILE* err) {
    std::vector<TeamSetup> all;
    if (!ReadTeam(assetFolder, all, err)) return std::nullopt;
    for (const TeamSetup& t : all) {
        // Matches the code as decimal text, so "42" finds code 42 but "042" or "+42" find nothing.
        if (std::to_string(t.code) == code) return t;
    }
    std::fprintf(err, "There is no team setting with code %s: `komba team list` shows the codes.\n",
                 Printable(code).c_str());
    return std::nullopt;
}

JsonValue TeamSummaryJson(const TeamSetup& t) {
    JsonValue j = JsonValue::Object();
    j.Set("code", JsonValue::Number(t.code));
    // JSON carries the driver's name, not its index; an unknown index shows as "?".
    j.Set("driver", JsonValue::String(DriverName(t.driver)));
    j.Set("class", JsonValue::String(t.teamClass));
    j.Set("date", JsonValue::String(t.date));
    j.Set("escModel", JsonValue::String(t.escModel));
    j.Set("firmware", JsonValue::String(t.firmware));
    return j;
}

int ListTeam(const std::string& assetFolder, bool json, std::FILE* out, std::FILE* err) {
    std::vector<TeamSetup> all;
    bool present = true;
    if (!ReadTeam(assetFolder, all, err, &present)) return kExitFailed;
    // JSON mode writes the array even when there is no database, without the notes below.
    if (json) {
        JsonValue a = JsonValue::Array();
        for (const TeamSetup& t : all) a.Add(TeamSummaryJson(t));
        std::fputs(a.Write().c_str(), out);
        return kExitOk;
    }
    // A missing database and an empty one get different advice, and both exit OK.
    if (!present) {
        std::fprintf(err,
                     "There is no team database %s%s (--assets DIR names the asset folder), so "
                     "no team settings.\n",
                     assetFolder.c_str(), kTeamDatabaseName);
        return kExitOk;
    }
    if (all.empty()) {
        std::fprintf(err,
                     "No team settings are stored in %s%s: `komba check-update team` fetches "
                     "them.\n",
                     assetFolder.c_str(), kTeamDatabaseName);
        return kExitOk;
    }
    // The starting widths are the header lengths: "Driver" 6, "Class" 5, "Date" 4, "ESC model" 9.
    size_t driverWidth = 6, classWidth = 5, dateWidth = 4, modelWidth = 9;
    for (const TeamSetup& t : all) {
        driverWidth = std::max(driverWidth, std::strlen(DriverName(t.driver)));
        classWidth = std::max(classWidth, t.teamClass.size());
        dateWidth = std::max(dateWidth, t.date.size());
        modelWidth = std::max(modelWidth, t.escModel.size());
    }
    PrintLine(out, " Code  " + Column("Driver", driverWidth) + "  " + Column("Class", classWidth) +
                       "  " + Column("Date", dateWidth) + "  " + Column("ESC model", modelWidth) +
                       "  Firmware");
    for (const TeamSetup& t : all) {
        char code[32];
        // "%5d  " is seven characters, matching the " Code  " header cell.
        std::snprintf(code, sizeof code, "%5d  ", t.code);
        PrintLine(out, code + Column(DriverName(t.driver), driverWidth) + "  " +
                           Column(t.teamClass, classWidth) + "  " + Column(t.date, dateWidth) +
                           "  " + Column(t.escModel, modelWidth) + "  " + Printable(t.firmware));
    }
    return kExitOk;
}

// The team item column that holds parameter n, 0 for none.
int TeamItemOf(int n) {
    // Scans the team item columns 1 to 15; the first column mapped to n wins.
    for (int item = 1; item <= 15; ++item) {
        if (ParameterOfTeamItem(item) == n) return item;
    }
    return 0;
}

// Team apply takes the panel's first ten items, as Read Setting does.
constexpr int kTeamApplyItems = 10;

int ShowTeam(const TeamSetup& t, bool json, std::FILE* out) {
    JsonValue items = JsonValue::Array();
    std::string table = " No  Parameter                  Option  Value\n";
    // Rows follow parameter numbers, not item columns. A parameter without a team column or
    // without a catalogue entry gets no row.
    for (int n = 1; n <= kParameterCount; ++n) {
        const int item = TeamItemOf(n);
        const ParameterInfo* p = FindParameter(n);
        if (item == 0 || p == nullptr) continue;
        // The items array is read at the item number itself, columns 1 to 15.
        const int option = t.items[static_cast<size_t>(item)];
        JsonValue o = JsonValue::Object();
        o.Set("number", JsonValue::Number(n));
        o.Set("key", JsonValue::String(p->key));
        o.Set("label", JsonValue::String(p->label));
        o.Set("option", JsonValue::Number(option));
        o.Set("text", JsonValue::String(OptionText(n, option)));
        items.Add(std::move(o));
        // %-26s and %-7d line up under "Parameter" and "Option" in the header. A line longer than
        // 159 characters is cut by snprintf.
        char line[160];
        std::snprintf(line, sizeof line, " %2d  %-26s %-7d %s%s", n, p->label, option,
                      OptionText(n, option).c_str(),
                      n > kTeamApplyItems ? "   (not taken by team apply)" : "");
        std::string l = line;
        while (!l.empty() && l.back() == ' ') l.pop_back();
        table += l + "\n";
    }
    // The table is built in both modes; JSON mode adds the motor and the per-parameter entries to
    // the summary.
    if (json) {
        JsonValue j = TeamSummaryJson(t);
        j.Set("motor", JsonValue::Number(t.motor));
        j.Set("parameters", std::move(items));
        std::fputs(j.Write().c_str(), out);
        return kExitOk;
    }
    std::fprintf(out,
                 "Team setting: %d\n"
                 "Driver:       %s\n"
                 "Class:        %s\n"
                 "Date:         %s\n"
                 "ESC model:    %s\n"
                 "Firmware:     %s\n\n",
                 t.code, DriverName(t.driver), Printable(t.teamClass).c_str(),
                 Printable(t.date).c_str(), Printable(t.escModel).c_str(),
                 Printable(t.firmware).c_str());
    std::fputs(table.c_str(), out);
    return kExitOk;
}

// ---- on the ESC ----

// What an apply took, then the send and its result.
int SendApplied(EscLink& link, const ApplyReport& report, std::FILE* out, std::FILE* err) {
    // An empty label list prints nothing, so each note below appears only when items were left
    // out.
    const std::string skipped = ParameterLabels(report.skipped);
    const std::string unknown = ParameterLabels(report.unknown);
    std::fprintf(err, "Taking the values of %zu item%s%s.\n", report.applied.size(),
                 report.applied.size() == 1 ? "" : "s",
                 report.rotationApplied ? " and the motor rotation" : "");
    if (!skipped.empty()) {
        std::fprintf(err,
                     "Left as they are (this ESC has another number of options for them): "
                     "%s.\n",
                     skipped.c_str());
    }
    if (!unknown.empty()) {
        std::fprintf(err,
                     "Left as the ESC has them (the setup holds no value komba knows for "
                     "them): %s.\n",
                     unknown.c_str());
    }
    // Sends link.settings, which the apply has already changed in place. On failure the flow's own
    // report sets the exit status and no table is printed.
    FlowResult sent = SendSettings(link);
    if (sent.outcome != FlowOutcome::Done) return ReportFlowFailure(sent, err);
    // Printed from link.settings after the send, so the table shows what was sent.
    std::fputs(ParametersTable(link.settings).c_str(), out);
    return kExitOk;
}

int SaveFromEsc(const CliOptions& o, EscLink& link, std::FILE* err) {
    SetupStore store(UserDataFolder(o.dataFolder));
    if (!OpenStore(store, err)) return kExitFailed;
    // Built from the held values and marked Saved whatever SetupFromSettings chose, with the
    // user's name and note.
    Setup setup = SetupFromSettings(link.settings, SetupValues::Held);
    setup.name = o.operands[0];
    setup.note = o.note;
    setup.kind = SetupKind::Saved;
    // With --force an existing setup of that name is replaced; without it the name being taken is
    // reported.
    switch (store.Save(setup, o.force)) {
        case SaveOutcome::Saved:
            std::fprintf(err, "Saved the ESC's settings as '%s' (setup %lld) in %s.\n",
                         Printable(setup.name).c_str(), static_cast<long long>(setup.id),
                         store.Path().c_str());
            return kExitOk;
        case SaveOutcome::NameTaken:
            std::fprintf(err, "A setup named '%s' exists already; --force replaces it.\n",
                         Printable(setup.name).c_str());
            return kExitFailed;
        case SaveOutcome::Failed:
            break;
    }
    // Failed prints the store's problem text.
    std::fprintf(err, "%s\nNothing was saved.\n", store.ProblemText().c_str());
    return kExitFailed;
}

}  // namespace

// ---- the keeper ----

CliSnapshotKeeper::CliSnapshotKeeper(const std::string& dataFolder, std::FILE* err)
    : keeper_(UserDataFolder(dataFolder)), err_(err) {}

bool CliSnapshotKeeper::KeepBeforeWrite(const EscSettings& held, WriteReason reason,
                                        std::string& problem) {
    // On failure the keeper's problem gets the --data way out, unless the store is in use or the
    // text names --data already.
    if (!keeper_.KeepBeforeWrite(held, reason, problem)) {
        problem = WithWayOut(problem, keeper_.Store().Problem());
        return false;
    }
    // A message is printed only when the keeper kept a setup.
    if (const std::optional<Setup>& kept = keeper_.LastKept()) {
        std::fprintf(err_, "Kept the settings on the ESC as '%s' (setup %lld).\n",
                     Printable(kept->name).c_str(), static_cast<long long>(kept->id));
        // Flushed so the user sees where the settings were kept before the write to the ESC
        // starts.
        std::fflush(err_);
    }
    return true;
}

bool LibraryCommandNeedsEsc(const CliOptions& o) {
    // For team only apply needs the ESC; for setups it is save, apply, and a diff of one setup
    // against the ESC. A diff of two stored setups needs none.
    if (o.command == "team") return o.action == "apply";
    if (o.command != "setups") return false;
    return o.action == "save" || o.action == "apply" ||
           (o.action == "diff" && o.operands.size() == 1);
}

int ComparisonTrouble(const CliOptions& o, int status) {
    const bool diff = o.command == "setups" && o.action == "diff";
    // Only for setups diff does a kExitFailed become kExitUsage, so trouble is not read as the
    // diff's "different" status.
    return diff && status == kExitFailed ? kExitUsage : status;
}

int RunLibraryCommand(const CliOptions& o, const std::string& assetFolder, std::FILE* out,
                      std::FILE* err) {
    if (o.command == "team") {
        // Any team action other than list is show, with the first operand as the code.
        if (o.action == "list") return ListTeam(assetFolder, o.json, out, err);
        std::optional<TeamSetup> team = FindTeam(assetFolder, o.operands[0], err);
        return team ? ShowTeam(*team, o.json, out) : kExitFailed;
    }
#ifndef KOMBA_SHEET
    // Said before the store is looked at: no setup could change the answer.
    if (o.action == "sheet") {
        std::fprintf(err,
                     "This build of komba cannot write setup sheets: it was built without a PDF "
                     "writer. Nothing was written to %s.\n",
                     o.operands[1].c_str());
        return kExitFailed;
    }
#endif
    // Feed actions are handled elsewhere, before the store is opened.
    if (IsFeedAction(o)) return RunFeedCommand(o, out, err);
    SetupStore store(UserDataFolder(o.dataFolder));
    // diff keeps exit status 1 for "different"; its trouble is 2.
    const int trouble = o.action == "diff" ? kExitUsage : kExitFailed;
    if (!OpenStore(store, err)) return trouble;
    // list and import need no existing setup. Every later action first finds the one named by the
    // first operand.
    if (o.action == "list") return ListSetups(store, o.json, out, err);
    if (o.action == "import") return ImportSetup(store, o, err);
    std::optional<Setup> first = FindSetup(store, o.operands[0], err);
    if (!first) return trouble;
    if (o.action == "show") return ShowSetup(*first, o.json, out);
    if (o.action == "export") return ExportSetup(*first, o.operands[1], o.force, store.Path(), err);
#ifdef KOMBA_SHEET
    if (o.action == "sheet") return WriteSheet(*first, o.operands[1], store.Path(), err);
#endif
    if (o.action == "diff") {
        std::optional<Setup> second = FindSetup(store, o.operands[1], err);
        if (!second) return trouble;
        return PrintDifferences(*first, *second, out);
    }
    if (o.action == "rename") return RenameSetup(store, *first, o.operands[1], err);
    // delete
    if (!store.Delete(o.operands[0])) {
        std::fprintf(err, "%s\n", store.ProblemText().c_str());
        return kExitFailed;
    }
    std::fprintf(err, "Deleted '%s' (setup %lld).\n", Printable(first->name).c_str(),
                 static_cast<long long>(first->id));
    return kExitOk;
}

int CheckStoreBeforeWrite(const CliOptions& o, std::FILE* err) {
    SetupStore store(UserDataFolder(o.dataFolder));
    // -1 means the store opens and the command may go on. Otherwise the store's problem is printed
    // above this line.
    if (OpenStore(store, err)) return -1;
    std::fprintf(err, "Nothing was written to the ESC: its settings could not be kept first.\n");
    return kExitFailed;
}

int PrepareLibraryCommandOnEsc(const CliOptions& o, const std::string& assetFolder,
                               std::FILE* err) {
    // The team code must exist and the store must open, so that the ESC's settings can be kept
    // before the team values are written.
    if (o.command == "team") {
        if (!FindTeam(assetFolder, o.operands[0], err)) return kExitFailed;
        return CheckStoreBeforeWrite(o, err);
    }
    const int trouble = o.action == "diff" ? kExitUsage : kExitFailed;
    std::string why;
    // A bad name on save is a usage error, 2, found before the store is opened.
    if (o.action == "save" && !CheckSetupName(o.operands[0], why)) {
        std::fprintf(err, "%s.\n", why.c_str());
        return kExitUsage;
    }
    SetupStore store(UserDataFolder(o.dataFolder));
    if (!OpenStore(store, err)) return trouble;
    if (o.action == "save") {
        std::optional<Setup> existing = store.Find(o.operands[0]);
        // Refused only for a Saved setup of exactly that name. A match by id or a kept or fetched
        // setup does not block the save.
        if (existing && existing->kind == SetupKind::Saved && existing->name == o.operands[0] &&
            !o.force) {
            std::fprintf(err, "A setup named '%s' exists already; --force replaces it.\n",
                         Printable(o.operands[0]).c_str());
            return kExitFailed;
        }
        return -1;
    }
    // apply and diff need the setup to exist; -1 then lets the command go on.
    return FindSetup(store, o.operands[0], err) ? -1 : trouble;
}

int RunLibraryCommandOnEsc(const CliOptions& o, EscLink& link, const std::string& assetFolder,
                           std::FILE* out, std::FILE* err) {
    if (o.command == "team") {
        // The team setting is read again from the database rather than kept from the check.
        std::optional<TeamSetup> team = FindTeam(assetFolder, o.operands[0], err);
        if (!team) return kExitFailed;
        // Changes link.settings in place; the report tells what was taken, skipped or unknown.
        ApplyReport report = ApplyTeamSetup(*team, link.settings);
        std::fprintf(err, "Team setting %d: %s, %s, %s.\n", team->code, DriverName(team->driver),
                     Printable(team->teamClass).c_str(), Printable(team->date).c_str());
        // Sending the ESC its own values back and calling that a success would
        // hide that the team setting gave it nothing.
        if (report.applied.empty() && !report.rotationApplied) {
            std::fprintf(err,
                         "None of its values fits this ESC (%s); nothing was sent.\n",
                         ParameterLabels(report.skipped).c_str());
            return kExitFailed;
        }
        return SendApplied(link, report, out, err);
    }
    // save reads the link's settings, so it needs no setup looked up.
    if (o.action == "save") return SaveFromEsc(o, link, err);
    const int trouble = o.action == "diff" ? kExitUsage : kExitFailed;
    SetupStore store(UserDataFolder(o.dataFolder));
    if (!OpenStore(store, err)) return trouble;
    std::optional<Setup> setup = FindSetup(store, o.operands[0], err);
    if (!setup) return trouble;
    // The stored setup forms the left column and the ESC's held values the right.
    if (o.action == "diff") return PrintDifferences(*setup, SetupOfEsc(link.settings), out);
    // apply
    ApplyReport report = ApplySetup(*setup, link.settings);
    std::fprintf(err, "Setup '%s' (%lld):\n", Printable(ListedName(*setup)).c_str(),
                 static_cast<long long>(setup->id));
    return SendApplied(link, report, out, err);
}

}  // namespace komba

namespace komba {

void TellWhereThePreFlashSettingsAre(const CliSnapshotKeeper& keeper, std::FILE* err) {
    // Does nothing when no settings were kept before the flash.
    const std::optional<Setup>& before = keeper.LastFlashSnapshot();
    if (!before) return;
    std::fprintf(err,
                 "Nothing was restored. The settings from before the flash are kept as '%s' "
                 "(setup %lld): once a flash succeeds, komba setups apply %lld puts them back.\n",
                 Printable(before->name).c_str(), static_cast<long long>(before->id),
                 static_cast<long long>(before->id));
}

int RestoreAfterFlashCommand(EscLink& link, const CliSnapshotKeeper& keeper, std::FILE* out,
                             std::FILE* err) {
    // No snapshot means nothing was kept before the flash; that ends as a failure with the
    // defaults left in place.
    const std::optional<Setup>& before = keeper.LastFlashSnapshot();
    if (!before) {
        // A blank ESC waiting in its loader had no settings to keep.
        std::fprintf(err,
                     "The flash succeeded, but there are no settings to restore: the ESC held "
                     "none before it (it was waiting for a firmware). It has the new firmware's "
                     "defaults.\n");
        return kExitFailed;
    }
    ApplyReport report;
    // Fills the report as it applies the snapshot to the flashed ESC.
    const FlowResult result = RestoreAfterFlash(link, *before, report);
    const std::string left = ParameterLabels(report.skipped);
    const std::string unknown = ParameterLabels(report.unknown);
    if (result.outcome != FlowOutcome::Done) {
        // The snapshot's id is given so the user can apply it later by hand.
        const int status = ReportFlowFailure(result, err);
        std::fprintf(err,
                     "The settings from before the flash were not all restored; they are kept "
                     "as '%s' (setup %lld): komba setups apply %lld\n",
                     Printable(before->name).c_str(), static_cast<long long>(before->id),
                     static_cast<long long>(before->id));
        // A failure report that gives kExitOk still ends as kExitFailed, because the settings were
        // not all restored.
        return status == kExitOk ? kExitFailed : status;
    }
    // Counts follow the same wording as an apply, with the motor rotation named when it was
    // restored.
    std::fprintf(err, "Restored %zu item%s%s from '%s'.\n", report.applied.size(),
                 report.applied.size() == 1 ? "" : "s",
                 report.rotationApplied ? " and the motor rotation" : "",
                 Printable(before->name).c_str());
    if (!left.empty()) {
        std::fprintf(err,
                     "Left at the new firmware's defaults (its number of options differs): "
                     "%s.\n",
                     left.c_str());
    }
    if (!unknown.empty()) {
        std::fprintf(err,
                     "Left at the new firmware's defaults (the ESC held values komba does not "
                     "know for them before the flash): %s.\n",
                     unknown.c_str());
    }
    // The table shows link.settings as they are after the restore.
    std::fputs(ParametersTable(link.settings).c_str(), out);
    return kExitOk;
}

}  // namespace komba
