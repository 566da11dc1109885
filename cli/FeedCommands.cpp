/*
 * Runs the feed actions of `setups` against one SetupStore opened from the user's data folder.
 * RunFeedCommand opens the store and dispatches on the action to Publish, Follow, Unfollow,
 * ListFeedsCommand or Fetch; each prints its own message to err and returns an exit status from
 * Commands.h. Text that came from a feed or from the user passes through Printable before it is
 * printed. Fetch is the only one that uses the network: a CliHost answers questions and traces, a
 * WebFeedSource downloads, and a FeedFetcher stores each feed's setups once a confirmation
 * callback agrees.
 */
#include "cli/FeedCommands.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cli/CliHost.h"
#include "cli/Commands.h"
#include "feeds/FeedFetcher.h"
#include "feeds/FeedIndex.h"
#include "feeds/FeedPublisher.h"
#include "feeds/FeedStatusLog.h"
#include "feeds/FeedUrl.h"
#include "feeds/WebFeedSource.h"
#include "link/StopRequest.h"
#include "setups/SetupStore.h"

namespace komba {

namespace {

// Names and messages may carry what a feed sent; a control character must not
// reach the terminal as one.
std::string Printable(const std::string& text) {
    // The replacement is byte for byte, so the length stays the same and column widths computed on
    // the raw text still line up; bytes at or above 0x80 pass through untouched.
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    }
    return out;
}

// On failure the store's own problem text is the whole message, and the caller returns kExitFailed
// without running any action.
bool OpenStore(SetupStore& store, std::FILE* err) {
    if (store.Open()) return true;
    std::fprintf(err, "%s\n", store.ProblemText().c_str());
    return false;
}

int Publish(const CliOptions& o, SetupStore& store, std::FILE* err) {
    // The publish row of the option table requires 2 to 501 operands: the folder first, then the
    // setups to publish.
    const std::string& folder = o.operands[0];
    std::vector<Setup> setups;
    // Every name is looked up before anything is written, so one unknown name stops the whole
    // publish with nothing changed.
    for (size_t i = 1; i < o.operands.size(); ++i) {
        std::optional<Setup> found = store.Find(o.operands[i]);
        if (!found) {
            std::fprintf(err,
                         "There is no setup '%s' in %s: `komba setups list` shows the names and "
                         "ids. Nothing was published.\n",
                         Printable(o.operands[i]).c_str(), store.Path().c_str());
            return kExitFailed;
        }
        setups.push_back(*found);
    }
    const PublishResult result = PublishFeed(folder, o.title, setups);
    switch (result.outcome) {
        case PublishOutcome::Published:
            std::fprintf(err, "Published %zu setup%s to %s; serve the folder %s and follow it "
                              "with `komba setups follow URL`.\n",
                         setups.size(), setups.size() == 1 ? "" : "s", result.indexPath.c_str(),
                         folder.c_str());
            return kExitOk;
        case PublishOutcome::SetupRefused:
            std::fprintf(err,
                         "Cannot publish %s (a follower would refuse it); nothing was written. "
                         "A setup is renamed by `komba setups export` and `komba setups import "
                         "FILE --name NAME`.\n",
                         Printable(result.why).c_str());
            return kExitFailed;
        case PublishOutcome::CannotWrite:
            break;
    }
    // Reached for CannotWrite, and for any outcome the switch does not name.
    std::fprintf(err, "Cannot publish: %s. The feed there is as it was.\n", result.why.c_str());
    return kExitFailed;
}

int Follow(const CliOptions& o, SetupStore& store, std::FILE* err) {
    std::string url, why;
    // FeedIndexUrl turns what the user typed (a folder or the index) into the index URL or says
    // why it cannot; a bad URL is a usage error (2), not a failed command.
    if (!FeedIndexUrl(o.operands[0], url, why)) {
        std::fprintf(err, "%s: %s.\n", Printable(o.operands[0]).c_str(), why.c_str());
        return kExitUsage;
    }
    FollowedFeed feed;
    feed.url = url;
    // Without --name the feed goes by its host: short, and what the user typed.
    feed.name = o.setupName.empty() ? FeedHost(url) : o.setupName;
    // The name is checked whether it came from --name or from the host, so a host that makes a bad
    // name is refused too.
    if (!CheckFeedName(feed.name, why)) {
        std::fprintf(err, "A feed's name: %s; --name NAME gives another.\n", why.c_str());
        return kExitUsage;
    }
    // Only NameTaken gets a hint; UrlTaken and Failed print just the store's text.
    switch (store.Follow(feed)) {
        case FollowOutcome::Followed:
            std::fprintf(err,
                         "Following \"%s\" (%s). `komba setups fetch` fetches its setups.\n",
                         Printable(feed.name).c_str(), feed.url.c_str());
            return kExitOk;
        case FollowOutcome::NameTaken:
            std::fprintf(err, "%s --name NAME follows it under another name.\n",
                         store.ProblemText().c_str());
            return kExitFailed;
        case FollowOutcome::UrlTaken:
        case FollowOutcome::Failed:
            break;
    }
    std::fprintf(err, "%s\n", store.ProblemText().c_str());
    return kExitFailed;
}

int Unfollow(const CliOptions& o, SetupStore& store, std::FILE* err) {
    FollowedFeed removed;
    size_t setups = 0;
    // url starts as the operand and becomes the index URL when the operand parses as one. The
    // operand is tried first as given (a name or the stored URL), and the index URL only when that
    // fails and differs from it, so a folder URL and its index URL both find the feed.
    std::string url = o.operands[0], why;
    // The URL as given to follow (a folder) finds the feed as well.
    if (!FeedIndexUrl(o.operands[0], url, why)) url = o.operands[0];
    if (!store.Unfollow(o.operands[0], removed, setups) &&
        (url == o.operands[0] || !store.Unfollow(url, removed, setups))) {
        std::fprintf(err, "%s\n", store.ProblemText().c_str());
        return kExitFailed;
    }
    // The feed is already unfollowed here; Save's result is not checked, so a failure to rewrite
    // the fetch log leaves the exit status at 0.
    FeedStatusLog log(UserDataFolder(o.dataFolder));
    log.Load();
    log.Forget(removed.url);
    log.Save(why);  // only the record of its fetches
    std::fprintf(err, "No longer following \"%s\"; its %zu fetched setup%s were removed.\n",
                 Printable(removed.name).c_str(), setups, setups == 1 ? "" : "s");
    return kExitOk;
}

int ListFeedsCommand(const CliOptions& o, SetupStore& store, std::FILE* out, std::FILE* err) {
    // The store's problem is checked after ListFeeds, which reads through it; a problem then fails
    // the command whatever ListFeeds returned.
    const std::vector<FeedOverview> feeds = ListFeeds(store, UserDataFolder(o.dataFolder));
    if (store.Problem() != StoreProblem::None) {
        std::fprintf(err, "%s\n", store.ProblemText().c_str());
        return kExitFailed;
    }
    if (feeds.empty()) {
        std::fprintf(err, "No feeds are followed: `komba setups follow URL` follows one.\n");
        return kExitOk;
    }
    // The Name column is at least 4 wide, the header's own width, and grows to the longest name; a
    // 12-byte name widens it to 12.
    size_t nameWidth = 4;
    for (const FeedOverview& f : feeds) nameWidth = std::max(nameWidth, f.feed.name.size());
    std::fprintf(out, "%-*s  Setups  Last fetch           Outcome     URL\n",
                 static_cast<int>(nameWidth), "Name");
    for (const FeedOverview& f : feeds) {
        // The time and outcome appear only after a fetch; a feed never fetched shows "never" and
        // "-".
        std::fprintf(out, "%-*s  %6zu  %-19s  %-10s  %s\n", static_cast<int>(nameWidth),
                     Printable(f.feed.name).c_str(), f.setups,
                     f.last.fetched ? f.last.when.c_str() : "never",
                     f.last.fetched ? FetchOutcomeWord(f.last.outcome) : "-", f.feed.url.c_str());
    }
    // The reason of a failure is what the user needs next; it stays until the
    // next fetch.
    for (const FeedOverview& f : feeds) {
        if (f.last.fetched && FetchFailed(f.last.outcome)) {
            std::fprintf(out, "%s\n", Printable(f.last.message).c_str());
        }
    }
    return kExitOk;
}

// Joins with ", " and no separator before the first: names a and b give "a, b".
std::string NameList(const std::vector<std::string>& names) {
    std::string text;
    for (const std::string& n : names) text += (text.empty() ? "" : ", ") + Printable(n);
    return text;
}

int Fetch(const CliOptions& o, SetupStore& store, std::FILE* err) {
    // With no feeds a store problem is the likelier reason and fails; a list that is really empty
    // is not an error.
    if (store.Feeds().empty()) {
        if (store.Problem() != StoreProblem::None) {
            std::fprintf(err, "%s\n", store.ProblemText().c_str());
            return kExitFailed;
        }
        std::fprintf(err, "No feeds are followed: `komba setups follow URL` follows one.\n");
        return kExitOk;
    }
    // host is declared before the source and the confirmation, so the lambdas that capture it by
    // reference never outlive it.
    CliHost host(o.yes, o.trace, stdin, err);
    // The timeout is rounded up, so 0.5 s becomes 1 rather than 0.
    WebFeedSource source(static_cast<long>(std::ceil(o.timeoutSeconds)),
                         [&host](const std::string& line) { host.Trace(line); });
    FeedFetcher fetcher(store, source, UserDataFolder(o.dataFolder));
    // Builds one line per feed, such as "new: A, B; removed: C", joining only the non-empty groups
    // with "; ".
    const FeedConfirm confirm = [&host](const FollowedFeed& feed, const FeedChanges& changes) {
        std::string what;
        if (!changes.added.empty()) what += "new: " + NameList(changes.added);
        if (!changes.changed.empty()) {
            what += (what.empty() ? "" : "; ") + std::string("changed: ") +
                    NameList(changes.changed);
        }
        if (!changes.removed.empty()) {
            what += (what.empty() ? "" : "; ") + std::string("removed: ") +
                    NameList(changes.removed);
        }
        return host.AskYesNoAbout("Store them?", "Feed \"" + Printable(feed.name) + "\": " + what,
                                  "");
    };
    int status = kExitOk;
    // Each feed's message is printed as it comes; a failed feed sets the status to 1, but the
    // other feeds still run.
    for (const FeedFetchResult& r : fetcher.FetchAll(confirm)) {
        std::fprintf(err, "%s\n", Printable(r.message).c_str());
        // A stop ends the loop at once. A stop by a signal exits with 128 plus its number (signal
        // 2 gives 130), as shells report an end by signal; otherwise the status is 1.
        if (r.outcome == FetchOutcome::Stopped) {
            return StopSignal() > 0 ? 128 + StopSignal() : kExitFailed;
        }
        if (FetchFailed(r.outcome)) status = kExitFailed;
    }
    return status;
}

}  // namespace

// Only these five actions of `setups`; the other setups actions are not handled here.
bool IsFeedAction(const CliOptions& o) {
    return o.command == "setups" &&
           (o.action == "publish" || o.action == "follow" || o.action == "unfollow" ||
            o.action == "feeds" || o.action == "fetch");
}

int RunFeedCommand(const CliOptions& o, std::FILE* out, std::FILE* err) {
    // The store is opened once and shared by every action; if it cannot be opened, no action runs.
    SetupStore store(UserDataFolder(o.dataFolder));
    if (!OpenStore(store, err)) return kExitFailed;
    if (o.action == "publish") return Publish(o, store, err);
    if (o.action == "follow") return Follow(o, store, err);
    if (o.action == "unfollow") return Unfollow(o, store, err);
    if (o.action == "feeds") return ListFeedsCommand(o, store, out, err);
    // Every other action reaching here is run as fetch, so callers must check IsFeedAction first.
    return Fetch(o, store, err);
}

}  // namespace komba
