#pragma once
// Feeds fetched over HTTP through the downloader the update check uses, with
// its limits: the body's size, the connection, a stalled transfer and the
// whole fetch.
#include <functional>
#include <string>

#include "feeds/FeedSource.h"

namespace komba {

class WebFeedSource : public FeedSource {
public:
    // `seconds` bounds connecting and a silent server; the whole download of
    // one index gets three times as long, so a server that drips just fast
    // enough cannot hold the fetch.
    explicit WebFeedSource(long seconds = 10, std::function<void(const std::string&)> trace = {});
    FeedDownload Download(const std::string& url) override;

private:
    long seconds_;
    std::function<void(const std::string&)> trace_;
};

}  // namespace komba
