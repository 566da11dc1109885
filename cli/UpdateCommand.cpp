/*
 * Runs the team-settings or firmware update check through UpdateCheck, then turns its outcome into
 * a message on `err` and an exit status. The description URL is --url when given, else the one
 * built from the update host. Entries the server sent but the check refused are reported first,
 * whatever the outcome. Outcomes whose message the check has already shown fall through to a plain
 * failure status.
 */
#include "cli/UpdateCommand.h"

#include "cli/CliHost.h"
#include "cli/Commands.h"
#include "link/StopRequest.h"
#include "teamsettings/CDbSQLite.h"
#include "update/UpdateCheck.h"

namespace komba {

int RunUpdateCommand(const CliOptions& o, const std::string& assetFolder, std::FILE* err) {
    CliHost host(o.yes, o.trace, stdin, err);
    CDbSQLite db;
    // An empty --url means the description on the update host is used.
    const std::string url =
        o.url.empty() ? UpdateDescriptionUrl(UpdateServerHost(o.updateHost)) : o.url;
    UpdateCheck check(host, db, assetFolder, url);
    // Any target other than "team" runs the firmware check.
    const bool team = o.target == "team";
    const UpdateOutcome outcome =
        team ? check.CheckTeamSettingUpdate() : check.CheckFirmwareUpdate();
    // Refused entries were only traced; the user should know they were there.
    if (check.RefusedEntries() > 0) {
        // `values` says some entries were refused for their values, and `codes` says some were
        // refused for another reason. For example, 5 refused with 2 of them for values sets both,
        // so the combined reason is printed.
        const bool values = check.RefusedForValues() > 0;
        const bool codes = check.RefusedEntries() > check.RefusedForValues();
        // A firmware check has a single reason, whatever the counts.
        const char* why = !team            ? "not a firmware file name"
                          : values && codes ? "code out of range, or values an ESC cannot hold"
                          : values          ? "values an ESC cannot hold"
                                            : "code out of range";
        // The count and the noun match the target, for example "3 team setting(s)" or "2 file(s)".
        std::fprintf(err, "komba: %d %s from the server refused (%s); --trace names them.\n",
                     check.RefusedEntries(), team ? "team setting(s)" : "file(s)", why);
    }
    // NothingNew and Updated both end with success.
    switch (outcome) {
        case UpdateOutcome::NothingNew:
            return kExitOk;
        case UpdateOutcome::Updated:
            return kExitOk;
        case UpdateOutcome::Declined:
            std::fprintf(err,
                         "komba: nothing was %s (the question was answered No); --yes "
                         "answers Yes.\n",
                         team ? "stored" : "written");
            return kExitFailed;
        case UpdateOutcome::NotStored:
            // The folder is joined directly to "db.sqlite", so `assetFolder` is expected to end in
            // its separator.
            std::fprintf(err, "komba: there is no database %sdb.sqlite; nothing was stored.\n",
                         assetFolder.c_str());
            return kExitFailed;
        case UpdateOutcome::StoreFailed:
            if (!team) {
                std::fprintf(err, "komba: %d firmware file(s) could not be written to %s.\n",
                             check.FailedFiles(), assetFolder.c_str());
                return kExitFailed;
            }
            // Reports the stored share of the new records. For example, 3 stored and 2 failed
            // prints "only 3 of 5", followed by the store's reason when it gave one.
            std::fprintf(
                err, "komba: only %d of %d new team setting(s) were stored in %sdb.sqlite%s%s.\n",
                check.StoredRecords(), check.StoredRecords() + check.FailedRecords(),
                assetFolder.c_str(), check.StoreFailure().empty() ? "" : ": ",
                check.StoreFailure().c_str());
            return kExitFailed;
        case UpdateOutcome::FetchFailed:
            // Zero bytes tells a fetch that never answered apart from a download cut off partway.
            if (check.FetchedBytes() == 0) {
                std::fprintf(err, "komba: nothing came from %s%s%s.\n", url.c_str(),
                             check.FetchStatus().empty() ? "" : ": ", check.FetchStatus().c_str());
            } else {
                // Part of the description is no description: nothing was changed.
                std::fprintf(err,
                             "komba: the fetch of %s failed after %zu bytes%s%s; nothing was "
                             "%s.\n",
                             url.c_str(), check.FetchedBytes(),
                             check.FetchStatus().empty() ? "" : ": ", check.FetchStatus().c_str(),
                             team ? "stored" : "written");
            }
            return kExitFailed;
        case UpdateOutcome::Stopped:
            // For a team check the message always says that nothing was stored. A firmware check
            // names how many files were already written.
            if (team || check.WrittenFiles() == 0) {
                std::fprintf(err, "komba: stopped; nothing was %s.\n", team ? "stored" : "written");
            } else {
                std::fprintf(err,
                             "komba: stopped; %d firmware file(s) were written to %s, the "
                             "rest were not.\n",
                             check.WrittenFiles(), assetFolder.c_str());
            }
            // The shell's convention for a program ended by a signal.
            return StopSignal() > 0 ? 128 + StopSignal() : kExitFailed;
        // These outcomes and any outcome not listed reach the final failure return.
        case UpdateOutcome::ServerRefused:
        case UpdateOutcome::NotADescription:
        case UpdateOutcome::DatabaseFailed:
            break;  // the check showed its message
    }
    return kExitFailed;
}

}  // namespace komba
