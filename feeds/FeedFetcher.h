#pragma once
// Fetching followed feeds into the setups store: download, check the whole
// index, ask, then replace the feed's setups in one transaction. Whatever goes
// wrong before that transaction commits, the store keeps what it had. The
// window and `komba setups fetch` both run this.
#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "feeds/FeedSource.h"
#include "feeds/FeedStatusLog.h"
#include "feeds/FetchOutcome.h"
#include "setups/SetupStore.h"

namespace komba {

// What a fetch would change in a feed's setups, by name.
struct FeedChanges {
    std::vector<std::string> added;
    std::vector<std::string> changed;
    std::vector<std::string> removed;
    bool Any() const { return !added.empty() || !changed.empty() || !removed.empty(); }
};

// The differences between the setups a feed had and those it has now.
FeedChanges CompareFeedSetups(const std::vector<Setup>& stored, const std::vector<Setup>& fetched);

struct FeedFetchResult {
    FollowedFeed feed;
    FetchOutcome outcome = FetchOutcome::Failed;
    // For the user: names the feed and, for a failure, the host or the reason.
    std::string message;
    FeedChanges changes;
    size_t setups = 0;  // how many the store holds from the feed afterwards
};

// Asked before a feed's changes are stored; false keeps what the store has.
using FeedConfirm = std::function<bool(const FollowedFeed& feed, const FeedChanges& changes)>;

// A followed feed with its last fetch, for the feeds list.
struct FeedOverview {
    FollowedFeed feed;
    FeedStatus last;
    size_t setups = 0;
};

class FeedFetcher {
public:
    // `dataFolder` holds the store and the record of fetches.
    FeedFetcher(SetupStore& store, FeedSource& source, std::string dataFolder);

    // One feed; the outcome is recorded with the time.
    FeedFetchResult Fetch(const FollowedFeed& feed, const FeedConfirm& confirm);
    // Every followed feed, in name order; a failure of one does not keep the
    // others from being fetched. Empty when none is followed or the store
    // cannot be read (the store's Problem() says which).
    std::vector<FeedFetchResult> FetchAll(const FeedConfirm& confirm);

private:
    FeedFetchResult Run(const FollowedFeed& feed, const FeedConfirm& confirm);

    SetupStore& store_;
    FeedSource& source_;
    std::string dataFolder_;
};

// The followed feeds with their last fetch and their number of setups.
std::vector<FeedOverview> ListFeeds(SetupStore& store, const std::string& dataFolder);

}  // namespace komba
