#pragma once
// The user's own library of setups, in a SQLite file of its own in the user's
// data folder (never the shipped team database, which the update check writes).
// The file carries a schema version; a file this program cannot read safely
// (damaged, not a database, a newer version) is reported and left untouched.
#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "setups/Setup.h"

namespace komba {

struct SqlResult;

// The store's file name in the data folder.
extern const char* const kSetupStoreName;
// How many automatic setups are kept per ESC (by lot ids); older ones go.
constexpr size_t kAutomaticSetupsKept = 50;

// The folder of the user's data: `overrideFolder` (--data) when given, else
// KOMBA_DATA, else $XDG_DATA_HOME/komba, else ~/.local/share/komba
// (%APPDATA%\komba on Windows).
std::string UserDataFolder(const std::string& overrideFolder);

enum class StoreProblem {
    None,
    CannotCreate,  // the folder or file cannot be made
    Damaged,       // not a database, truncated, or not our tables
    TooNew,        // written by a newer komba: schema version above ours
    Failed,        // a statement failed (the text says which)
    InUse,         // another komba kept it locked past the wait; not damaged
    CannotWrite,   // its folder is read-only or its disk full; nothing was written
};

enum class SaveOutcome { Saved, NameTaken, Failed };

// A feed the user follows: the name its setups are listed under and the URL
// of its index.
struct FollowedFeed {
    int64_t id = 0;  // the store's row id; 0 before it is stored
    std::string name;
    std::string url;
    std::string since;  // local time it was followed
};

enum class FollowOutcome { Followed, NameTaken, UrlTaken, Failed };

class SetupStore {
public:
    explicit SetupStore(std::string folder);
    ~SetupStore();
    SetupStore(const SetupStore&) = delete;
    SetupStore& operator=(const SetupStore&) = delete;

    // Opens the file, creating it (and its folder) on first use and migrating an
    // older schema forward. False with Problem() set; the file is then untouched.
    // A file of no bytes is taken for a new store (it holds nothing to lose); a
    // journal left by a write cut short is rolled back first, as SQLite does.
    // The other calls open the store themselves when it is not open.
    bool Open();
    StoreProblem Problem() const { return problem_; }
    // What went wrong, in words for the user, naming the file.
    const std::string& ProblemText() const { return problemText_; }
    std::string Path() const;

    // Newest first.
    std::vector<Setup> List();
    // By row id (decimal text) or by name (exact); a name wins over an id that
    // happens to be a number only when no row has that id. Of setups sharing a
    // name, the saved one, else the newest automatic one.
    std::optional<Setup> Find(const std::string& nameOrId);
    // A saved setup; an existing name only with `replace` (the replaced setup's
    // id is kept). Sets setup.id and setup.when; NameTaken says so in ProblemText.
    SaveOutcome Save(Setup& setup, bool replace);
    // An automatic setup, named for its reason and time; keeps the last
    // kAutomaticSetupsKept of the same ESC. False with Problem() set.
    bool KeepAutomatic(Setup& setup, WriteReason reason);
    // False when there was no such setup (ProblemText says so) or it failed.
    // A fetched setup is not deleted: unfollowing its feed removes it.
    bool Delete(const std::string& nameOrId);

    // Followed feeds, by name.
    std::vector<FollowedFeed> Feeds();
    // Sets feed.id and feed.since; NameTaken and UrlTaken say so in ProblemText.
    FollowOutcome Follow(FollowedFeed& feed);
    // The feed by name or URL and all its fetched setups go, in one step.
    // False when there is no such feed (ProblemText says so) or it failed.
    bool Unfollow(const std::string& nameOrUrl, FollowedFeed& removed, size_t& setupsRemoved);
    // The setups fetched from a feed, by name.
    std::vector<Setup> FeedSetups(int64_t feedId);
    // The feed's fetched setups become `setups`, in one transaction, so a
    // failure leaves the ones it had: a setup of a name already fetched keeps
    // its id, names no longer there go. False with Problem() set.
    bool ReplaceFeedSetups(const FollowedFeed& feed, const std::vector<Setup>& setups);

private:
    // Sets the problem of a failed write: `couldNot` ("The setup could not be
    // saved"), where (`in` or `from` the file) and why, in words the user can
    // act on where there are some.
    void Fail(const SqlResult& step, const std::string& couldNot, const char* where);

    struct Impl;
    Impl* impl_;
    std::string folder_;
    StoreProblem problem_ = StoreProblem::None;
    std::string problemText_;
};

}  // namespace komba
