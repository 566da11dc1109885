/*
 * Publishes a feed by checking the title and every setup against the limits a follower's fetch
 * enforces, rendering the index text, and only then touching the disk. Every refusal comes before
 * the folder is made or written, so a refused publish leaves an existing feed as it was.
 */
#include "feeds/FeedPublisher.h"

#include <algorithm>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "feeds/FeedIndex.h"
#include "update/AssetFiles.h"

namespace komba {

namespace {

// Local time in the "YYYY-MM-DD HH:MM:SS" form; if the conversion fails, the result is an empty
// string, since the buffer starts empty.
std::string NowText() {
    const std::time_t now = std::time(nullptr);
    const std::tm* local = std::localtime(&now);
    char text[32] = "";
    if (local != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

}  // namespace

PublishResult PublishFeed(const std::string& folder, const std::string& title,
                          const std::vector<Setup>& setups) {
    PublishResult result;
    // Fills in the result and returns a copy, so each refusal is one return statement.
    auto refuse = [&](PublishOutcome outcome, std::string why) {
        result.outcome = outcome;
        result.why = std::move(why);
        return result;
    };
    std::string why;
    // Any byte below 0x20, or 0x7f, counts, which takes in newline and tab; bytes of multibyte
    // UTF-8 are above 0x7f and pass.
    const bool controls = std::any_of(title.begin(), title.end(), [](char c) {
        return static_cast<unsigned char>(c) < 0x20 || c == 0x7f;
    });
    if (controls || title.size() > 200) {
        return refuse(PublishOutcome::SetupRefused,
                      "the title: one line of at most 200 bytes without control characters");
    }
    if (setups.size() > kMaxFeedSetups) {
        return refuse(PublishOutcome::SetupRefused,
                      "a feed holds at most " + std::to_string(kMaxFeedSetups) + " setups");
    }
    for (size_t i = 0; i < setups.size(); ++i) {
        const Setup& s = setups[i];
        // Names the setup by its id, because its name is what failed and may not print sensibly.
        if (!CheckFeedName(s.name, why)) {
            return refuse(PublishOutcome::SetupRefused,
                          "setup " + std::to_string(s.id) + ": " + why);
        }
        if (!CheckSetupValues(s, why)) {
            return refuse(PublishOutcome::SetupRefused, "setup \"" + s.name + "\": " + why);
        }
        // Compares with every earlier setup: at most n(n-1)/2 comparisons, 124,750 at the cap of
        // 500.
        for (size_t j = 0; j < i; ++j) {
            if (setups[j].name == s.name) {
                return refuse(PublishOutcome::SetupRefused,
                              "two setups are named \"" + s.name + "\"; a feed holds one of a name");
            }
        }
    }
    const std::string text = WriteFeedIndex(title, NowText(), setups);
    // Checked on the finished text, because only the whole rendering shows the size; a follower
    // would refuse a larger index before parsing it.
    if (text.size() > kMaxFeedBytes) {
        return refuse(PublishOutcome::SetupRefused,
                      "the index would be larger than a follower takes (" +
                          std::to_string(kMaxFeedBytes) + " bytes)");
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    if (error) {
        return refuse(PublishOutcome::CannotWrite,
                      "the folder " + folder + " cannot be made (" + error.message() + ")");
    }
    const std::string withSeparator = (std::filesystem::path(folder) / "").string();
    // Set before the write so that the CannotWrite message can name the file.
    result.indexPath = withSeparator + kFeedIndexName;
    if (!WriteAssetFile(withSeparator, kFeedIndexName, text)) {
        return refuse(PublishOutcome::CannotWrite, result.indexPath + " could not be written");
    }
    result.outcome = PublishOutcome::Published;
    return result;
}

}  // namespace komba
