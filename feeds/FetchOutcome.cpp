/*
 * Maps each fetch outcome to the word shown in the feeds list and stored in the record of fetches,
 * and maps the word back.
 */
#include "feeds/FetchOutcome.h"

namespace komba {

namespace {
// Lists every enumerator, so FetchOutcomeOfWord can read back each word FetchOutcomeWord gives; a
// new outcome must be added here too.
constexpr FetchOutcome kAll[] = {FetchOutcome::Updated,     FetchOutcome::Unchanged,
                                 FetchOutcome::Declined,    FetchOutcome::Refused,
                                 FetchOutcome::Failed,      FetchOutcome::StoreFailed,
                                 FetchOutcome::Stopped};
}  // namespace

const char* FetchOutcomeWord(FetchOutcome outcome) {
    switch (outcome) {
        case FetchOutcome::Updated:
            return "updated";
        case FetchOutcome::Unchanged:
            return "up to date";
        case FetchOutcome::Declined:
            return "declined";
        case FetchOutcome::Refused:
            return "refused";
        case FetchOutcome::Failed:
            return "failed";
        case FetchOutcome::StoreFailed:
            return "not stored";
        case FetchOutcome::Stopped:
            return "stopped";
    }
    // Reached only by a value outside the enumerators.
    return "failed";
}

bool FetchOutcomeOfWord(const std::string& word, FetchOutcome& outcome) {
    for (FetchOutcome o : kAll) {
        if (word == FetchOutcomeWord(o)) {
            outcome = o;
            return true;
        }
    }
    return false;
}

bool FetchFailed(FetchOutcome outcome) {
    // Declined, Refused, Failed, StoreFailed and Stopped all count as failures.
    return outcome != FetchOutcome::Updated && outcome != FetchOutcome::Unchanged;
}

}  // namespace komba
