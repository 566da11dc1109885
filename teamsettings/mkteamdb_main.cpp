// mkteamdb SCHEMA OUT: runs the schema on a new database and puts it at OUT.
// The file is built beside OUT and renamed into place, so a failed run never
// leaves a half-made database where the program looks for one.
#include <sqlite3.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

bool ReadWholeFile(const std::string& path, std::string& text) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream out;
    out << in.rdbuf();
    text = out.str();
    return !in.bad();
}

bool CreateDatabase(const std::string& path, const std::string& schema) {
    sqlite3* db = nullptr;
    int rc =
        sqlite3_open_v2(path.c_str(), &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc == SQLITE_OK) {
        char* error = nullptr;
        rc = sqlite3_exec(db, schema.c_str(), nullptr, nullptr, &error);
        if (rc != SQLITE_OK) std::fprintf(stderr, "mkteamdb: %s\n", error ? error : "error");
        sqlite3_free(error);
    } else {
        std::fprintf(stderr, "mkteamdb: cannot create %s: %s\n", path.c_str(), sqlite3_errmsg(db));
    }
    return sqlite3_close(db) == SQLITE_OK && rc == SQLITE_OK;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: mkteamdb SCHEMA OUT\n");
        return 2;
    }
    std::string schema;
    if (!ReadWholeFile(argv[1], schema)) {
        std::fprintf(stderr, "mkteamdb: cannot read %s\n", argv[1]);
        return 1;
    }
    const std::string out = argv[2];
    const std::string temp = out + ".new";
    std::remove(temp.c_str());
#ifdef _WIN32
    // rename does not replace an existing file on Windows.
    const bool made = CreateDatabase(temp, schema) && (std::remove(out.c_str()), true);
#else
    const bool made = CreateDatabase(temp, schema);
#endif
    if (!made || std::rename(temp.c_str(), out.c_str()) != 0) {
        std::remove(temp.c_str());
        std::fprintf(stderr, "mkteamdb: cannot make %s\n", out.c_str());
        return 1;
    }
    return 0;
}
