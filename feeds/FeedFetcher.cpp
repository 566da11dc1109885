/*
 * Fetches followed feeds into the setup store. Run downloads a feed's index, reads it whole,
 * compares it by name with what the store holds, asks the confirm callback, and then replaces the
 * feed's setups. Fetch wraps Run and records each outcome with the local time in the status log of
 * the data folder. FetchAll goes through the store's feeds, and ListFeeds joins each feed with its
 * last logged fetch and its setup count.
 */
#include "feeds/FeedFetcher.h"

#include <ctime>

#include "feeds/FeedIndex.h"
#include "feeds/FeedUrl.h"

namespace komba {

namespace {

// Local time as text. When localtime fails, the result is the empty string.
std::string NowText() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[32] = "";
    if (local != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

// Every value a feed carries for a setup; its id and the store's own columns
// do not count.
bool SameContent(const Setup& a, const Setup& b) {
    // The name is not compared, because setups are matched by name before this is called.
    return a.note == b.note && a.when == b.when && a.esc.model == b.esc.model &&
           a.esc.firmwareName == b.esc.firmwareName && a.options == b.options &&
           a.optionCount == b.optionCount && a.custom == b.custom && a.rotation == b.rotation &&
           a.rotationOptionCount == b.rotationOptionCount;
}

// For example, Plural(1, "setup", "setups") gives "1 setup", and a count of 3 gives "3 setups".
std::string Plural(size_t count, const char* one, const char* many) {
    return std::to_string(count) + " " + (count == 1 ? one : many);
}

// Zero stored setups reads "the store is unchanged" rather than "the 0 setups ... are kept".
std::string Kept(size_t count) {
    return count == 0 ? "the store is unchanged"
                      : "the " + Plural(count, "setup", "setups") + " fetched before are kept";
}

}  // namespace

// Matches setups by name with nested scans. For example, stored {A, B} and fetched {B', C}, with
// B' differing in content, gives added C, changed B and removed A.
FeedChanges CompareFeedSetups(const std::vector<Setup>& stored, const std::vector<Setup>& fetched) {
    FeedChanges changes;
    for (const Setup& now : fetched) {
        const Setup* before = nullptr;
        for (const Setup& s : stored) {
            // When the stored list repeats a name, the last match is the one compared.
            if (s.name == now.name) before = &s;
        }
        if (before == nullptr) {
            changes.added.push_back(now.name);
        } else if (!SameContent(*before, now)) {
            changes.changed.push_back(now.name);
        }
    }
    for (const Setup& s : stored) {
        bool kept = false;
        for (const Setup& now : fetched) kept = kept || now.name == s.name;
        if (!kept) changes.removed.push_back(s.name);
    }
    return changes;
}

FeedFetcher::FeedFetcher(SetupStore& store, FeedSource& source, std::string dataFolder)
    : store_(store), source_(source), dataFolder_(std::move(dataFolder)) {}

// Run finishes first, so the log records the final outcome and message.
FeedFetchResult FeedFetcher::Fetch(const FollowedFeed& feed, const FeedConfirm& confirm) {
    FeedFetchResult result = Run(feed, confirm);
    FeedStatusLog log(dataFolder_);
    // Loading first means the record is added to what the log already holds instead of replacing
    // it.
    log.Load();
    log.Record(feed.url, {true, NowText(), result.outcome, result.message});
    std::string why;
    // Only the record of the time is lost when it cannot be written; the
    // outcome itself stands and is reported.
    if (!log.Save(why)) result.message += " (" + why + ")";
    return result;
}

std::vector<FeedFetchResult> FeedFetcher::FetchAll(const FeedConfirm& confirm) {
    std::vector<FeedFetchResult> results;
    for (const FollowedFeed& feed : store_.Feeds()) {
        results.push_back(Fetch(feed, confirm));
        // Only a stop ends the loop. Any other failure moves on to the next feed.
        if (results.back().outcome == FetchOutcome::Stopped) break;
    }
    return results;
}

// `result.setups` starts as the stored count, so every early end reports what the store still
// holds for the feed.
FeedFetchResult FeedFetcher::Run(const FollowedFeed& feed, const FeedConfirm& confirm) {
    FeedFetchResult result;
    result.feed = feed;
    const std::vector<Setup> stored = store_.FeedSetups(feed.id);
    result.setups = stored.size();
    const std::string named = "Feed \"" + feed.name + "\"";
    // Each early return goes through this lambda, which sets the outcome and the message and
    // returns a copy of the result.
    auto end = [&](FetchOutcome outcome, std::string message) {
        result.outcome = outcome;
        result.message = std::move(message);
        return result;
    };
    // A store with a problem is reported before anything is downloaded.
    if (store_.Problem() != StoreProblem::None) {
        return end(FetchOutcome::StoreFailed, named + ": " + store_.ProblemText());
    }
    const FeedDownload download = source_.Download(feed.url);
    const std::string host = FeedHost(feed.url);
    switch (download.outcome) {
        case DownloadOutcome::Stopped:
            return end(FetchOutcome::Stopped, named + ": stopped; " + Kept(stored.size()) + ".");
        case DownloadOutcome::Failed:
            return end(FetchOutcome::Failed,
                       named + ": no index came from " + host +
                           (download.failure.empty() ? "" : " (" + download.failure + ")") +
                           "; " + Kept(stored.size()) + ".");
        // An HTTP refusal is a Failed outcome, with the status code and the URL in the message.
        case DownloadOutcome::Refused:
            return end(FetchOutcome::Failed, named + ": " + host + " answered HTTP " +
                                                 std::to_string(download.httpStatus) + " for " +
                                                 feed.url + "; " + Kept(stored.size()) + ".");
        case DownloadOutcome::Done:
            break;
    }
    FeedReading reading = ReadFeedIndex(download.body);
    // Any fault in the index refuses all of it, and the stored setups are kept.
    if (reading.problem != FeedProblem::None) {
        return end(FetchOutcome::Refused, named + " (" + feed.url + ") was refused: " +
                                              reading.why + "; " + Kept(stored.size()) + ".");
    }
    result.changes = CompareFeedSetups(stored, reading.setups);
    if (!result.changes.Any()) {
        return end(FetchOutcome::Unchanged,
                   named + ": up to date (" + Plural(stored.size(), "setup", "setups") + ").");
    }
    // An empty confirm function stores the changes without asking.
    if (confirm && !confirm(feed, result.changes)) {
        return end(FetchOutcome::Declined,
                   named + ": the changes were not stored (the question was answered No); " +
                       Kept(stored.size()) + ".");
    }
    if (!store_.ReplaceFeedSetups(feed, reading.setups)) {
        return end(FetchOutcome::StoreFailed, named + ": " + store_.ProblemText() + " " +
                                                  Kept(stored.size()) + ".");
    }
    // The count changes only after the replacement succeeded.
    result.setups = reading.setups.size();
    return end(FetchOutcome::Updated,
               named + ": " + std::to_string(result.changes.added.size()) + " new, " +
                   std::to_string(result.changes.changed.size()) + " changed, " +
                   std::to_string(result.changes.removed.size()) + " removed (" +
                   Plural(result.setups, "setup", "setups") + " now).");
}

// Loads the status log once and reads each feed's last fetch from it by URL.
std::vector<FeedOverview> ListFeeds(SetupStore& store, const std::string& dataFolder) {
    FeedStatusLog log(dataFolder);
    log.Load();
    std::vector<FeedOverview> list;
    for (const FollowedFeed& feed : store.Feeds()) {
        list.push_back({feed, log.Last(feed.url), store.FeedSetups(feed.id).size()});
    }
    return list;
}

}  // namespace komba
