#pragma once
// When each followed feed was last fetched and how that ended. It lives in a
// file of its own beside the setups store, so a fetch that stores nothing
// leaves the store's file exactly as it was.
#include <map>
#include <string>

#include "feeds/FetchOutcome.h"

namespace komba {

extern const char* const kFeedStatusLogName;

struct FeedStatus {
    bool fetched = false;  // false: never fetched (or the record is lost)
    std::string when;      // local time, "YYYY-MM-DD HH:MM:SS"
    FetchOutcome outcome = FetchOutcome::Failed;
    std::string message;
};

class FeedStatusLog {
public:
    explicit FeedStatusLog(std::string dataFolder);

    // A missing or unreadable record reads as no fetches yet: it holds no
    // setups, only what the next fetch writes again.
    void Load();
    // The last fetch of the feed at `url`.
    FeedStatus Last(const std::string& url) const;
    void Record(const std::string& url, const FeedStatus& status);
    void Forget(const std::string& url);
    // Written whole under a temporary name, then renamed. False with the reason.
    bool Save(std::string& why) const;
    std::string Path() const;

private:
    std::string folder_;
    std::map<std::string, FeedStatus> byUrl_;
};

}  // namespace komba
