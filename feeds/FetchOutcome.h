#pragma once
// How the fetch of one followed feed ended.
#include <string>

namespace komba {

enum class FetchOutcome {
    Updated,      // changes were stored
    Unchanged,    // the feed holds what the store has
    Declined,     // changes were found, and the question was answered No
    Refused,      // the index arrived but is not one komba takes; nothing was stored
    Failed,       // the server could not be reached or did not deliver the index
    StoreFailed,  // the store would not take the changes; it keeps what it had
    Stopped,      // a stop request ended it
};

// A word for the feeds list and the record of fetches: "updated", "refused", ...
const char* FetchOutcomeWord(FetchOutcome outcome);
// False for a word that names no outcome.
bool FetchOutcomeOfWord(const std::string& word, FetchOutcome& outcome);
// True for the outcomes that are failures: the exit status and the window's
// warning follow it.
bool FetchFailed(FetchOutcome outcome);

}  // namespace komba
