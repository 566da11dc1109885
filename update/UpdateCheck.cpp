#include "update/UpdateCheck.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "firmware/FirmwareImage.h"
#include "settings/ParameterCatalogue.h"
#include "link/Host.h"
#include "link/StopRequest.h"
#include "teamsettings/CDbSQLite.h"
#include "teamsettings/TeamSettingStore.h"
#include "update/AssetFiles.h"
#include "update/HostTeamNotices.h"
#include "update/Markup.h"
#include "update/webgrab.h"

namespace komba {

const char* const kDefaultUpdateHost = "localhost";
const char* const kUpdateAgent = "WebGrab demo";

namespace {

const char* const kDescriptionPath = "/solvanta/XX_update.xml";
const char* const kTeamCaption = "check update TeamSetting";
const char* const kFirmwareCaption = "check update Firmware";
constexpr long kHttpOk = 200;

// Motor rotation: 0 CW, 1 CCW.
constexpr int kMostRotation = 1;

// The children of a TeamSetting after its Version, in the order they are read.
struct TeamField {
    const char* element;
    std::string TeamData::*text;
    int TeamData::*number;
};
const TeamField kTeamFields[] = {
    {"Driver", &TeamData::driverName, nullptr},
    {"Class", &TeamData::teamClass, nullptr},
    {"Date", &TeamData::date, nullptr},
    {"EscFirmwareversion", &TeamData::firmwareVersion, nullptr},
    {"EscModel", &TeamData::escModel, nullptr},
    {"MotorRotation", nullptr, &TeamData::motorRotation},
    {"Runningmode", nullptr, &TeamData::runningMode},
    {"ThresholdVCellLiPoCutoff", nullptr, &TeamData::cutoff},
    {"PAC3", nullptr, &TeamData::pac3},
    {"VTC3", nullptr, &TeamData::vtc3},
    {"ABS", nullptr, &TeamData::abs},
    {"PercentDragBrake", nullptr, &TeamData::dragBrake},
    {"ThrottlePercentReverse", nullptr, &TeamData::reverse},
    {"NeturalRange", nullptr, &TeamData::neutralRange},
    {"OverHeatProtection", nullptr, &TeamData::overheat},
    {"SuperchargerSlopeRate", nullptr, &TeamData::slopeRate},
    {"SuperchargerTiming", nullptr, &TeamData::superchargerTiming},
    {"BoostStartRPM", nullptr, &TeamData::boostStartRpm},
    {"SuperchargerDelay", nullptr, &TeamData::superchargerDelay},
    {"BoostTimingAcceleration", nullptr, &TeamData::timingAcceleration},
};

}  // namespace

std::string UpdateServerHost(const std::string& commandLineHost) {
    if (!commandLineHost.empty()) return commandLineHost;
    const char* env = std::getenv("KOMBA_UPDATE_HOST");
    if (env != nullptr && *env != '\0') return env;
    return kDefaultUpdateHost;
}

std::string UrlHostPart(const std::string& url) {
    size_t start = url.find("://");
    start = start == std::string::npos ? 0 : start + 3;
    const size_t end = url.find_first_of("/?#", start);
    return url.substr(start, end == std::string::npos ? std::string::npos : end - start);
}

std::string UpdateDescriptionUrl(const std::string& host) {
    return "http://" + host + kDescriptionPath;
}

UpdateCheck::UpdateCheck(Host& host, CDbSQLite& db, std::string assetFolder, std::string url)
    : host_(host), db_(db), assetFolder_(std::move(assetFolder)), url_(std::move(url)) {}

void UpdateCheck::SetFetchTimeouts(long connectSeconds, long stallSeconds, long totalSeconds) {
    connectTimeout_ = connectSeconds;
    stallTimeout_ = stallSeconds;
    totalTimeout_ = totalSeconds;
}

void UpdateCheck::Trace(const std::string& line) const { host_.Trace(line); }

const char* UpdateCheck::Caption() const {
    return mode_ == UpdateMode::TeamSettings ? kTeamCaption : kFirmwareCaption;
}

void UpdateCheck::Refuse(const std::string& what, const std::string& text) {
    ++refusedEntries_;
    Trace("\n refused " + what + ": " + text + "\n");
}

UpdateOutcome UpdateCheck::CheckTeamSettingUpdate() {
    if (playClick_) playClick_();
    mode_ = UpdateMode::TeamSettings;
    HostTeamNotices notices(host_);
    TeamSettingStore store(db_, &notices, assetFolder_);
    const std::optional<int> highestCode = store.ReadHighestCode();
    if (!highestCode) return UpdateOutcome::DatabaseFailed;
    return CollectUpdates(*highestCode);
}

UpdateOutcome UpdateCheck::CheckFirmwareUpdate() {
    if (playClick_) playClick_();
    mode_ = UpdateMode::FirmwareFiles;
    totalSize_ = 0;
    return CollectUpdates(-1);
}

// A write killed between creating its temporary file and renaming it leaves
// that file behind; whichever check runs next clears it away.
void UpdateCheck::RemoveStaleTemporaries() const {
    for (const std::string& name : RemoveStaleAssetTemporaries(assetFolder_)) {
        Trace("\n removed stale file: " + assetFolder_ + name + "\n");
    }
}

UpdateOutcome UpdateCheck::CollectUpdates(int highestCode) {
    storedRecords_ = 0;
    failedRecords_ = 0;
    storeFailure_.clear();
    refusedEntries_ = 0;
    refusedForValues_ = 0;
    httpStatus_ = 0;
    RemoveStaleTemporaries();
    std::string text;
    bool fetched = false;
    const auto download = [&] {
        CWebGrab grab([this](const std::string& line) { Trace(line); });
        grab.SetTimeouts(connectTimeout_, stallTimeout_);
        grab.SetTotalTimeout(totalTimeout_);
        grab.SetCancel(StopRequested);
        fetched = grab.GetFile(url_, text, kUpdateAgent, nullptr);
        fetchStatus_ = grab.StatusText();
        httpStatus_ = grab.HttpStatus();
    };
    if (runFetch_) {
        runFetch_(download);
    } else {
        download();
    }
    // Nothing has been changed yet; the front end says so.
    if (StopRequested()) return UpdateOutcome::Stopped;
    fetchedBytes_ = text.size();
    // A transfer that broke off or timed out is a failure even with part of the
    // description here: what is missing may hold every new entry, and reading
    // the rest as "nothing new" would report a failure as success.
    if (!fetched) {
        host_.Message("HERE", "");
        return UpdateOutcome::FetchFailed;
    }
    // An error page is no description, whatever it holds: a 404 whose body
    // happens to be XML must not be read as the server's news.
    if (httpStatus_ != kHttpOk) {
        host_.Message("The update server " + UrlHostPart(url_) + " answered HTTP " +
                          std::to_string(httpStatus_) + "; nothing was changed.",
                      Caption());
        return UpdateOutcome::ServerRefused;
    }
    if (text.empty()) {
        host_.Message("HERE", "");
        return UpdateOutcome::FetchFailed;
    }
    // A description cut short or garbled may lack every new entry; reading the
    // rest would call a failure "nothing new".
    CMarkup xml;
    if (!xml.SetDocument(std::string_view(text))) {
        host_.Message("The update description from " + UrlHostPart(url_) +
                          " is not well-formed (" + xml.GetError() + " at byte " +
                          std::to_string(xml.GetErrorOffset()) + "); nothing was changed.",
                      Caption());
        return UpdateOutcome::NotADescription;
    }
    if (mode_ == UpdateMode::TeamSettings) {
        CollectTeamSettings(xml, highestCode);
        return ConfirmTeamSettings();
    }
    CollectFirmwareFiles(xml);
    return ConfirmFirmwareFiles();
}

// One record serves the whole document, so a child an entry lacks keeps the
// value of the entry before it.
void UpdateCheck::CollectTeamSettings(CMarkup& xml, int highestCode) {
    TeamData record;
    while (xml.FindChildElement("TeamSetting")) {
        xml.IntoElement();
        bool accepted = false;
        if (xml.FindChildElement("Version")) {
            const std::string version = xml.GetChildData();
            const std::optional<int> code = DecimalCode(version);
            if (!code) {
                // Stored saturated, it would make every later entry look old.
                Refuse("code", version);
            } else if (*code > highestCode) {
                accepted = true;
                record.code = version;
            }
        }
        if (accepted) {
            for (const TeamField& field : kTeamFields) {
                if (!xml.FindChildElement(field.element)) continue;
                const std::string data = xml.GetChildData();
                if (field.text != nullptr) {
                    record.*field.text = data;
                } else {
                    record.*field.number = DecimalValue(data);
                }
            }
            if (ValuesFit(record)) pendingTeamSettings_.push_back(record);
        }
        xml.OutOfElement();
    }
}

// An item outside what an ESC can hold would be stored as it came and later
// make `team apply` send nothing: such an entry is refused here, whole. 0
// stands for an item the entry does not set.
bool UpdateCheck::ValuesFit(const TeamData& record) {
    std::string wrong;
    for (const TeamField& field : kTeamFields) {
        if (field.number == nullptr) continue;
        const int value = record.*field.number;
        const ParameterInfo* p = FindParameterByKey(field.element);
        const int most = p != nullptr ? MostOptions(p->number) : kMostRotation;
        if (value < 0 || value > most) {
            wrong += (wrong.empty() ? "" : ", ") + std::string(field.element) + " " +
                     std::to_string(value);
        }
    }
    if (wrong.empty()) return true;
    ++refusedForValues_;
    Refuse("values of " + record.code, wrong);
    return false;
}

void UpdateCheck::CollectFirmwareFiles(CMarkup& xml) {
    TeamData record;
    while (xml.FindChildElement("Firmware")) {
        xml.IntoElement();
        bool accepted = false;
        if (xml.FindChildElement("Filesize")) record.fileSize = xml.GetChildData();
        if (xml.FindChildElement("Filename")) {
            record.fileName = xml.GetChildData();
            accepted = AcceptFirmwareFile(record.fileName);
        }
        if (accepted) {
            if (xml.FindChildElement("txt")) record.fileText = xml.GetChildData();
            pendingFirmwareFiles_.push_back(record);
        }
        xml.OutOfElement();
    }
}

bool UpdateCheck::IsNewFirmwareFile(const std::string& fileName) const {
    return !AssetFileFound(assetFolder_, fileName);
}

// The server names the files we write, so only names the firmware chooser
// offers are taken. The database and the files SQLite keeps beside it are
// refused above all: a journal written there is rolled into the team settings
// the next time the database opens.
bool UpdateCheck::AcceptFirmwareFile(const std::string& fileName) {
    if (!IsSafeAssetFileName(fileName) || IsTeamDatabaseFileName(fileName)) {
        Refuse("file name", fileName);
        return false;
    }
    // A pattern counts as present when any file matches it.
    if (!IsNewFirmwareFile(fileName)) return false;
    // A pattern that matches nothing would be created under its literal name.
    if (!IsImageFileName(fileName)) {
        Refuse("file name", fileName);
        return false;
    }
    return true;
}

UpdateOutcome UpdateCheck::ConfirmTeamSettings() {
    if (pendingTeamSettings_.empty()) {
        host_.Message("No need to update", kTeamCaption);
        return UpdateOutcome::NothingNew;
    }
    const std::string question = std::to_string(pendingTeamSettings_.size()) + " new Record(s)";
    if (!host_.AskYesNo(question, kTeamCaption)) {
        pendingTeamSettings_.clear();
        return UpdateOutcome::Declined;
    }
    if (StopRequested()) {
        pendingTeamSettings_.clear();
        return UpdateOutcome::Stopped;
    }
    HostTeamNotices notices(host_);
    TeamSettingStore store(db_, &notices, assetFolder_);
    const StoreOutcome stored = store.StorePendingTeamSettings(pendingTeamSettings_);
    pendingTeamSettings_.clear();
    storedRecords_ = store.StoredCount();
    failedRecords_ = store.FailedCount();
    storeFailure_ = store.FailureText();
    switch (stored) {
        case StoreOutcome::Done:
            if (failedRecords_ > 0) {
                host_.Message("Update Failed: " + std::to_string(storedRecords_) + " of " +
                                  std::to_string(storedRecords_ + failedRecords_) +
                                  " new Record(s) stored",
                              "Check Update TeamSetting");
                return UpdateOutcome::StoreFailed;
            }
            host_.Message("Update Success", "Check Update TeamSetting");
            return UpdateOutcome::Updated;
        case StoreOutcome::OpenFailed:
            return UpdateOutcome::DatabaseFailed;
        case StoreOutcome::NoDatabase:
            break;
    }
    return UpdateOutcome::NotStored;
}

UpdateOutcome UpdateCheck::ConfirmFirmwareFiles() {
    failedFiles_ = 0;
    writtenFiles_ = 0;
    if (pendingFirmwareFiles_.empty()) {
        host_.Message("No need to update", kFirmwareCaption);
        return UpdateOutcome::NothingNew;
    }
    // Sizes come from the server; their sum must not overflow.
    int64_t total = 0;
    for (const TeamData& file : pendingFirmwareFiles_) total += DecimalValue(file.fileSize);
    totalSize_ = static_cast<int>(std::max<int64_t>(INT_MIN, std::min<int64_t>(INT_MAX, total)));
    const std::string question = std::to_string(pendingFirmwareFiles_.size()) +
                                 " new Record(s) Total Sizes " + std::to_string(totalSize_) + "kb";
    if (!host_.AskYesNo(question, kFirmwareCaption)) {
        pendingFirmwareFiles_.clear();
        return UpdateOutcome::Declined;
    }
    for (const TeamData& file : pendingFirmwareFiles_) {
        // Between two files is a safe point: each file is whole or absent.
        if (StopRequested()) {
            pendingFirmwareFiles_.clear();
            return UpdateOutcome::Stopped;
        }
        const std::string path = assetFolder_ + file.fileName;
        if (AssetFileFound(assetFolder_, file.fileName)) {
            Trace("\n file exist: " + path + "\n");
        } else if (WriteAssetFile(assetFolder_, file.fileName, file.fileText)) {
            ++writtenFiles_;
            Trace("\n save file success: " + path + "\n");
        } else {
            ++failedFiles_;
            Trace("\n save file fail: " + path + "\n");
        }
    }
    pendingFirmwareFiles_.clear();
    // One outcome, said once: a failed file makes it a failure.
    if (failedFiles_ > 0) {
        host_.Message("Update Failed: " + std::to_string(writtenFiles_) + " of " +
                          std::to_string(writtenFiles_ + failedFiles_) + " file(s) written",
                      "Check Update Firmware");
        return UpdateOutcome::StoreFailed;
    }
    host_.Message("Update Success", "Check Update Firmware");
    return UpdateOutcome::Updated;
}

}  // namespace komba
