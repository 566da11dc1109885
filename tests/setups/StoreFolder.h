#pragma once
// A fresh folder per test for the setups store, removed afterwards, and the
// file and SQLite helpers the store's tests check it with (SQLite directly,
// so the checks do not rest on the layer they test).
#include <sqlite3.h>
#include <stdlib.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "setups/Setup.h"

namespace komba::test {

class StoreFolder {
public:
    StoreFolder() {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "komba-setups-XXXXXX").string();
        if (mkdtemp(&pattern[0]) != nullptr) path_ = pattern;
    }
    ~StoreFolder() {
        std::error_code ignored;
        if (!path_.empty()) std::filesystem::remove_all(path_, ignored);
    }
    StoreFolder(const StoreFolder&) = delete;
    StoreFolder& operator=(const StoreFolder&) = delete;

    const std::string& path() const { return path_; }
    std::string File(const std::string& name) const { return path_ + "/" + name; }
    // Names of everything in the folder, sorted.
    std::vector<std::string> Entries() const {
        std::vector<std::string> names;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            names.push_back(e.path().filename().string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    std::string path_;
};

inline std::string ReadBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteBytes(const std::string& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Runs SQL on the file (made if missing); the first column of each row, or
// "error: ..." as the only row.
inline std::vector<std::string> Sql(const std::string& path, const std::string& sql) {
    std::vector<std::string> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open(path.c_str(), &db) != SQLITE_OK) {
        sqlite3_close(db);
        return {"error: cannot open"};
    }
    char* error = nullptr;
    auto collect = [](void* out, int n, char** values, char**) {
        if (n > 0) static_cast<std::vector<std::string>*>(out)->push_back(values[0] ? values[0] : "NULL");
        return 0;
    };
    if (sqlite3_exec(db, sql.c_str(), collect, &rows, &error) != SQLITE_OK) {
        rows = {std::string("error: ") + (error ? error : "?")};
    }
    sqlite3_free(error);
    sqlite3_close(db);
    return rows;
}

// A setup of a plausible ESC with every field set apart from its neighbours.
inline Setup SampleSetup(const std::string& name, int lot1 = 17, int lot2 = 42) {
    Setup s;
    s.name = name;
    s.note = "wet track, 'quoted' \"note\"; DROP TABLE setups; --";
    s.esc.model = "RS-X 160A";
    s.esc.firmwareName = "MOD1 2.3";
    s.esc.productId = 7;
    s.esc.lotId1 = lot1;
    s.esc.lotId2 = lot2;
    const int counts[] = {0, 4, 6, 9, 9, 12, 10, 9, 7, 2, 7, 10, 9, 9, 9};
    for (int n = 1; n <= kParameterCount; ++n) {
        s.optionCount[n] = counts[n];
        s.options[n] = 1 + (n % counts[n]);
    }
    for (size_t i = 0; i < s.custom.size(); ++i) s.custom[i] = static_cast<uint8_t>(200 + i);
    s.rotation = 1;
    s.rotationOptionCount = 2;
    s.defaults.known = true;
    for (int n = 1; n <= kParameterCount; ++n) s.defaults.options[n] = 1 + (n * 3 % counts[n]);
    for (size_t i = 0; i < s.defaults.custom.size(); ++i) {
        s.defaults.custom[i] = static_cast<uint8_t>(100 + i);
    }
    s.defaults.rotation = 0;
    return s;
}

}  // namespace komba::test
