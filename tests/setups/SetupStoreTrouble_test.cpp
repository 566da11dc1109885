// The setups store when another komba holds it, and when it cannot be
// written: a lock is waited for and then said as a lock (never as damage), an
// unwritable store says which folder and that nothing was written.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>

#include "setups/SetupStore.h"
#include "tests/setups/StoreFolder.h"

namespace komba {
namespace {

using test::SampleSetup;
using test::Sql;
using test::StoreFolder;

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Another komba's connection holding a lock on the store until Release.
class OtherKomba {
public:
    OtherKomba(const std::string& path, const char* lockSql) {
        ok_ = sqlite3_open(path.c_str(), &db_) == SQLITE_OK &&
              sqlite3_exec(db_, lockSql, nullptr, nullptr, nullptr) == SQLITE_OK;
    }
    ~OtherKomba() {
        if (releaser_.joinable()) releaser_.join();
        Release();
        sqlite3_close(db_);
    }
    bool ok() const { return ok_; }
    void Release() { sqlite3_exec(db_, "COMMIT", nullptr, nullptr, nullptr); }
    void ReleaseAfter(std::chrono::milliseconds delay) {
        releaser_ = std::thread([this, delay] {
            std::this_thread::sleep_for(delay);
            Release();
        });
    }

private:
    sqlite3* db_ = nullptr;
    bool ok_ = false;
    std::thread releaser_;
};

enum class Operation { Open, Save, KeepAutomatic, Delete };

bool RunOn(SetupStore& store, Operation op) {
    komba::Setup s = SampleSetup("new one");
    switch (op) {
        case Operation::Open:
            return store.Open();
        case Operation::Save:
            return store.Save(s, false) == SaveOutcome::Saved;
        case Operation::KeepAutomatic:
            return store.KeepAutomatic(s, WriteReason::Send);
        case Operation::Delete:
            return store.Delete("kept");
    }
    return false;
}

TEST(SetupStoreBusy, WaitsForAnotherKombaThenSaysItIsInUse) {
    const struct {
        const char* name;
        const char* lock;  // what the other komba holds
        int releaseAfterMs;  // -1: held past the wait
        Operation op;
        bool succeeds;
    } kCases[] = {
        // Held during the whole first look, which used to call the store damaged.
        {"a commit under way, opening", "BEGIN EXCLUSIVE", -1, Operation::Open, false},
        {"a save under way, saving", "BEGIN IMMEDIATE; INSERT INTO setups (name, kind, created) "
                                     "VALUES ('other', 'saved', 'now')",
         -1, Operation::Save, false},
        // Two komba saving at the same moment: both get their setup in.
        {"a short save, saving", "BEGIN IMMEDIATE; INSERT INTO setups (name, kind, created) "
                                 "VALUES ('other', 'saved', 'now')",
         400, Operation::Save, true},
        {"a short save, keeping", "BEGIN IMMEDIATE; INSERT INTO setups (name, kind, created) "
                                  "VALUES ('other', 'saved', 'now')",
         400, Operation::KeepAutomatic, true},
        {"a short save, deleting", "BEGIN IMMEDIATE; INSERT INTO setups (name, kind, created) "
                                   "VALUES ('other', 'saved', 'now')",
         400, Operation::Delete, true},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        {
            SetupStore first(folder.path());
            komba::Setup kept = SampleSetup("kept");
            ASSERT_EQ(SaveOutcome::Saved, first.Save(kept, false));
        }
        SetupStore store(folder.path());
        // The store is already open when the other komba starts writing.
        if (c.op != Operation::Open) {
            ASSERT_TRUE(store.Open()) << store.ProblemText();
        }
        OtherKomba other(folder.File(kSetupStoreName), c.lock);
        ASSERT_TRUE(other.ok());
        if (c.releaseAfterMs >= 0) other.ReleaseAfter(std::chrono::milliseconds(c.releaseAfterMs));

        EXPECT_EQ(c.succeeds, RunOn(store, c.op)) << store.ProblemText();
        if (c.succeeds) {
            EXPECT_EQ(StoreProblem::None, store.Problem()) << store.ProblemText();
            continue;
        }
        const std::string& text = store.ProblemText();
        EXPECT_EQ(StoreProblem::InUse, store.Problem()) << text;
        EXPECT_TRUE(Contains(text, "in use by another komba")) << text;
        EXPECT_TRUE(Contains(text, "not damaged")) << text;
        EXPECT_FALSE(Contains(text, "move it away")) << text;
        EXPECT_TRUE(Contains(text, folder.File(kSetupStoreName))) << text;
        other.Release();
        // Nothing of this komba's got in, and the store is whole.
        EXPECT_EQ(std::vector<std::string>{"ok"}, Sql(folder.File(kSetupStoreName),
                                                      "PRAGMA quick_check"));
        EXPECT_EQ(std::vector<std::string>{"0"},
                  Sql(folder.File(kSetupStoreName),
                      "SELECT count(*) FROM setups WHERE name = 'new one'"));
    }
}

// Root writes wherever it likes, so the unwritable store is met by a child
// that has given its privileges up.
void DropPrivileges() {
    if (geteuid() != 0) return;
    constexpr gid_t kNobodyGroup = 65534;
    constexpr uid_t kNobody = 65534;
    if (setgid(kNobodyGroup) != 0 || setuid(kNobody) != 0) {
        std::fprintf(stderr, "cannot drop privileges\n");
        std::_Exit(2);
    }
}

// Run in the child: exits 0 when the store said what it should.
void WriteToAReadOnlyStore(const std::string& folder, Operation op) {
    DropPrivileges();
    SetupStore store(folder);
    const bool done = RunOn(store, op);
    std::fprintf(stderr, "%s\n", store.ProblemText().c_str());
    const std::string& text = store.ProblemText();
    const bool said = !done && store.Problem() == StoreProblem::CannotWrite &&
                      Contains(text, "read-only") && Contains(text, folder) &&
                      Contains(text, "nothing was written") &&
                      !Contains(text, "SQL logic error");
    std::_Exit(said ? 0 : 1);
}

TEST(SetupStoreReadOnlyDeathTest, SaysWhichFolderAndThatNothingWasWritten) {
    // Forked, not run again from the start: a rerun would leave its folder behind.
    GTEST_FLAG_SET(death_test_style, "fast");
    const struct {
        const char* name;
        Operation op;
    } kCases[] = {
        {"save", Operation::Save},
        {"keep before a write", Operation::KeepAutomatic},
        {"delete", Operation::Delete},
    };
    for (const auto& c : kCases) {
        SCOPED_TRACE(c.name);
        StoreFolder folder;
        {
            SetupStore first(folder.path());
            komba::Setup kept = SampleSetup("kept");
            ASSERT_EQ(SaveOutcome::Saved, first.Save(kept, false));
        }
        const std::string path = folder.File(kSetupStoreName);
        // Readable by anyone, writable by nobody but its owner.
        ASSERT_EQ(0, chmod(folder.path().c_str(), 0555));
        ASSERT_EQ(0, chmod(path.c_str(), 0444));
        const std::string before = test::ReadBytes(path);
        EXPECT_EXIT(WriteToAReadOnlyStore(folder.path(), c.op), ::testing::ExitedWithCode(0),
                    "read-only");
        EXPECT_TRUE(before == test::ReadBytes(path)) << "the file's bytes changed";
        chmod(folder.path().c_str(), 0700);
    }
}

}  // namespace
}  // namespace komba
