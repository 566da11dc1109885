#pragma once
// The two update checks: fetch the update description, collect the team
// settings newer than the stored ones or the firmware files the asset folder
// lacks, ask the user, then store or write them.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "teamsettings/TeamData.h"

namespace komba {

class CDbSQLite;
class CMarkup;
class Host;

// Used when neither the command line nor KOMBA_UPDATE_HOST names a server:
// nothing leaves the machine until one is configured.
extern const char* const kDefaultUpdateHost;
// The agent name the server sees.
extern const char* const kUpdateAgent;

// The given host, else KOMBA_UPDATE_HOST, else the default.
std::string UpdateServerHost(const std::string& commandLineHost);
// "http://" + host + the description's fixed path.
std::string UpdateDescriptionUrl(const std::string& host);

enum class UpdateMode { TeamSettings, FirmwareFiles };

enum class UpdateOutcome {
    FetchFailed,     // the fetch failed or nothing arrived; "HERE" was shown
    ServerRefused,   // the server answered with a status other than 200; shown
    NotADescription, // the body is not a well-formed description; shown
    DatabaseFailed,  // the database would not open; its message was shown
    NothingNew,      // "No need to update"
    Declined,        // the question was answered No
    NotStored,       // Yes, but there is no database file to store into
    Updated,         // "Update Success"
    StoreFailed,     // Yes, but records or files due were not stored or written;
                     // "Update Failed: ..." was shown
    Stopped,         // a stop request ended the check; nothing shown, see WrittenFiles
};

class UpdateCheck {
public:
    // `db` is the window's database object; `assetFolder` ends in a separator.
    UpdateCheck(Host& host, CDbSQLite& db, std::string assetFolder, std::string url);

    // The window's click sound; may stay empty.
    void SetClickSound(std::function<void()> playClick) { playClick_ = std::move(playClick); }
    // Fetch limits, for tests that must not wait long: connecting, a stalled
    // transfer, and the whole fetch.
    void SetFetchTimeouts(long connectSeconds, long stallSeconds, long totalSeconds = 120);
    // Runs the description's download, the one step that waits on the network:
    // `download` must have returned when the runner returns. Unset, it runs here;
    // a window runs it on a thread of its own and keeps answering meanwhile. The
    // questions and every write stay with the caller's thread.
    void SetFetchRunner(std::function<void(const std::function<void()>& download)> run) {
        runFetch_ = std::move(run);
    }

    UpdateOutcome CheckTeamSettingUpdate();
    UpdateOutcome CheckFirmwareUpdate();

    UpdateMode Mode() const { return mode_; }
    int TotalSize() const { return totalSize_; }
    const std::vector<TeamData>& PendingTeamSettings() const { return pendingTeamSettings_; }
    const std::vector<TeamData>& PendingFirmwareFiles() const { return pendingFirmwareFiles_; }
    // The downloader's last status text: why a fetch failed.
    const std::string& FetchStatus() const { return fetchStatus_; }
    // The HTTP status of the last fetch, 0 without a response.
    long HttpStatus() const { return httpStatus_; }
    // Bytes of the description that arrived in the last fetch, also a failed one.
    size_t FetchedBytes() const { return fetchedBytes_; }
    // Team settings of the last store: in the file, and due but not stored, with
    // SQLite's reason for the first failure.
    int StoredRecords() const { return storedRecords_; }
    int FailedRecords() const { return failedRecords_; }
    const std::string& StoreFailure() const { return storeFailure_; }
    // Entries of the last check refused for their file name, code or values
    // (traced); of those, the team settings refused for their values.
    int RefusedEntries() const { return refusedEntries_; }
    int RefusedForValues() const { return refusedForValues_; }
    // Firmware files of the last check that could not be written, and those
    // that were.
    int FailedFiles() const { return failedFiles_; }
    int WrittenFiles() const { return writtenFiles_; }

private:
    UpdateOutcome CollectUpdates(int highestCode);
    void CollectTeamSettings(CMarkup& xml, int highestCode);
    bool ValuesFit(const TeamData& record);
    const char* Caption() const;
    void CollectFirmwareFiles(CMarkup& xml);
    UpdateOutcome ConfirmTeamSettings();
    UpdateOutcome ConfirmFirmwareFiles();
    bool IsNewFirmwareFile(const std::string& fileName) const;
    bool AcceptFirmwareFile(const std::string& fileName);
    void Refuse(const std::string& what, const std::string& text);
    void RemoveStaleTemporaries() const;
    void Trace(const std::string& line) const;

    Host& host_;
    CDbSQLite& db_;
    std::string assetFolder_;
    std::string url_;
    std::function<void()> playClick_;
    std::function<void(const std::function<void()>&)> runFetch_;
    long connectTimeout_ = 15;
    long stallTimeout_ = 30;
    long totalTimeout_ = 120;

    UpdateMode mode_ = UpdateMode::TeamSettings;
    int totalSize_ = 0;
    std::vector<TeamData> pendingTeamSettings_;
    std::vector<TeamData> pendingFirmwareFiles_;
    std::string fetchStatus_;
    size_t fetchedBytes_ = 0;
    long httpStatus_ = 0;
    int failedFiles_ = 0;
    int writtenFiles_ = 0;
    int storedRecords_ = 0;
    int failedRecords_ = 0;
    std::string storeFailure_;
    int refusedEntries_ = 0;
    int refusedForValues_ = 0;
};

// The host (and port) part of an http or https URL, for the messages.
std::string UrlHostPart(const std::string& url);

}  // namespace komba
