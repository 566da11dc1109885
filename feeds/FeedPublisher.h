#pragma once
// `setups publish`: a folder that any static web host serves as a feed.
#include <string>
#include <vector>

#include "setups/Setup.h"

namespace komba {

enum class PublishOutcome { Published, SetupRefused, CannotWrite };

struct PublishResult {
    PublishOutcome outcome = PublishOutcome::CannotWrite;
    std::string why;        // for the user
    std::string indexPath;  // the index written
};

// Writes the index of `setups` into `folder` (made when missing) under a
// temporary name, then renames it over the index there: a host serving the
// folder meanwhile hands out the old feed or the new one, never a mixture.
// Setups left out of the list are no longer in the feed. Nothing is written
// when a setup could not be read back by a follower (its name or values).
PublishResult PublishFeed(const std::string& folder, const std::string& title,
                          const std::vector<Setup>& setups);

}  // namespace komba
