#pragma once
// What the update-check tests share: the description a test server publishes,
// a team database made from the shipped schema, and a host that also records
// the captions of its questions.
#include <sqlite3.h>
#include <sys/stat.h>

#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "tests/support/RecordingHost.h"

namespace komba::test {

// One <TeamSetting>: its children in the order given.
using Children = std::vector<std::pair<std::string, std::string>>;

inline std::string Element(const std::string& name, const Children& children) {
    std::string xml = "  <" + name + ">\n";
    for (const auto& [child, text] : children) {
        xml += "    <" + child + ">" + text + "</" + child + ">\n";
    }
    return xml + "  </" + name + ">\n";
}

// The value of child i (1 MotorRotation .. 15 BoostTimingAcceleration) of a
// team entry: always one an ESC can hold (the most options of each item, from
// the protocol's dumps), and differing between neighbouring columns and
// between bases, so a wrong column or entry shows.
inline std::string TeamItem(int base, int i) {
    static const int kMost[16] = {0, 1, 4, 6, 9, 11, 12, 10, 9, 7, 2, 9, 10, 9, 9, 10};
    return std::to_string((base / 10 + i) % (kMost[i] + 1));
}

// A complete team entry.
inline Children TeamEntry(const std::string& version, const std::string& driver, int base) {
    auto n = [base](int i) { return TeamItem(base, i); };
    return {{"Version", version},
            {"Driver", driver},
            {"Class", "Class " + version},
            {"Date", "2024-0" + std::to_string(base + 1)},
            {"EscFirmwareversion", "fw" + version},
            {"EscModel", "Model " + version},
            {"MotorRotation", n(1)},
            {"Runningmode", n(2)},
            {"ThresholdVCellLiPoCutoff", n(3)},
            {"PAC3", n(4)},
            {"VTC3", n(5)},
            {"ABS", n(6)},
            {"PercentDragBrake", n(7)},
            {"ThrottlePercentReverse", n(8)},
            {"NeturalRange", n(9)},
            {"OverHeatProtection", n(10)},
            {"SuperchargerSlopeRate", n(11)},
            {"SuperchargerTiming", n(12)},
            {"BoostStartRPM", n(13)},
            {"SuperchargerDelay", n(14)},
            {"BoostTimingAcceleration", n(15)}};
}

inline Children FirmwareEntry(const std::string& size, const std::string& name,
                              const std::string& txt) {
    return {{"Filesize", size}, {"Filename", name}, {"txt", txt}};
}

inline std::string Description(const std::vector<std::string>& elements) {
    std::string xml = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<!-- update -->\n<Update>\n";
    for (const std::string& e : elements) xml += e;
    return xml + "</Update>\n";
}

inline std::string FileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

inline void PutFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// A link counts as there, even when it points nowhere (Windows has no links to ask about).
inline bool Exists(const std::string& path) {
    struct stat st {};
#ifdef _WIN32
    return ::stat(path.c_str(), &st) == 0;
#else
    return ::lstat(path.c_str(), &st) == 0;
#endif
}

// Runs SQL on a database file; rows as texts, or {"error: ..."}.
inline std::vector<std::vector<std::string>> Sql(const std::string& path, const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return {{"error: cannot open " + path}};
    }
    char* error = nullptr;
    auto collect = [](void* out, int n, char** values, char**) {
        auto& all = *static_cast<std::vector<std::vector<std::string>>*>(out);
        all.emplace_back();
        for (int i = 0; i < n; ++i) all.back().push_back(values[i] ? values[i] : "NULL");
        return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) {
        rows = {{std::string("error: ") + (error ? error : "?")}};
    }
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

inline bool MakeTeamDatabase(const std::string& path) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, FileText(KOMBA_TEAM_SCHEMA).c_str(), nullptr, nullptr,
                                 nullptr) == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// The stored rows in insertion order: code, driver, class, date, firmware, ESC,
// item1 .. item15, motor.
inline std::vector<std::vector<std::string>> StoredTeamSettings(const std::string& path) {
    return Sql(path,
               "SELECT code, driver, class, date, firmware, ESC, item1, item2, item3, item4, "
               "item5, item6, item7, item8, item9, item10, item11, item12, item13, item14, "
               "item15, motor FROM TeamSetting ORDER BY rowid");
}

class CaptionHost : public RecordingHost {
public:
    bool AskYesNo(const std::string& text, const std::string& caption) override {
        askCaptions.push_back(caption);
        return RecordingHost::AskYesNo(text, caption);
    }
    std::vector<std::string> askCaptions;
};

}  // namespace komba::test
