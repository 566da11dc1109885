#pragma once
// Where a feed's index comes from: the web for komba, a table in tests of the
// fetch's decisions.
#include <string>

namespace komba {

enum class DownloadOutcome {
    Done,      // the whole body arrived with HTTP status 200
    Refused,   // the server answered with another status
    Failed,    // no connection, a stall, the time limit, a cut-off or oversized body
    Stopped,   // a stop request ended it
};

struct FeedDownload {
    DownloadOutcome outcome = DownloadOutcome::Failed;
    std::string body;
    long httpStatus = 0;
    std::string failure;  // the HTTP layer's own words for what went wrong
};

class FeedSource {
public:
    virtual ~FeedSource() = default;
    virtual FeedDownload Download(const std::string& url) = 0;
};

}  // namespace komba
