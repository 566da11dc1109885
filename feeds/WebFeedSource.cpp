/*
 * Downloads one feed index with CWebGrab and sorts how it ended into a DownloadOutcome; a body is
 * returned only with Done.
 */
#include "feeds/WebFeedSource.h"

#include "feeds/FeedIndex.h"
#include "link/StopRequest.h"
#include "update/webgrab.h"

namespace komba {

namespace {
constexpr char kFeedAgent[] = "komba setups feed";
}  // namespace

WebFeedSource::WebFeedSource(long seconds, std::function<void(const std::string&)> trace)
    : seconds_(seconds < 1 ? 1 : seconds), trace_(std::move(trace)) {}

FeedDownload WebFeedSource::Download(const std::string& url) {
    FeedDownload result;
    CWebGrab grab(trace_);
    grab.SetTimeouts(seconds_, seconds_);
    grab.SetTotalTimeout(3 * seconds_);
    // The same bound the index reader applies, so a body too large to use is not downloaded whole.
    grab.SetMaxBody(kMaxFeedBytes);
    grab.SetCancel(StopRequested);
    const bool fetched = grab.GetFile(url, result.body, kFeedAgent, nullptr);
    result.httpStatus = grab.HttpStatus();
    // Tested before the result of GetFile, so a download that a stop cut short reports Stopped
    // rather than Failed.
    if (StopRequested()) {
        result.outcome = DownloadOutcome::Stopped;
        result.body.clear();
        return result;
    }
    if (!fetched) {
        result.outcome = DownloadOutcome::Failed;
        result.failure = grab.StatusText();
        // Part of an index is no index.
        result.body.clear();
        return result;
    }
    if (result.httpStatus != 200) {
        result.outcome = DownloadOutcome::Refused;
        result.body.clear();
        return result;
    }
    result.outcome = DownloadOutcome::Done;
    return result;
}

}  // namespace komba
