#pragma once
// The index file of a setups feed: what `setups publish` writes into a folder
// that any static web host serves, and what a fetch reads back. It is the
// whole feed, so a host never runs anything and a publish replaces it in one
// rename.
#include <cstddef>
#include <string>
#include <vector>

#include "setups/Setup.h"

namespace komba {

// The file a feed folder holds, and the one a folder URL stands for.
extern const char* const kFeedIndexName;
// The format this komba writes and the newest it reads.
constexpr int kFeedFormatVersion = 1;
// An index above this size is refused before it is parsed.
constexpr size_t kMaxFeedBytes = 1u << 20;
constexpr size_t kMaxFeedSetups = 500;

enum class FeedProblem {
    None,
    NotJson,        // not JSON at all, or cut short
    NotAFeed,       // JSON, but not a feed index, or a member of the wrong kind
    NewerFormat,    // a format version above kFeedFormatVersion
    TooLarge,       // above kMaxFeedBytes, or too many setups
    BadName,        // a setup's name that could be mistaken or misused
    DuplicateName,  // two setups of one name
    BadDigest,      // an entry whose SHA-256 does not match it
    BadValues,      // a value no ESC can hold
};

struct FeedReading {
    FeedProblem problem = FeedProblem::None;
    std::string why;  // for the user, naming the entry where there is one
    std::string title;
    std::string published;
    int version = 0;
    // Fetched setups: kind Fetched, `when` the date the feed gives; no id yet.
    std::vector<Setup> setups;
};

// Reads an index; the whole feed is refused at its first fault, so a feed is
// taken whole or not at all.
FeedReading ReadFeedIndex(const std::string& text);

// The index text of `setups` (in their order) under `title`; `published` is
// the time it is written. The setups must pass the checks below.
std::string WriteFeedIndex(const std::string& title, const std::string& published,
                           const std::vector<Setup>& setups);

// A setup's or feed's name as a feed may carry it: one line of visible text,
// no slash, backslash or double quote (a slash separates FEED/NAME, and none
// of them belongs in a name that is printed, quoted and typed), not all
// digits (ids are), without spaces at either end.
bool CheckFeedName(const std::string& name, std::string& why);

// Every value the setup would give an ESC is one an ESC can hold: option
// counts within what the item has on any ESC, options within the count, a
// custom value the custom editor offers where the custom option is chosen, a
// clockwise or counter-clockwise rotation.
bool CheckSetupValues(const Setup& setup, std::string& why);

}  // namespace komba
