// Inserting 1,000 pending team settings into an empty table of a database file
// made from the shipped schema, through the store's insert path. Target: at
// most 1 second. The file lives in a temporary folder on the same kind of disk
// as the asset folder, so each commit costs what it costs there.
#include <sqlite3.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "teamsettings/CDbSQLite.h"
#include "teamsettings/TeamSettingStore.h"
#include "tests/support/EscsimProcess.h"
#include "tests/teamsettings/RecordingNotices.h"

using namespace komba;

namespace {

constexpr int kRecords = 1000;
constexpr int kRuns = 5;
constexpr double kTargetSeconds = 1.0;

// Built from this source's compile-time path, so /src/bench/team_insert_bench.cpp gives
// /src/bench/../teamsettings/schema.sql.
std::string SchemaPath() {
    const std::string self = __FILE__;
    return self.substr(0, self.find_last_of('/')) + "/../teamsettings/schema.sql";
}

bool CreateEmptyDatabase(const std::string& path) {
    std::ifstream in(SchemaPath());
    std::ostringstream schema;
    schema << in.rdbuf();
    sqlite3* db = nullptr;
    // A missing schema file leaves in failed, so nothing is opened; sqlite3_exec runs every
    // statement of the schema in one call.
    const bool ok = in && sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, schema.str().c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    // Closes in every case, also when open failed or db is still null; the result is true only
    // when read, open, schema and close all succeeded.
    return sqlite3_close(db) == SQLITE_OK && ok;
}

std::vector<TeamData> PendingRecords() {
    const char* const drivers[] = {"Vesk", "Dura", "Olen", "tavrik"};
    std::vector<TeamData> records(kRecords);
    for (int i = 0; i < kRecords; ++i) {
        TeamData& r = records[static_cast<size_t>(i)];
        // Codes run 1 to 1000, one per record and none repeated.
        r.code = std::to_string(i + 1);
        r.driverName = drivers[i % 4];
        // The apostrophe puts a quote character into stored text.
        r.teamClass = "1/10 Mod'ified";
        r.date = "2024-05-01";
        r.firmwareVersion = "V1.2";
        r.escModel = "Solvanta R";
        // Fields cycle through small ranges; record 13 gets cutoff 2, running mode 2, PAC3 5, ABS
        // 2 and rotation 1.
        r.cutoff = i % 6 + 1;
        r.runningMode = i % 4 + 1;
        r.pac3 = i % 9 + 1;
        r.abs = i % 12 + 1;
        r.motorRotation = i % 2;
    }
    return records;
}

long long CountRows(const std::string& path) {
    sqlite3* db = nullptr;
    sqlite3_stmt* count = nullptr;
    // Stays -1 when the file cannot be opened or the query fails, which main then reports as a
    // wrong count.
    long long rows = -1;
    if (sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT count(*) FROM TeamSetting", -1, &count, nullptr) ==
            SQLITE_OK &&
        sqlite3_step(count) == SQLITE_ROW) {
        rows = sqlite3_column_int64(count, 0);
    }
    sqlite3_finalize(count);
    sqlite3_close(db);
    return rows;
}

}  // namespace

int main() {
    // Built once before the loop, so record building is never timed.
    const std::vector<TeamData> pending = PendingRecords();
    std::vector<double> seconds;
    for (int run = 0; run < kRuns; ++run) {
        // A new folder and database each run, so every run inserts into an empty table.
        test::TempDir dir;
        const std::string path = dir.File("db.sqlite");
        if (dir.path().empty() || !CreateEmptyDatabase(path)) {
            std::fprintf(stderr, "team_insert_bench: cannot make %s\n", path.c_str());
            return 1;
        }
        test::RecordingNotices host;
        CDbSQLite db;
        TeamSettingStore store(db, &host, dir.path());
        // Only the store call is timed; the rows are counted after the clock stops.
        const auto start = std::chrono::steady_clock::now();
        const StoreOutcome outcome = store.StorePendingTeamSettings(pending);
        const auto end = std::chrono::steady_clock::now();
        const long long rows = CountRows(path);
        // A run fails on a bad outcome, a row count other than kRecords, or any notice sent to the
        // host.
        if (outcome != StoreOutcome::Done || rows != kRecords || !host.messages.empty()) {
            std::fprintf(stderr, "team_insert_bench: run %d stored %lld rows, %zu messages\n",
                         run + 1, rows, host.messages.size());
            return 1;
        }
        seconds.push_back(std::chrono::duration<double>(end - start).count());
    }
    std::sort(seconds.begin(), seconds.end());
    // With 5 runs, index 2 is the middle, the third fastest.
    const double median = seconds[seconds.size() / 2];
    std::printf("insert %d pending team settings into an empty table, %d runs\n", kRecords, kRuns);
    std::printf("  fastest %.3f s, median %.3f s, slowest %.3f s (target <= %.1f s): %s\n",
                seconds.front(), median, seconds.back(), kTargetSeconds,
                median <= kTargetSeconds ? "met" : "MISSED");
    return median <= kTargetSeconds ? 0 : 1;
}
