#pragma once
// Databases for the team-setting tests, made and checked with SQLite directly
// so the checks do not rest on the layer they test.
#include <sqlite3.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace komba::test {

inline std::string ReadWholeFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

inline void WriteWholeFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

// Runs SQL on the file (made if missing) and returns each row as texts (NULL as "NULL"), or the
// error as a single row "error: ...".
inline std::vector<std::vector<std::string>> Query(const std::string& path,
                                                   const std::string& sql) {
    std::vector<std::vector<std::string>> rows;
    sqlite3* db = nullptr;
    if (sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) ==
        SQLITE_OK) {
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
    } else {
        rows = {{std::string("error: cannot open ") + path}};
    }
    sqlite3_close(db);
    return rows;
}

// The first column of every row.
inline std::vector<std::string> Column(const std::string& path, const std::string& sql) {
    std::vector<std::string> values;
    for (const auto& row : Query(path, sql)) values.push_back(row.empty() ? "" : row[0]);
    return values;
}

// A new database at path made from the schema file we ship.
inline bool CreateFromSchema(const std::string& path) {
    sqlite3* db = nullptr;
    bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
              sqlite3_exec(db, ReadWholeFile(KOMBA_TEAM_SCHEMA).c_str(), nullptr, nullptr,
                           nullptr) == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

}  // namespace komba::test
