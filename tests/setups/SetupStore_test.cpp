// The setups store on real files: every field kept, names, the automatic
// setups' limit, lookups, a store made or migrated on first use, and files it
// must not touch.
#include "setups/SetupStore.h"

#include <gtest/gtest.h>

#include <functional>

#include "tests/setups/StoreFolder.h"

namespace komba {
namespace {

using test::ReadBytes;
using test::SampleSetup;
using test::Sql;
using test::StoreFolder;
using test::WriteBytes;

// Compares every stored value of a setup except id and when, so that setups saved separately, or
// rebuilt by SampleSetup, can be compared too.
void ExpectSameValues(const komba::Setup& want, const komba::Setup& got) {
    EXPECT_EQ(want.name, got.name);
    EXPECT_EQ(want.note, got.note);
    EXPECT_EQ(want.kind, got.kind);
    EXPECT_EQ(want.esc.model, got.esc.model);
    EXPECT_EQ(want.esc.firmwareName, got.esc.firmwareName);
    EXPECT_EQ(want.esc.productId, got.esc.productId);
    EXPECT_EQ(want.esc.lotId1, got.esc.lotId1);
    EXPECT_EQ(want.esc.lotId2, got.esc.lotId2);
    EXPECT_EQ(want.options, got.options);
    EXPECT_EQ(want.optionCount, got.optionCount);
    EXPECT_EQ(want.custom, got.custom);
    EXPECT_EQ(want.rotation, got.rotation);
    EXPECT_EQ(want.rotationOptionCount, got.rotationOptionCount);
    EXPECT_EQ(want.defaults.known, got.defaults.known);
    EXPECT_EQ(want.defaults.options, got.defaults.options);
    EXPECT_EQ(want.defaults.custom, got.defaults.custom);
    EXPECT_EQ(want.defaults.rotation, got.defaults.rotation);
}

// Accepts exactly 19 characters: '-' at positions 4 and 7, a space at 10, ':' at 13 and 16, and a
// digit everywhere else.
bool IsLocalTime(const std::string& when) {
    // "YYYY-MM-DD HH:MM:SS"
    if (when.size() != 19) return false;
    for (size_t i = 0; i < when.size(); ++i) {
        const char c = when[i];
        const bool digit = c >= '0' && c <= '9';
        // The chained conditional picks the one character expected at position i; any mismatch
        // rejects the string.
        if (i == 4 || i == 7 ? c != '-' : i == 10 ? c != ' ' : i == 13 || i == 16 ? c != ':' : !digit)
            return false;
    }
    return true;
}

TEST(SetupStore, KeepsEveryFieldOfASavedSetup) {
    StoreFolder folder;
    // A nested folder that does not exist yet must be created by Open.
    SetupStore store(folder.path() + "/nested/komba");
    ASSERT_TRUE(store.Open()) << store.ProblemText();
    komba::Setup saved = SampleSetup("club race");
    ASSERT_EQ(SaveOutcome::Saved, store.Save(saved, false)) << store.ProblemText();
    // Save fills in the new row's id and its local creation time in the setup it was handed.
    EXPECT_NE(0, saved.id);
    EXPECT_TRUE(IsLocalTime(saved.when)) << saved.when;

    // Read back by a second store on the same file, as another run would.
    SetupStore again(folder.path() + "/nested/komba");
    std::optional<komba::Setup> byName = again.Find("club race");
    ASSERT_TRUE(byName.has_value()) << again.ProblemText();
    ExpectSameValues(saved, *byName);
    EXPECT_EQ(saved.id, byName->id);
    EXPECT_EQ(saved.when, byName->when);
    // The id as a decimal string finds the same row as the name.
    std::optional<komba::Setup> byId = again.Find(std::to_string(saved.id));
    ASSERT_TRUE(byId.has_value());
    ExpectSameValues(saved, *byId);

    std::vector<komba::Setup> all = again.List();
    ASSERT_EQ(1u, all.size());
    ExpectSameValues(saved, all[0]);
    // The file must carry layout version 3.
    EXPECT_EQ(std::vector<std::string>{"3"}, Sql(again.Path(), "PRAGMA user_version"));
}

TEST(SetupStore, SavedNamesAreUniqueAndReplacedOnlyWhenAsked) {
    StoreFolder folder;
    SetupStore store(folder.path());
    komba::Setup first = SampleSetup("carpet");
    ASSERT_EQ(SaveOutcome::Saved, store.Save(first, false));

    komba::Setup second = SampleSetup("carpet");
    second.options[5] = 3;
    second.note = "second";
    // Without the replace flag a taken name is refused, the text names it, and the first setup
    // stays unchanged.
    EXPECT_EQ(SaveOutcome::NameTaken, store.Save(second, false));
    EXPECT_NE(std::string::npos, store.ProblemText().find("carpet"));
    ASSERT_EQ(1u, store.List().size());
    EXPECT_EQ(first.note, store.Find("carpet")->note);

    // Replacing reuses the first row's id and writes the second setup's values into it.
    ASSERT_EQ(SaveOutcome::Saved, store.Save(second, true));
    EXPECT_EQ(first.id, second.id);  // what referred to it still finds it
    std::vector<komba::Setup> all = store.List();
    ASSERT_EQ(1u, all.size());
    EXPECT_EQ("second", all[0].note);
    EXPECT_EQ(3, all[0].options[5]);

    // Automatic names repeat, and a saved name may equal one.
    komba::Setup snapshot = SampleSetup("");
    komba::Setup snapshot2 = SampleSetup("");
    ASSERT_TRUE(store.KeepAutomatic(snapshot, WriteReason::Send));
    ASSERT_TRUE(store.KeepAutomatic(snapshot2, WriteReason::Send));
    EXPECT_EQ(3u, store.List().size());
    // A saved setup may take exactly the name a snapshot was given.
    komba::Setup named = SampleSetup(snapshot.name);
    EXPECT_EQ(SaveOutcome::Saved, store.Save(named, false));
    // The name finds the saved one before the automatic ones.
    EXPECT_EQ(named.id, store.Find(snapshot.name)->id);
}

TEST(SetupStore, AutomaticSetupsAreNamedForTheirReason) {
    const struct {
        WriteReason reason;
        const char* words;
    } kCases[] = {
        {WriteReason::Send, "before send "},
        {WriteReason::Defaults, "before defaults "},
        {WriteReason::Flash, "before firmware update "},
    };
    // All three reasons share one store, so each name is checked while the other snapshots exist.
    StoreFolder folder;
    SetupStore store(folder.path());
    for (const auto& c : kCases) {
        komba::Setup s = SampleSetup("ignored");
        ASSERT_TRUE(store.KeepAutomatic(s, c.reason)) << store.ProblemText();
        EXPECT_EQ(SetupKind::Automatic, s.kind);
        // The name is the reason's words followed by the snapshot's creation time.
        EXPECT_EQ(std::string(c.words) + s.when, s.name);
        EXPECT_TRUE(IsLocalTime(s.when));
        std::optional<komba::Setup> found = store.Find(std::to_string(s.id));
        ASSERT_TRUE(found.has_value());
        EXPECT_EQ(SetupKind::Automatic, found->kind);
        EXPECT_EQ(s.name, found->name);
    }
}

TEST(SetupStore, KeepsTheNewestFiftyAutomaticSetupsOfEachEsc) {
    StoreFolder folder;
    SetupStore store(folder.path());
    // The saved setup shares the ESC's lot ids with the snapshots below and must survive the
    // pruning.
    komba::Setup mine = SampleSetup("mine", 1, 2);
    ASSERT_EQ(SaveOutcome::Saved, store.Save(mine, false));
    std::vector<int64_t> ids;
    for (int i = 0; i < 55; ++i) {
        komba::Setup s = SampleSetup("", 1, 2);
        // The options vary from snapshot to snapshot, so no two of them are identical.
        s.options[4] = 1 + i % 9;
        ASSERT_TRUE(store.KeepAutomatic(s, WriteReason::Send)) << i << store.ProblemText();
        ids.push_back(s.id);
    }
    // Another ESC: the same product, other lot ids.
    for (int i = 0; i < 3; ++i) {
        // Lot id 2 of 3 marks another ESC, whose three snapshots count against a limit of their
        // own.
        komba::Setup other = SampleSetup("", 1, 3);
        ASSERT_TRUE(store.KeepAutomatic(other, WriteReason::Flash));
    }
    const std::string path = store.Path();
    EXPECT_EQ(std::vector<std::string>{"50"},
              Sql(path, "SELECT count(*) FROM setups WHERE kind='auto' AND lot_id2=2"));
    EXPECT_EQ(std::vector<std::string>{"3"},
              Sql(path, "SELECT count(*) FROM setups WHERE kind='auto' AND lot_id2=3"));
    EXPECT_TRUE(store.Find("mine").has_value());
    // Of the 55 snapshots, the oldest five (indexes 0 to 4) are dropped to keep 50.
    for (size_t i = 0; i < ids.size(); ++i) {
        const bool kept = store.Find(std::to_string(ids[i])).has_value();
        EXPECT_EQ(i >= 5, kept) << "snapshot " << i;
    }
    // The 54 setups are 1 saved, 50 snapshots of the first ESC and 3 of the other.
    EXPECT_EQ(54u, store.List().size());
}

TEST(SetupStore, FindsByIdOrName) {
    StoreFolder folder;
    SetupStore store(folder.path());
    komba::Setup a = SampleSetup("alpha");
    komba::Setup b = SampleSetup("beta");
    ASSERT_EQ(SaveOutcome::Saved, store.Save(a, false));
    ASSERT_EQ(SaveOutcome::Saved, store.Save(b, false));
    // A name of digits: the row with that id comes first, the name when no
    // row has that id.
    komba::Setup digits = SampleSetup(std::to_string(a.id));
    // No row has id 9999 here, so "9999" can only find this setup by its name.
    komba::Setup far = SampleSetup("9999");
    ASSERT_EQ(SaveOutcome::Saved, store.Save(digits, false));
    ASSERT_EQ(SaveOutcome::Saved, store.Save(far, false));
    const struct {
        std::string key;
        int64_t id;  // 0: not found
    } kCases[] = {
        {"alpha", a.id},
        {"beta", b.id},
        {std::to_string(b.id), b.id},
        {std::to_string(a.id), a.id},
        {"9999", far.id},
        {"Alpha", 0},
        {"gamma", 0},
        {"", 0},
        {"-1", 0},
        {"99999999999999999999999", 0},
    };
    // Lookups are case-sensitive ("Alpha" finds nothing); an empty key, a negative number and a
    // number too large for an id find nothing either.
    for (const auto& c : kCases) {
        std::optional<komba::Setup> found = store.Find(c.key);
        if (c.id == 0) {
            EXPECT_FALSE(found.has_value()) << c.key;
        } else {
            ASSERT_TRUE(found.has_value()) << c.key;
            EXPECT_EQ(c.id, found->id) << c.key;
        }
    }

    // A failed delete names the key it could not find.
    EXPECT_FALSE(store.Delete("gamma"));
    EXPECT_NE(std::string::npos, store.ProblemText().find("gamma"));
    EXPECT_TRUE(store.Delete("beta"));
    // The id of alpha finds alpha before the setup named with those digits, so alpha is the one
    // deleted.
    EXPECT_TRUE(store.Delete(std::to_string(a.id)));
    EXPECT_FALSE(store.Find("beta").has_value());
    EXPECT_FALSE(store.Find("alpha").has_value());
    // The two left are the setups named with alpha's id and "9999".
    EXPECT_EQ(2u, store.List().size());
}

TEST(SetupStore, MigratesAnEmptyVersionZeroDatabase) {
    StoreFolder folder;
    const std::string path = folder.File(kSetupStoreName);
    // A database with a header and no tables, version 0.
    ASSERT_TRUE(Sql(path, "CREATE TABLE t(x); DROP TABLE t; VACUUM;").empty());
    ASSERT_EQ(std::vector<std::string>{"0"}, Sql(path, "PRAGMA user_version"));
    SetupStore store(folder.path());
    ASSERT_TRUE(store.Open()) << store.ProblemText();
    // Open migrates that empty database to layout version 3, after which saving and finding work.
    EXPECT_EQ(std::vector<std::string>{"3"}, Sql(path, "PRAGMA user_version"));
    komba::Setup s = SampleSetup("after migration");
    EXPECT_EQ(SaveOutcome::Saved, store.Save(s, false));
    EXPECT_TRUE(store.Find("after migration").has_value());
}

TEST(SetupStore, AZeroLengthFileIsANewStore) {
    // A file of no bytes holds nothing that could be lost; SQLite itself
    // takes it for an empty database.
    StoreFolder folder;
    const std::string path = folder.File(kSetupStoreName);
    // Writes a file of zero bytes, which Open must accept as a new store.
    WriteBytes(path, "");
    SetupStore store(folder.path());
    ASSERT_TRUE(store.Open()) << store.ProblemText();
    komba::Setup s = SampleSetup("first");
    EXPECT_EQ(SaveOutcome::Saved, store.Save(s, false));
    EXPECT_EQ(std::vector<std::string>{"1"}, Sql(path, "SELECT count(*) FROM setups"));
}

TEST(SetupStore, AWriteCutShortIsUndoneOnTheNextOpen) {
    // The file and its journal as a crash in the middle of a write leaves them:
    // copied while another connection's transaction is open and has spilled
    // pages into the file.
    StoreFolder live;
    StoreFolder crashed;
    {
        SetupStore store(live.path());
        // Thirty setups with 800-byte notes fill enough pages that the update below cannot fit in
        // one page of cache.
        for (int i = 0; i < 30; ++i) {
            komba::Setup s = SampleSetup("setup " + std::to_string(i));
            s.note = std::string(800, 'n');
            ASSERT_EQ(SaveOutcome::Saved, store.Save(s, false));
        }
    }
    sqlite3* db = nullptr;
    ASSERT_EQ(SQLITE_OK, sqlite3_open(live.File(kSetupStoreName).c_str(), &db));
    // With a cache of one page, SQLite writes changed pages into the file before the transaction
    // commits, so the file and its journal hold a write cut short.
    ASSERT_EQ(SQLITE_OK, sqlite3_exec(db,
                                      "PRAGMA cache_size = 1; BEGIN; UPDATE setups SET note = "
                                      "hex(randomblob(500)); DELETE FROM setups WHERE id > 5;",
                                      nullptr, nullptr, nullptr));
    // Copying the file and its journal mid-transaction gives the crashed folder what a crash would
    // leave on disk.
    for (const std::string& name :
         {std::string(kSetupStoreName), std::string(kSetupStoreName) + "-journal"}) {
        WriteBytes(crashed.File(name), ReadBytes(live.File(name)));
    }
    // The live connection rolls back only after the copy, so the crashed folder keeps the
    // half-written state.
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    // A non-empty journal confirms that the copy really holds a write to be undone.
    ASSERT_FALSE(ReadBytes(crashed.File(std::string(kSetupStoreName) + "-journal")).empty());

    SetupStore store(crashed.path());
    ASSERT_TRUE(store.Open()) << store.ProblemText();
    const std::vector<komba::Setup> all = store.List();
    // Opening rolls the journal back, so all 30 setups and their original notes return.
    ASSERT_EQ(30u, all.size());
    for (const komba::Setup& s : all) EXPECT_EQ(std::string(800, 'n'), s.note) << s.name;
    // After recovery the journal is gone and only the store file remains in the folder.
    EXPECT_EQ(std::vector<std::string>{kSetupStoreName}, crashed.Entries());
}

// A real store with a few setups, as bytes.
std::string RealStoreBytes() {
    StoreFolder folder;
    SetupStore store(folder.path());
    for (int i = 0; i < 8; ++i) {
        komba::Setup s = SampleSetup("setup " + std::to_string(i));
        // Each note uses its own letter, so the file spans several pages with distinct contents.
        s.note = std::string(600, static_cast<char>('a' + i));  // a few pages' worth
        store.Save(s, false);
    }
    return ReadBytes(store.Path());
}

TEST(SetupStore, LeavesAFileItCannotUseAsItWas) {
    const std::string real = RealStoreBytes();
    // The real store must be longer than four 4096-byte pages, so the cuts and the damaged page
    // below fall inside it.
    ASSERT_GT(real.size(), 4u * 4096u);

    // One page of pseudo-random bytes, built from the top byte of each step of a fixed integer
    // sequence, so the noise is the same on every run.
    std::string noise(4096, '\0');
    uint32_t x = 12345;
    for (char& c : noise) {
        x = x * 1103515245u + 12345u;
        c = static_cast<char>(x >> 24);
    }
    std::string corruptPage = real;
    // The second page's b-tree header: a page type SQLite never writes.
    for (size_t i = 4096; i < 4096 + 8; ++i) corruptPage[i] = static_cast<char>(0x7f);

    const struct {
        const char* name;
        std::function<void(const std::string& path)> make;
        StoreProblem problem;
        const char* words;
    } kCases[] = {
        {"cut to whole pages", [&](const std::string& p) { WriteBytes(p, real.substr(0, 8192)); },
         StoreProblem::Damaged, "is damaged (cut short"},
        {"cut mid page", [&](const std::string& p) { WriteBytes(p, real.substr(0, 5000)); },
         StoreProblem::Damaged, "is damaged (cut short"},
        {"header only", [&](const std::string& p) { WriteBytes(p, real.substr(0, 60)); },
         StoreProblem::Damaged, "is damaged (cut short"},
        {"a damaged page", [&](const std::string& p) { WriteBytes(p, corruptPage); },
         StoreProblem::Damaged, "is damaged ("},
        {"random bytes", [&](const std::string& p) { WriteBytes(p, noise); },
         StoreProblem::Damaged, "is not a database"},
        {"a text file", [](const std::string& p) { WriteBytes(p, "name,brake\nfast,5\n"); },
         StoreProblem::Damaged, "is not a database"},
        {"a newer version",
         [&](const std::string& p) {
             // A real store marked with a higher user_version than the one this build writes.
             WriteBytes(p, real);
             Sql(p, "PRAGMA user_version = 99");
         },
         StoreProblem::TooNew, "written by a newer komba"},
        {"someone else's database",
         [](const std::string& p) { Sql(p, "CREATE TABLE tracks(name TEXT); INSERT INTO tracks VALUES('x')"); },
         StoreProblem::Damaged, "not one of komba's setups"},
        {"a version without our table",
         [](const std::string& p) { Sql(p, "CREATE TABLE other(x); PRAGMA user_version = 1"); },
         StoreProblem::Damaged, "not one of komba's setups"},
    };
    // Each case gets its own folder, holding only the unusable file.
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        const std::string path = folder.File(kSetupStoreName);
        c.make(path);
        const std::string before = ReadBytes(path);
        // Every case must leave some bytes to compare, so an empty file is not among them.
        ASSERT_FALSE(before.empty());

        SetupStore store(folder.path());
        EXPECT_FALSE(store.Open());
        EXPECT_EQ(c.problem, store.Problem());
        // The problem text must name the file, say what is wrong with it, and point to the --data
        // DIR option.
        EXPECT_NE(std::string::npos, store.ProblemText().find(path)) << store.ProblemText();
        EXPECT_NE(std::string::npos, store.ProblemText().find(c.words)) << store.ProblemText();
        EXPECT_NE(std::string::npos, store.ProblemText().find("--data DIR")) << store.ProblemText();
        // Every way in refuses as well; nothing is written.
        EXPECT_TRUE(store.List().empty());
        komba::Setup s = SampleSetup("x");
        EXPECT_EQ(SaveOutcome::Failed, store.Save(s, false));
        EXPECT_FALSE(store.KeepAutomatic(s, WriteReason::Send));
        EXPECT_FALSE(store.Delete("x"));

        // The bytes are compared after every refused call, and the folder must hold no file beside
        // the store.
        EXPECT_TRUE(before == ReadBytes(path)) << "the file's bytes changed";
        EXPECT_EQ(std::vector<std::string>{kSetupStoreName}, folder.Entries());
    }
}

TEST(UserDataFolder, ChoosesTheOverrideThenTheEnvironment) {
    // One environment variable and the value it gets for a case; nullptr means the variable is
    // unset.
    struct Env {
        const char* name;
        const char* value;  // nullptr: unset
    };
    const struct {
        const char* override;
        const char* data;
        const char* xdg;
        const char* home;
        const char* want;
    } kCases[] = {
        {"/given", "/data", "/xdg", "/home/u", "/given"},
        {"", "/data", "/xdg", "/home/u", "/data"},
        {"", nullptr, "/xdg", "/home/u", "/xdg/komba"},
        {"", "", "/xdg", "/home/u", "/xdg/komba"},
        {"", nullptr, "relative", "/home/u", "/home/u/.local/share/komba"},
        {"", nullptr, nullptr, "/home/u", "/home/u/.local/share/komba"},
        {"", nullptr, nullptr, nullptr, ""},
    };
    // The current values of the three variables are saved here and restored after the cases, so
    // other tests see the environment unchanged.
    const char* names[] = {"KOMBA_DATA", "XDG_DATA_HOME", "HOME"};
    std::string saved[3];
    bool had[3];
    for (int i = 0; i < 3; ++i) {
        const char* v = getenv(names[i]);
        had[i] = v != nullptr;
        saved[i] = v != nullptr ? v : "";
    }
    // The override wins over everything; an empty KOMBA_DATA counts as unset; a relative
    // XDG_DATA_HOME is passed over for HOME's .local/share/komba; and with none of them set the
    // result is empty.
    for (const auto& c : kCases) {
        const char* values[] = {c.data, c.xdg, c.home};
        for (int i = 0; i < 3; ++i) {
            if (values[i] == nullptr) unsetenv(names[i]);
            else setenv(names[i], values[i], 1);
        }
        EXPECT_EQ(c.want, UserDataFolder(c.override)) << c.want;
    }
    for (int i = 0; i < 3; ++i) {
        if (had[i]) setenv(names[i], saved[i].c_str(), 1);
        else unsetenv(names[i]);
    }
    // A store with an empty folder cannot be created, and Open reports CannotCreate.
    SetupStore nowhere("");
    EXPECT_FALSE(nowhere.Open());
    EXPECT_EQ(StoreProblem::CannotCreate, nowhere.Problem());
}

// Stores of the earlier layouts: the rows as those komba versions wrote them
// keep every value; they did not keep the ESC's factory defaults, and feeds can
// be followed once the store is opened.
TEST(SetupStore, StoresOfEarlierLayoutsKeepTheirSetups) {
    // SQL that drops every factory-default column, including one default column per parameter
    // numbered 1 to kParameterCount.
    std::string dropDefaults =
        "ALTER TABLE setups DROP COLUMN defaults_known; ALTER TABLE setups DROP COLUMN "
        "rotation_default; ALTER TABLE setups DROP COLUMN custom_default;";
    for (int n = 1; n <= kParameterCount; ++n) {
        dropDefaults += " ALTER TABLE setups DROP COLUMN default" + std::to_string(n) + ";";
    }
    struct Case {
        const char* layout;
        std::string back;  // SQL that takes a store of today back to that layout
    };
    const Case cases[] = {
        {"before feeds", dropDefaults +
                             "DROP INDEX setups_feed_name; ALTER TABLE setups DROP COLUMN feed_id; "
                             "DROP TABLE feeds; PRAGMA user_version = 1;"},
        {"before factory defaults", dropDefaults + "PRAGMA user_version = 2;"},
    };
    for (const Case& c : cases) {
        StoreFolder folder;
        const std::string path = folder.File(kSetupStoreName);
        {
            SetupStore store(folder.path());
            komba::Setup s = SampleSetup(c.layout);
            ASSERT_EQ(SaveOutcome::Saved, store.Save(s, false));
        }
        // Each statement runs on today's store file after the store object has closed, so the file
        // is turned back to the older layout.
        ASSERT_TRUE(Sql(path, c.back).empty()) << c.layout;
        SetupStore store(folder.path());
        std::optional<komba::Setup> kept = store.Find(c.layout);
        ASSERT_TRUE(kept.has_value()) << c.layout << ": " << store.ProblemText();
        komba::Setup expected = SampleSetup(c.layout);
        // Rows of the older layouts have no factory defaults, so the expected setup has none
        // either.
        expected.defaults = FactoryDefaults{};
        ExpectSameValues(expected, *kept);
        // Finding the setup opened the store and migrated it to version 3.
        EXPECT_EQ(std::vector<std::string>{"3"}, Sql(path, "PRAGMA user_version")) << c.layout;
        FollowedFeed feed{0, "club", "http://club.example/komba-feed.json", ""};
        // Following a feed works at once on the migrated store, including one migrated from before
        // feeds existed.
        EXPECT_EQ(FollowOutcome::Followed, store.Follow(feed)) << store.ProblemText();
        // A setup saved now keeps its defaults.
        komba::Setup fresh = SampleSetup("new one");
        ASSERT_EQ(SaveOutcome::Saved, store.Save(fresh, false));
        std::optional<komba::Setup> back = store.Find("new one");
        ASSERT_TRUE(back.has_value());
        ExpectSameValues(fresh, *back);
    }
}

// Fetched setups sit beside the user's own without taking their names, are
// found as FEED/NAME, and go only with their feed.
TEST(SetupStore, FetchedSetupsAreReadOnlyAndNeverTakenForTheUsersOwn) {
    StoreFolder folder;
    SetupStore store(folder.path());
    komba::Setup own = SampleSetup("carpet");
    ASSERT_EQ(SaveOutcome::Saved, store.Save(own, false));
    FollowedFeed club{0, "club", "http://club.example/komba-feed.json", ""};
    FollowedFeed team{0, "team", "http://team.example/komba-feed.json", ""};
    ASSERT_EQ(FollowOutcome::Followed, store.Follow(club));
    ASSERT_EQ(FollowOutcome::Followed, store.Follow(team));
    // A second feed with the same URL is refused; so is a second feed with the same name.
    FollowedFeed again{0, "other", club.url, ""};
    EXPECT_EQ(FollowOutcome::UrlTaken, store.Follow(again));
    again = {0, "club", "http://else.example/", ""};
    EXPECT_EQ(FollowOutcome::NameTaken, store.Follow(again));

    // The fetched carpet has the same name as the user's own but different options, so the lookups
    // can tell them apart.
    komba::Setup fetched = SampleSetup("carpet", 1, 2);
    fetched.options[5] = 3;
    komba::Setup onlyInClub = SampleSetup("wet", 1, 2);
    ASSERT_TRUE(store.ReplaceFeedSetups(club, {fetched, onlyInClub})) << store.ProblemText();
    ASSERT_TRUE(store.ReplaceFeedSetups(team, {onlyInClub}));

    // The plain name is the user's own; the feed's is FEED/NAME.
    EXPECT_EQ(own.id, store.Find("carpet")->id);
    std::optional<komba::Setup> clubCarpet = store.Find("club/carpet");
    ASSERT_TRUE(clubCarpet.has_value());
    EXPECT_EQ(SetupKind::Fetched, clubCarpet->kind);
    EXPECT_EQ("club", clubCarpet->source);
    EXPECT_EQ(3, clubCarpet->options[5]);
    // A name two feeds share is no answer by itself.
    EXPECT_FALSE(store.Find("wet").has_value());
    EXPECT_TRUE(store.Find("team/wet").has_value());

    // A fetched setup cannot be deleted, and the problem text says it is read-only.
    EXPECT_FALSE(store.Delete("club/carpet"));
    EXPECT_NE(std::string::npos, store.ProblemText().find("read-only"));
    // A later fetch keeps the id of a setup that stays and drops the others.
    ASSERT_TRUE(store.ReplaceFeedSetups(club, {fetched}));
    // The carpet kept through the second fetch keeps its id; the club's wet is dropped.
    EXPECT_EQ(clubCarpet->id, store.Find("club/carpet")->id);
    EXPECT_FALSE(store.Find("club/wet").has_value());
    EXPECT_TRUE(store.Find("wet").has_value()) << "now only the team feed has it";

    FollowedFeed removed;
    size_t count = 0;
    // Unfollowing reports the removed feed and the number of its setups that went with it, here
    // only the carpet.
    ASSERT_TRUE(store.Unfollow("club", removed, count));
    EXPECT_EQ(1u, count);
    EXPECT_EQ(club.url, removed.url);
    EXPECT_FALSE(store.Find("club/carpet").has_value());
    EXPECT_EQ(own.id, store.Find("carpet")->id);
    EXPECT_EQ(2u, store.List().size());  // the own carpet and the team feed's wet
    // A feed that is no longer followed cannot be unfollowed again.
    EXPECT_FALSE(store.Unfollow("club", removed, count));
}

}  // namespace
}  // namespace komba

namespace komba {
namespace {

TEST(SetupStore, RenamesBySetupIdAndNeverOntoAnotherSavedName) {
    const struct {
        const char* name;
        // The setup renamed is the automatic snapshot instead of the saved "dry".
        bool automatic;      // the setup renamed is a snapshot kept before a write
        std::string to;
        RenameOutcome outcome;
    } cases[] = {
        {"a saved setup", false, "wet track", RenameOutcome::Renamed},
        {"onto its own name", false, "dry", RenameOutcome::Renamed},
        {"onto another saved name", false, "hill", RenameOutcome::NameTaken},
        {"a snapshot", true, "before the final", RenameOutcome::Renamed},
        {"a snapshot onto a saved name", true, "hill", RenameOutcome::NameTaken},
    };
    // Each case starts from a fresh store holding the same three setups: dry, hill and one
    // snapshot.
    for (const auto& c : cases) {
        test::StoreFolder folder;
        SetupStore store(folder.path());
        ASSERT_TRUE(store.Open()) << store.ProblemText();
        komba::Setup dry = test::SampleSetup("dry");
        komba::Setup hill = test::SampleSetup("hill");
        ASSERT_EQ(store.Save(dry, false), SaveOutcome::Saved);
        ASSERT_EQ(store.Save(hill, false), SaveOutcome::Saved);
        komba::Setup kept = test::SampleSetup("");
        ASSERT_TRUE(store.KeepAutomatic(kept, WriteReason::Send));
        const komba::Setup& renamed = c.automatic ? kept : dry;

        // Rename takes the row's id, so the setup keeps its identity whatever its name was.
        EXPECT_EQ(store.Rename(renamed.id, c.to), c.outcome) << c.name;

        const std::optional<komba::Setup> now = store.Find(std::to_string(renamed.id));
        ASSERT_TRUE(now.has_value()) << c.name;
        const bool done = c.outcome == RenameOutcome::Renamed;
        // A refused rename leaves the old name; a snapshot's old name is the automatic one it was
        // given.
        EXPECT_EQ(now->name, done ? c.to : renamed.name) << c.name;
        // Named by the user, a snapshot is theirs: saved, and past the pruning.
        EXPECT_EQ(now->kind, done ? SetupKind::Saved : renamed.kind) << c.name;
        EXPECT_EQ(now->options, renamed.options) << c.name;
        EXPECT_EQ(store.Find("hill")->id, hill.id) << c.name << ": the other setup stays";
        // Renaming never adds or removes a row, so the store always holds three setups.
        EXPECT_EQ(store.List().size(), 3u) << c.name;
    }
    test::StoreFolder folder;
    SetupStore store(folder.path());
    // An id with no row in an empty store gives NotFound.
    EXPECT_EQ(store.Rename(42, "nothing"), RenameOutcome::NotFound);
}

}  // namespace
}  // namespace komba
