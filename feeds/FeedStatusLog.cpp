/*
 * Keeps the last fetch outcome of each feed URL in a map and mirrors it to a JSON file in the data
 * folder. Load replaces the map with what the file holds, Record and Forget change only the map,
 * and Save writes the whole map back, so a change is kept only if Save follows it.
 */
#include "feeds/FeedStatusLog.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "setups/Json.h"
#include "update/AssetFiles.h"

namespace komba {

const char* const kFeedStatusLogName = "feed-fetches.json";

namespace {
constexpr int kLogVersion = 1;
}  // namespace

FeedStatusLog::FeedStatusLog(std::string dataFolder) : folder_(std::move(dataFolder)) {}

std::string FeedStatusLog::Path() const {
    return (std::filesystem::path(folder_) / kFeedStatusLogName).string();
}

void FeedStatusLog::Load() {
    byUrl_.clear();
    std::error_code error;
    // A missing file, a size that cannot be read, or a file above kMaxJsonText leaves the map
    // empty, read as no fetches yet, without opening it.
    const uintmax_t size = std::filesystem::file_size(Path(), error);
    if (error || size > kMaxJsonText) return;
    std::ifstream in(Path(), std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    JsonValue j;
    std::string why;
    // Text that is not a JSON object, or has no feeds array, also reads as empty.
    if (!ParseJson(text, j, why) || !j.IsObject()) return;
    const JsonValue* feeds = j.Find("feeds");
    if (feeds == nullptr || !feeds->IsArray()) return;
    for (const JsonValue& f : feeds->items()) {
        const JsonValue* url = f.Find("url");
        const JsonValue* when = f.Find("when");
        const JsonValue* outcome = f.Find("outcome");
        const JsonValue* message = f.Find("message");
        FeedStatus status;
        if (url == nullptr || !url->IsString() || when == nullptr || !when->IsString() ||
            outcome == nullptr || !outcome->IsString() ||
            !FetchOutcomeOfWord(outcome->string(), status.outcome)) {
            // A faulty entry is skipped on its own, so it loses only that feed's record.
            continue;
        }
        status.fetched = true;
        status.when = when->string();
        if (message != nullptr && message->IsString()) status.message = message->string();
        // A URL listed twice keeps its later entry.
        byUrl_[url->string()] = status;
    }
}

FeedStatus FeedStatusLog::Last(const std::string& url) const {
    const auto found = byUrl_.find(url);
    // An unknown URL gives a default FeedStatus, whose fetched is false.
    return found == byUrl_.end() ? FeedStatus{} : found->second;
}

void FeedStatusLog::Record(const std::string& url, const FeedStatus& status) {
    byUrl_[url] = status;
    // Whatever the caller passed, a recorded entry counts as fetched.
    byUrl_[url].fetched = true;
}

void FeedStatusLog::Forget(const std::string& url) { byUrl_.erase(url); }

bool FeedStatusLog::Save(std::string& why) const {
    JsonValue j = JsonValue::Object();
    j.Set("version", JsonValue::Number(kLogVersion));
    JsonValue feeds = JsonValue::Array();
    // The map is ordered, so the file lists feeds sorted by URL.
    for (const auto& entry : byUrl_) {
        JsonValue f = JsonValue::Object();
        f.Set("url", JsonValue::String(entry.first));
        f.Set("when", JsonValue::String(entry.second.when));
        f.Set("outcome", JsonValue::String(FetchOutcomeWord(entry.second.outcome)));
        f.Set("message", JsonValue::String(entry.second.message));
        feeds.Add(std::move(f));
    }
    j.Set("feeds", std::move(feeds));
    std::error_code error;
    std::filesystem::create_directories(folder_, error);
    const std::string folder = (std::filesystem::path(folder_) / "").string();
    if (!WriteAssetFile(folder, kFeedStatusLogName, j.Write())) {
        why = "the record of fetches " + Path() + " could not be written";
        return false;
    }
    return true;
}

}  // namespace komba
