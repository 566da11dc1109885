/*
 * Keeps setups and followed feeds in one SQLite file in the user's data folder. Open checks the
 * file's header and contents through a separate read-only connection before anything writes, then
 * opens the one read-write connection held in Impl and migrates the layout up to kSchemaVersion in
 * a single transaction. Each method that reads or writes rows calls Open first, and an Open that
 * has succeeded returns at once. A setup is one row whose columns ColumnList names in a fixed
 * order that BindSetup writes and SetupOfRow reads by position. Failures are left in problem_ and
 * problemText_, worded through Explain when the user can act on them.
 */
#include "setups/SetupStore.h"

#include <sqlite3.h>

#include <algorithm>
#include <cctype>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "teamsettings/CDbSQLite.h"
#include "teamsettings/CSqlStatement.h"
#include "teamsettings/Transaction.h"

namespace komba {

// The store's file name. Path joins it to the folder, or returns it bare when the folder is empty.
const char* const kSetupStoreName = "setups.sqlite";

namespace {

// The layout this komba writes. Every later layout adds a step to Migrate.
constexpr int kSchemaVersion = 3;

// The values of the kind column. The SQL texts below spell them as literals ('saved', 'auto',
// 'feed'), in the partial unique indexes as well, so these strings and those literals have to stay
// the same.
constexpr char kSavedKind[] = "saved";
constexpr char kAutomaticKind[] = "auto";
constexpr char kFetchedKind[] = "feed";

// The SQLite file header is 100 bytes long; CheckHeader reads exactly this much and takes its
// fields from fixed offsets inside it.
constexpr size_t kHeaderLength = 100;
constexpr char kSqliteMagic[] = "SQLite format 3";  // and its terminating NUL: 16 bytes

// Ends every refusal that leaves the file untouched, telling the user how to get a working store
// without deleting the old one.
const char* const kWayOut =
    "It was left as it is: move it away to start a new store, or use another folder "
    "(--data DIR or KOMBA_DATA).";

// The columns of a setup row, in the order they are written.
std::string ColumnList() {
    // The positions in this list are the column indexes BindSetup and SetupOfRow use: id at 0,
    // custom at 12, option n at 12 + n, count n at 12 + kParameterCount + n.
    std::string columns = "id, name, note, kind, created, esc_model, firmware, product_id, "
                          "lot_id1, lot_id2, rotation, rotation_count, custom";
    for (int n = 1; n <= kParameterCount; ++n) columns += ", option" + std::to_string(n);
    for (int n = 1; n <= kParameterCount; ++n) columns += ", count" + std::to_string(n);
    columns += ", feed_id, defaults_known, rotation_default, custom_default";
    for (int n = 1; n <= kParameterCount; ++n) columns += ", default" + std::to_string(n);
    return columns;
}
// With 14 parameters: 13 fixed columns, then 28 for options and counts, so feed_id is column 41.
constexpr int kFeedIdColumn = 13 + 2 * kParameterCount;
// Where the factory defaults start among the columns.
constexpr int kDefaultsColumn = kFeedIdColumn + 1;
// defaults_known at 42, rotation_default at 43, custom_default at 44, default1..default14 at
// 45..58: 59 columns in all, so kColumnCount is also the index of the extra column ReadColumnList
// adds.
constexpr int kColumnCount = kDefaultsColumn + 3 + kParameterCount;

// The columns read: those written, then the name of the feed a setup came from.
std::string ReadColumnList() {
    // The subquery's value lands at index kColumnCount, which SetupOfRow reads as the setup's
    // source. Rows with feed_id 0 (the user's own setups) match no feed row.
    return ColumnList() + ", (SELECT feeds.name FROM feeds WHERE feeds.id = setups.feed_id)";
}

// One placeholder per column, comma separated: Placeholders(3) gives "?, ?, ?" and Placeholders(0)
// an empty string.
std::string Placeholders(int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += i == 0 ? "?" : ", ?";
    return text;
}

// Version 0 is a database with nothing in it (made by hand, or left by a first
// use that stopped before its tables were made).
bool CreateVersion1(CDbSQLite& db) {
    // Every column but the id and the names has a default, so a row written by an older layout
    // still reads back with zeros and empty texts.
    std::string sql =
        "CREATE TABLE setups ("
        " id INTEGER PRIMARY KEY AUTOINCREMENT,"
        " name TEXT NOT NULL,"
        " note TEXT NOT NULL DEFAULT '',"
        " kind TEXT NOT NULL,"
        " created TEXT NOT NULL,"
        " esc_model TEXT NOT NULL DEFAULT '',"
        " firmware TEXT NOT NULL DEFAULT '',"
        " product_id INTEGER NOT NULL DEFAULT 0,"
        " lot_id1 INTEGER NOT NULL DEFAULT 0,"
        " lot_id2 INTEGER NOT NULL DEFAULT 0,"
        " rotation INTEGER NOT NULL DEFAULT 0,"
        " rotation_count INTEGER NOT NULL DEFAULT 0,"
        " custom TEXT NOT NULL DEFAULT ''";
    for (int n = 1; n <= kParameterCount; ++n) {
        sql += ", option" + std::to_string(n) + " INTEGER NOT NULL DEFAULT 0";
    }
    for (int n = 1; n <= kParameterCount; ++n) {
        sql += ", count" + std::to_string(n) + " INTEGER NOT NULL DEFAULT 0";
    }
    sql += ")";
    // The && chain stops at the first statement that fails; Open then reports db.LastStep(), the
    // step that failed.
    return db.DirectStatement(sql) &&
           // Saved names are what the user picks setups by; automatic names repeat.
           db.DirectStatement("CREATE UNIQUE INDEX setups_saved_name ON setups(name) "
                              "WHERE kind = 'saved'") &&
           db.DirectStatement("CREATE INDEX setups_esc ON setups(kind, product_id, lot_id1, "
                              "lot_id2)");
}

// Followed feeds, and the setups fetched from them beside the user's own: a
// kind of their own and the feed's row id.
bool CreateVersion2(CDbSQLite& db) {
    // feed_id defaults to 0, so rows from version 1 count as belonging to no feed. Feed names and
    // URLs are each unique, and Follow relies on that when it looks for a clash.
    return db.DirectStatement("CREATE TABLE feeds ("
                              " id INTEGER PRIMARY KEY AUTOINCREMENT,"
                              " name TEXT NOT NULL UNIQUE,"
                              " url TEXT NOT NULL UNIQUE,"
                              " followed TEXT NOT NULL)") &&
           db.DirectStatement("ALTER TABLE setups ADD COLUMN feed_id INTEGER NOT NULL DEFAULT 0") &&
           // One setup of a name per feed, as the feed's index has it.
           db.DirectStatement("CREATE UNIQUE INDEX setups_feed_name ON setups(feed_id, name) "
                              "WHERE kind = 'feed'");
}

// Version 3 keeps the ESC's factory defaults with a setup. Rows of earlier
// versions did not keep them and stay marked as not knowing them.
bool AddFactoryDefaults(CDbSQLite& db) {
    // Every new column defaults to 0 or '', so each existing row reads as defaults_known 0 and
    // SetupOfRow skips its default columns.
    bool ok =
        db.DirectStatement(
            "ALTER TABLE setups ADD COLUMN defaults_known INTEGER NOT NULL DEFAULT 0") &&
        db.DirectStatement(
            "ALTER TABLE setups ADD COLUMN rotation_default INTEGER NOT NULL DEFAULT 0") &&
        db.DirectStatement("ALTER TABLE setups ADD COLUMN custom_default TEXT NOT NULL DEFAULT ''");
    // The loop stops at the first ALTER that fails, leaving ok false.
    for (int n = 1; ok && n <= kParameterCount; ++n) {
        ok = db.DirectStatement("ALTER TABLE setups ADD COLUMN default" + std::to_string(n) +
                                " INTEGER NOT NULL DEFAULT 0");
    }
    return ok;
}

// Step v takes a store of version v to version v + 1.
bool MigrationStep(CDbSQLite& db, int from) {
    // Open calls this once per version from the stored one up to kSchemaVersion, all inside one
    // transaction. A version-1 store runs steps 1 and 2; an empty version-0 file runs 0, 1 and 2.
    // A version with no step returns false.
    switch (from) {
        case 0:
            return CreateVersion1(db);
        case 1:
            return CreateVersion2(db);
        case 2:
            return AddFactoryDefaults(db);
        default:
            return false;
    }
}

// Two lowercase hex digits per byte, high nibble first: {0x3a, 0x05} becomes "3a05".
template <size_t N>
std::string HexOf(const std::array<uint8_t, N>& bytes) {
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    for (uint8_t b : bytes) {
        text += kDigits[b >> 4];
        text += kDigits[b & 15];
    }
    return text;
}

// The value of one hex digit in either case, or -1 for any other character.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Reads two digits per byte until the array is full, the text runs out or a pair is not hex. Bytes
// not reached stay 0: "3a" into 14 bytes gives 0x3a and thirteen zeros, and an empty text gives
// all zeros. A final odd digit is ignored.
template <size_t N>
std::array<uint8_t, N> BytesOfHex(const std::string& text) {
    std::array<uint8_t, N> bytes{};
    for (size_t i = 0; i < bytes.size() && 2 * i + 1 < text.size(); ++i) {
        const int high = HexDigit(text[2 * i]);
        const int low = HexDigit(text[2 * i + 1]);
        if (high < 0 || low < 0) break;
        bytes[i] = static_cast<uint8_t>(high * 16 + low);
    }
    return bytes;
}

// Local time as the store and its lists show it.
std::string NowText() {
    // Year first, fixed width, so the texts sort as text in time order, which List's ORDER BY
    // created relies on. The text is empty when localtime fails.
    const std::time_t now = std::time(nullptr);
    // std::localtime's buffer is shared, so it is copied at once; the store is
    // used from one thread at a time.
    const std::tm* local = std::localtime(&now);
    char text[32] = "";
    if (local != nullptr) std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", local);
    return text;
}

// The text a setup's kind is stored as; any kind not named in the switch is stored as saved.
const char* KindColumn(SetupKind kind) {
    switch (kind) {
        case SetupKind::Automatic:
            return kAutomaticKind;
        case SetupKind::Fetched:
            return kFetchedKind;
        case SetupKind::Saved:
            break;
    }
    return kSavedKind;
}

// The first words of an automatic setup's name; KeepAutomatic puts the time after them.
const char* ReasonWords(WriteReason reason) {
    switch (reason) {
        case WriteReason::Send:
            return "before send";
        case WriteReason::Defaults:
            return "before defaults";
        case WriteReason::Flash:
            return "before firmware update";
    }
    return "before write";
}

// At most 18 digits: every such number fits in a long long, so the strtoll in Find cannot
// overflow; 19 digits could go past its range. An empty text is not an id.
bool AllDigits(const std::string& text) {
    return !text.empty() && text.size() <= 18 &&
           std::all_of(text.begin(), text.end(),
                       [](char c) { return std::isdigit(static_cast<unsigned char>(c)) != 0; });
}

// Reads a row selected with ReadColumnList, by the positions ColumnList gives.
Setup SetupOfRow(const CSqlStatement& row) {
    Setup s;
    s.id = row.ColumnInt(0);
    s.name = row.ColumnText(1);
    s.note = row.ColumnText(2);
    const std::string kind = row.ColumnText(3);
    // Any kind text other than "auto" or "feed" reads as saved.
    s.kind = kind == kAutomaticKind  ? SetupKind::Automatic
             : kind == kFetchedKind ? SetupKind::Fetched
                                    : SetupKind::Saved;
    s.when = row.ColumnText(4);
    s.esc.model = row.ColumnText(5);
    s.esc.firmwareName = row.ColumnText(6);
    s.esc.productId = row.ColumnInt(7);
    s.esc.lotId1 = row.ColumnInt(8);
    s.esc.lotId2 = row.ColumnInt(9);
    s.rotation = row.ColumnInt(10);
    s.rotationOptionCount = row.ColumnInt(11);
    // The custom bytes are stored as hex text; see BytesOfHex for text that is short or not hex.
    s.custom = BytesOfHex<14>(row.ColumnText(12));
    for (int n = 1; n <= kParameterCount; ++n) {
        s.options[n] = row.ColumnInt(12 + n);
        s.optionCount[n] = row.ColumnInt(12 + kParameterCount + n);
    }
    s.feedId = row.ColumnInt(kFeedIdColumn);
    // The feed's name from the subquery, empty for setups of no feed.
    s.source = row.ColumnText(kColumnCount);
    s.defaults.known = row.ColumnInt(kDefaultsColumn) != 0;
    // Rows with defaults_known 0 (all rows from before version 3, and setups kept without
    // defaults) leave the setup's defaults as a fresh Setup has them.
    if (s.defaults.known) {
        s.defaults.rotation = row.ColumnInt(kDefaultsColumn + 1);
        s.defaults.custom = BytesOfHex<12>(row.ColumnText(kDefaultsColumn + 2));
        for (int n = 1; n <= kParameterCount; ++n) {
            s.defaults.options[n] = row.ColumnInt(kDefaultsColumn + 2 + n);
        }
    }
    return s;
}

// Binds every column but the id (index 0 is the id's placeholder).
bool BindSetup(CSqlStatement& st, const Setup& s) {
    // Placeholder 0 is the id and is bound by the caller: NULL for a new row, or an id to keep.
    // The indexes here follow ColumnList, 1 to kColumnCount - 1.
    bool ok = st.BindText(1, s.name) && st.BindText(2, s.note) &&
              st.BindText(3, KindColumn(s.kind)) &&
              st.BindText(4, s.when) && st.BindText(5, s.esc.model) &&
              st.BindText(6, s.esc.firmwareName) && st.BindInt(7, s.esc.productId) &&
              st.BindInt(8, s.esc.lotId1) && st.BindInt(9, s.esc.lotId2) &&
              st.BindInt(10, s.rotation) && st.BindInt(11, s.rotationOptionCount) &&
              st.BindText(12, HexOf(s.custom));
    // The loop stops at the first bind that fails; ok stays false and the caller reports
    // Unbound().
    for (int n = 1; ok && n <= kParameterCount; ++n) {
        ok = st.BindInt(12 + n, s.options[n]) &&
             st.BindInt(12 + kParameterCount + n, s.optionCount[n]);
    }
    // The chain is skipped once ok is false, so one failed bind is enough to return false.
    ok = ok && st.BindInt(kFeedIdColumn, static_cast<int>(s.feedId)) &&
         st.BindInt(kDefaultsColumn, s.defaults.known ? 1 : 0) &&
         st.BindInt(kDefaultsColumn + 1, s.defaults.rotation) &&
         st.BindText(kDefaultsColumn + 2, HexOf(s.defaults.custom));
    for (int n = 1; ok && n <= kParameterCount; ++n) {
        ok = st.BindInt(kDefaultsColumn + 2 + n, s.defaults.options[n]);
    }
    return ok;
}

// Absent and Empty lead Open to create the folder and make a new store; Sound leads to the
// read-only look; the other three refuse the file without touching it.
enum class HeaderVerdict { Absent, Empty, Sound, NotDatabase, Damaged, Unreadable };

// Reads `bytes` bytes as one big-endian number: {0x10, 0x00} over 2 bytes gives 4096.
uint32_t BigEndian(const unsigned char* p, int bytes) {
    uint32_t value = 0;
    for (int i = 0; i < bytes; ++i) value = value << 8 | p[i];
    return value;
}

// What the file's first bytes and length say, read before SQLite sees the file:
// SQLite would take a file that is not a database for a new one on its first
// write, and would roll a journal into a damaged one.
HeaderVerdict CheckHeader(const std::string& path, std::string& why) {
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::status(path, error);
    // A missing file reports not_found together with an error code, so it is tested before the
    // error.
    if (status.type() == std::filesystem::file_type::not_found) return HeaderVerdict::Absent;
    if (error) {
        why = error.message();
        return HeaderVerdict::Unreadable;
    }
    // A folder, FIFO or device at the store's path is refused before anything opens it.
    if (!std::filesystem::is_regular_file(status)) {
        why = "not a file";
        return HeaderVerdict::NotDatabase;
    }
    // Asked again by path: the size is needed for the page checks below.
    const uintmax_t size = std::filesystem::file_size(path, error);
    if (error) {
        why = error.message();
        return HeaderVerdict::Unreadable;
    }
    // A file of no bytes has nothing to lose: SQLite itself takes it for an
    // empty database, and so does the store.
    if (size == 0) return HeaderVerdict::Empty;
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        why = "it cannot be opened for reading";
        return HeaderVerdict::Unreadable;
    }
    unsigned char header[kHeaderLength] = {};
    in.read(reinterpret_cast<char*>(header), kHeaderLength);
    const size_t got = static_cast<size_t>(in.gcount());
    // The magic is compared with its terminating NUL, all 16 bytes; a shorter file cannot be a
    // database.
    if (got < sizeof kSqliteMagic ||
        !std::equal(kSqliteMagic, kSqliteMagic + sizeof kSqliteMagic, header)) {
        why = "it does not start as a SQLite database does";
        return HeaderVerdict::NotDatabase;
    }
    // The magic is there but the 100-byte header is not whole.
    if (got < kHeaderLength) {
        why = "cut short: " + std::to_string(size) + " bytes";
        return HeaderVerdict::Damaged;
    }
    // The page size is the two bytes at offset 16; the value 1 stands for 65536.
    uint32_t pageSize = BigEndian(header + 16, 2);
    if (pageSize == 1) pageSize = 65536;
    // A power of two has one bit set, so pageSize & (pageSize - 1) is 0: 4096 passes, 3000 fails.
    if (pageSize < 512 || pageSize > 65536 || (pageSize & (pageSize - 1)) != 0) {
        why = "its page size is not one SQLite writes";
        return HeaderVerdict::Damaged;
    }
    // Version numbers of the file format: 1 is the rollback journal komba uses;
    // 2 (WAL) would make even a reader create files beside it.
    if (header[18] != 1 || header[19] != 1) {
        why = "it uses a journal mode komba does not write";
        return HeaderVerdict::Damaged;
    }
    // A database is whole pages: with 4096-byte pages, 8192 bytes pass and 8000 do not.
    if (size < pageSize || size % pageSize != 0) {
        why = "cut short: " + std::to_string(size) + " bytes, not a whole number of " +
              std::to_string(pageSize) + "-byte pages";
        return HeaderVerdict::Damaged;
    }
    // The page count in the header counts only while its change counter matches.
    const uint32_t pages = BigEndian(header + 28, 4);
    // Offset 24 is the change counter, 92 the counter the page count (at 28) was written with.
    // With 4096-byte pages, 8192 bytes and a valid count of 3, it reads "2 of its 3 pages are
    // there". A count of 0 is not checked.
    if (BigEndian(header + 24, 4) == BigEndian(header + 92, 4) && pages != 0 &&
        static_cast<uintmax_t>(pages) * pageSize > size) {
        why = "cut short: " + std::to_string(size / pageSize) + " of its " +
              std::to_string(pages) + " pages are there";
        return HeaderVerdict::Damaged;
    }
    return HeaderVerdict::Sound;
}

// A query of one integer or text in its first row; false when it failed, with
// the failed step in `step` when one is asked for.
bool FirstRow(CDbSQLite& db, const std::string& sql, std::string& text, std::string& why,
              SqlResult* step = nullptr) {
    // On failure `text` is left as it was. `why` gets SQLite's text for the step, or the query
    // itself when SQLite gives none.
    auto st = db.Statement(sql);
    if (!st->NextRow()) {
        why = st->LastResult().text.empty() ? "no answer to " + sql : st->LastResult().text;
        if (step != nullptr) *step = st->LastResult();
        return false;
    }
    text = st->ColumnText(0);
    return true;
}

// Whether the failed step was meant to write: a read-only folder matters then.
enum class StepUse { Reading, Writing };

// What Explain makes of a failed step: the kind of problem and its words.
struct Explanation {
    StoreProblem problem;
    std::string text;  // starts in lower case, so that it can follow a "could not"
};

// A failed step the user can do something about, in words that say what to
// do; empty for the others, which keep SQLite's text. A lock held by another
// komba must never read as damage: the way out of damage is to move the file
// away, which would throw a good store away.
std::optional<Explanation> Explain(const SqlResult& step, StepUse use, const std::string& path,
                                   const std::string& folder) {
    // The low byte of an extended result code is its primary code: SQLITE_BUSY_SNAPSHOT (517) &
    // 0xff is 5, SQLITE_BUSY. The detail is used when it is set, else the code.
    const int primary = (step.detail != 0 ? step.detail : step.code) & 0xff;
    // SQLite's own text, put in brackets after the words for the read-only and full cases.
    const std::string why = step.text.empty() ? std::string() : " (" + step.text + ")";
    switch (primary) {
        // Both lock codes read as another komba holding the store, with the wait time CDbSQLite
        // allows, and never as damage.
        case SQLITE_BUSY:
        case SQLITE_LOCKED:
            return Explanation{
                StoreProblem::InUse,
                "the setups store " + path + " is in use by another komba: it stayed locked for " +
                    std::to_string(CDbSQLite::kBusyWaitMilliseconds / 1000) +
                    " seconds. It is not damaged" +
                    (use == StepUse::Writing ? "; nothing was written to it"
                                             : " and was left as it is") +
                    ". Try again when the other komba is done."};
        // A read-only folder only matters for a step that was meant to write.
        case SQLITE_CANTOPEN:
            // Reading, the file itself would not open; writing, it is the
            // journal beside it that could not be made.
            if (use == StepUse::Reading) return std::nullopt;
            [[fallthrough]];
        case SQLITE_READONLY:
        case SQLITE_PERM:
            return Explanation{StoreProblem::CannotWrite,
                               "the setups store " + path + " is read-only, or its folder " +
                                   folder + " is" + why +
                                   ": nothing was written to it. Use a folder komba may write "
                                   "to (--data DIR or KOMBA_DATA)."};
        // A full disk reads as CannotWrite too, with room to make as the way out.
        case SQLITE_FULL:
            return Explanation{StoreProblem::CannotWrite,
                               "the disk of the folder " + folder +
                                   " of the setups store is full" + why +
                                   ": nothing was written to " + path +
                                   ". Make room on it, or use another folder (--data DIR or "
                                   "KOMBA_DATA)."};
        // Any other code gets no words of its own: callers fall back to their own text with
        // SQLite's. Unbound's SQLITE_MISUSE ends up here.
        default:
            return std::nullopt;
    }
}

// A bind that failed is no step of SQLite's; it reads as its own words.
SqlResult Unbound() { return SqlResult{SQLITE_MISUSE, "a value could not be bound", 0}; }

// Explain's texts start in lower case so Fail can put them after "could not ...:"; Open, which
// uses them as sentences of their own, capitalises them here.
std::string Capitalised(std::string text) {
    if (!text.empty()) text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    return text;
}

}  // namespace

// In order: the folder given, KOMBA_DATA, then APPDATA on Windows or XDG_DATA_HOME (absolute only)
// else HOME elsewhere. An empty result means no folder; Open refuses it as CannotCreate.
std::string UserDataFolder(const std::string& overrideFolder) {
    if (!overrideFolder.empty()) return overrideFolder;
    const char* data = std::getenv("KOMBA_DATA");
    if (data != nullptr && *data != '\0') return data;
#ifdef _WIN32
    const char* appData = std::getenv("APPDATA");
    if (appData != nullptr && *appData != '\0') return std::string(appData) + "\\komba";
    return "";
#else
    // XDG says a relative value is to be ignored.
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg != nullptr && xdg[0] == '/') return std::string(xdg) + "/komba";
    const char* home = std::getenv("HOME");
    if (home != nullptr && *home != '\0') return std::string(home) + "/.local/share/komba";
    return "";
#endif
}

// The read-write connection and whether Open has finished with it; kept behind a pointer so the
// header does not need the database classes.
struct SetupStore::Impl {
    CDbSQLite db;
    bool open = false;
};

// The folder is taken as given and may be empty; nothing touches the disk until Open.
SetupStore::SetupStore(std::string folder) : impl_(new Impl), folder_(std::move(folder)) {}

SetupStore::~SetupStore() { delete impl_; }

// Used in messages as well as to open the file.
std::string SetupStore::Path() const {
    if (folder_.empty()) return kSetupStoreName;
    return (std::filesystem::path(folder_) / kSetupStoreName).string();
}

// Each attempt that is not yet open clears the last problem first, so a failed Open can be retried
// and its problem read afresh.
bool SetupStore::Open() {
    if (impl_->open) return true;
    problem_ = StoreProblem::None;
    problemText_.clear();
    const std::string path = Path();
    // Records the problem and returns false, so that each refusal below is one return statement.
    auto fail = [&](StoreProblem problem, const std::string& text) {
        problem_ = problem;
        problemText_ = text;
        return false;
    };
    // A failed step said as what it is when it is a busy or unwritable file,
    // else as `problem` with `text`.
    auto failStep = [&](const SqlResult& step, StepUse use, StoreProblem problem,
                        const std::string& text) {
        if (auto explained = Explain(step, use, path, folder_)) {
            return fail(explained->problem, Capitalised(explained->text));
        }
        return fail(problem, text);
    };
    // Without a folder Path would be a bare file name in the working directory; the store is
    // refused instead.
    if (folder_.empty()) {
        return fail(StoreProblem::CannotCreate,
                    "There is no folder for the setups store: neither HOME nor a data folder is "
                    "set. Use --data DIR or KOMBA_DATA.");
    }

    std::string why;
    const HeaderVerdict verdict = CheckHeader(path, why);
    // The version the read-only look found; below ours, this open writes.
    long readerVersion = 0;
    // Absent and Empty fall to the default and go on to make the store.
    switch (verdict) {
        case HeaderVerdict::NotDatabase:
            return fail(StoreProblem::Damaged, "The setups store " + path +
                                                   " is not a database (" + why + "). " + kWayOut);
        case HeaderVerdict::Damaged:
            return fail(StoreProblem::Damaged,
                        "The setups store " + path + " is damaged (" + why + "). " + kWayOut);
        case HeaderVerdict::Unreadable:
            return fail(StoreProblem::Failed, "The setups store " + path +
                                                  " cannot be read (" + why + "). " + kWayOut);
        default:
            break;
    }

    // Only a file that passed the header checks is opened by SQLite before the read-write open
    // below.
    if (verdict == HeaderVerdict::Sound) {
        // A journal beside the file is a write cut short (the program killed,
        // the power gone). SQLite puts the file back as it was before that write
        // on the first read of a connection that may write; a read-only one
        // cannot, and would take the file for damaged.
        std::error_code ignored;
        // file_size with an error code returns a failure value and sets the error, so a journal
        // counts only when its size could be read and is above zero.
        if (std::filesystem::file_size(path + "-journal", ignored) > 0 && !ignored) {
            CDbSQLite recovery;
            std::string unused;
            if (recovery.Open(path)) FirstRow(recovery, "PRAGMA schema_version", unused, why);
            why.clear();
        }
        // Examined read-only first: nothing is written, not even a journal,
        // until the file is known to be ours and readable.
        CDbSQLite reader;
        // The read-only connection is local and closes when Open returns, before or after the
        // read-write open.
        if (!reader.OpenReadOnly(path)) {
            return fail(StoreProblem::Damaged, "The setups store " + path +
                                                   " would not open (" + reader.LastErrorText() +
                                                   "). " + kWayOut);
        }
        std::string check;
        SqlResult step;
        // quick_check answers "ok" for a sound file, else its first finding, which becomes the
        // reason when the step itself gave none.
        if (!FirstRow(reader, "PRAGMA quick_check", check, why, &step) || check != "ok") {
            if (why.empty()) why = check;
            return failStep(step, StepUse::Reading, StoreProblem::Damaged,
                            "The setups store " + path + " is damaged (" + why + "). " + kWayOut);
        }
        std::string versionText;
        if (!FirstRow(reader, "PRAGMA user_version", versionText, why, &step)) {
            return failStep(step, StepUse::Reading, StoreProblem::Damaged,
                            "The setups store " + path + " is damaged (" + why + "). " + kWayOut);
        }
        // user_version is the layout version written by the migration; a store made by a newer
        // komba reports more than kSchemaVersion.
        const long version = std::strtol(versionText.c_str(), nullptr, 10);
        if (version > kSchemaVersion) {
            return fail(StoreProblem::TooNew,
                        "The setups store " + path + " was written by a newer komba (store "
                        "version " + versionText + "; this komba reads up to version " +
                            std::to_string(kSchemaVersion) +
                            "). It was left as it is: use the newer komba, or use another "
                            "folder (--data DIR or KOMBA_DATA).");
        }
        // The tables, leaving out SQLite's own, to tell an empty database from another program's.
        std::vector<std::string> tables;
        auto list = reader.Statement(
            "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT LIKE 'sqlite_%'");
        while (list->NextRow()) tables.push_back(list->ColumnText(0));
        // A list cut short by a lock would make the store look like someone else's.
        if (list->LastResult().code != SQLITE_DONE) {
            return failStep(list->LastResult(), StepUse::Reading, StoreProblem::Damaged,
                            "The setups store " + path + " is damaged (" +
                                list->LastResult().text + "). " + kWayOut);
        }
        readerVersion = version;
        const bool hasSetups = std::find(tables.begin(), tables.end(), "setups") != tables.end();
        // An empty database of version 0 is made ours; anything holding tables
        // that are not ours belongs to someone else.
        const bool ours = version < 0 ? false : version == 0 ? tables.empty() : hasSetups;
        // A negative version is never ours; version 0 is ours only with no tables at all; versions
        // 1 to kSchemaVersion are ours when a setups table is there.
        if (!ours) {
            return fail(StoreProblem::Damaged, "The setups store " + path +
                                                   " is a database, but not one of komba's "
                                                   "setups. " + kWayOut);
        }
    } else {
        // Absent or Empty: the folder may not exist yet. create_directories succeeds, with no
        // error, when it does.
        std::error_code error;
        std::filesystem::create_directories(folder_, error);
        if (error) {
            return fail(StoreProblem::CannotCreate, "The folder " + folder_ +
                                                        " for the setups store cannot be made (" +
                                                        error.message() +
                                                        "). Use --data DIR or KOMBA_DATA.");
        }
    }

    CDbSQLite& db = impl_->db;
    // The read-write connection is kept in Impl for every later call.
    if (!db.Open(path)) {
        return fail(StoreProblem::CannotCreate, "The setups store " + path +
                                                    " cannot be opened (" + db.LastErrorText() +
                                                    "). Use --data DIR or KOMBA_DATA.");
    }
    // Making or migrating the store writes: its lock is taken at the begin,
    // where another komba writing a moment is waited for. A deferred begin
    // that read first could not wait for the lock at its first write.
    const bool writes = verdict != HeaderVerdict::Sound || readerVersion < kSchemaVersion;
    // A new or empty file, or a sound one below kSchemaVersion, takes the write lock at the begin;
    // a current store only reads, under a deferred begin.
    Transaction transaction(db, writes ? TransactionKind::Immediate : TransactionKind::Deferred);
    std::string versionText;
    // Preset so that, when the begin itself fails, the reported step is the begin's.
    SqlResult step = db.LastStep();
    if (!transaction.Begun() || !FirstRow(db, "PRAGMA user_version", versionText, why, &step)) {
        if (why.empty()) why = step.text;
        return failStep(step, writes ? StepUse::Writing : StepUse::Reading, StoreProblem::Failed,
                        "The setups store " + path + " cannot be read (" + why + ").");
    }
    // Read again under the lock: another komba may have migrated or made the store since the
    // read-only look.
    const long version = std::strtol(versionText.c_str(), nullptr, 10);
    if (version > kSchemaVersion) {  // another komba got there in between
        return fail(StoreProblem::TooNew, "The setups store " + path +
                                              " was written by a newer komba. It was left as "
                                              "it is: use the newer komba, or use another folder "
                                              "(--data DIR or KOMBA_DATA).");
    }
    // Each step runs in this one transaction; the version is written only after all of them
    // succeed.
    if (version < kSchemaVersion) {
        for (long v = version; v < kSchemaVersion; ++v) {
            if (!MigrationStep(db, static_cast<int>(v))) {
                return failStep(db.LastStep(), StepUse::Writing, StoreProblem::Failed,
                                "The setups store " + path + " could not be set up (" +
                                    db.LastStep().text + ").");
            }
        }
        // The new version and the new tables are committed together.
        if (!db.DirectStatement("PRAGMA user_version = " + std::to_string(kSchemaVersion)) ||
            !transaction.Commit()) {
            return failStep(db.LastStep(), StepUse::Writing, StoreProblem::Failed,
                            "The setups store " + path + " could not be set up (" +
                                db.LastStep().text + ").");
        }
    } else {
        // A deferred transaction that only read: the commit just ends it.
        transaction.Commit();
    }
    // Only now does Open return true at once on later calls.
    impl_->open = true;
    return true;
}

// Newest first; rows created in the same second are told apart by id, newest id first. On a failed
// step the rows read so far are returned with the problem set.
std::vector<Setup> SetupStore::List() {
    std::vector<Setup> setups;
    if (!Open()) return setups;
    auto st = impl_->db.Statement("SELECT " + ReadColumnList() +
                                  " FROM setups ORDER BY created DESC, id DESC");
    while (st->NextRow()) setups.push_back(SetupOfRow(*st));
    if (st->LastResult().code != SQLITE_DONE) {
        problem_ = StoreProblem::Failed;
        problemText_ = "The setups store " + Path() + " could not be read (" +
                       st->LastResult().text + ").";
    }
    return setups;
}

// Tried in order: an id, a saved or automatic setup's name, FEED/NAME, then a fetched setup's name
// alone. nullopt when nothing matches, when Open fails, or when a bare name belongs to several
// feeds.
std::optional<Setup> SetupStore::Find(const std::string& nameOrId) {
    if (!Open()) return std::nullopt;
    // An all-digit text is tried as an id first; a miss falls through to the name lookups.
    if (AllDigits(nameOrId)) {
        const long long id = std::strtoll(nameOrId.c_str(), nullptr, 10);
        auto st = impl_->db.Statement("SELECT " + ReadColumnList() + " FROM setups WHERE id = ?");
        // An id above INT_MAX cannot be bound as int; it skips the id lookup and is tried as a
        // name.
        if (id <= INT_MAX && st->BindInt(0, static_cast<int>(id)) && st->NextRow()) {
            return SetupOfRow(*st);
        }
    }
    // The user's own first: a saved name is unique; among automatic setups of
    // one name the newest.
    auto st = impl_->db.Statement("SELECT " + ReadColumnList() +
                                  " FROM setups WHERE name = ? AND kind != 'feed' ORDER BY "
                                  "kind = 'saved' DESC, id DESC LIMIT 1");
    // Bind index 0 is the first placeholder.
    st->BindText(0, nameOrId);
    if (st->NextRow()) return SetupOfRow(*st);
    // A fetched setup as FEED/NAME; neither a feed's name nor a fetched
    // setup's holds a slash.
    const size_t slash = nameOrId.find('/');
    // Split at the first slash: "club/race" looks for the setup "race" of the feed "club".
    if (slash != std::string::npos) {
        auto qualified = impl_->db.Statement(
            "SELECT " + ReadColumnList() +
            " FROM setups WHERE kind = 'feed' AND name = ?1 AND feed_id = (SELECT id FROM feeds "
            "WHERE feeds.name = ?2)");
        // Bind index 0 fills ?1 (the setup's name) and index 1 fills ?2 (the feed's name).
        qualified->BindText(0, nameOrId.substr(slash + 1));
        qualified->BindText(1, nameOrId.substr(0, slash));
        if (qualified->NextRow()) return SetupOfRow(*qualified);
    }
    // A fetched setup by its name alone only when one feed has that name: the
    // newest of several would be a guess.
    auto fetched = impl_->db.Statement("SELECT " + ReadColumnList() +
                                       " FROM setups WHERE kind = 'feed' AND name = ? LIMIT 2");
    // LIMIT 2 is enough to tell one match from several.
    fetched->BindText(0, nameOrId);
    if (!fetched->NextRow()) return std::nullopt;
    Setup only = SetupOfRow(*fetched);
    // A second row means the name is in more than one feed: no setup is returned.
    if (fetched->NextRow()) return std::nullopt;
    return only;
}

// Saves under the setup's name as a saved setup. With `replace`, a saved setup of that name is
// deleted and the new row takes its id. On success the caller's setup gets its kind, time and id;
// on any failure it is left as it was.
SaveOutcome SetupStore::Save(Setup& setup, bool replace) {
    if (!Open()) return SaveOutcome::Failed;
    CDbSQLite& db = impl_->db;
    // Fills problem_ and problemText_ from the failed step, then gives the outcome to return.
    auto failed = [&](const SqlResult& step) {
        Fail(step, "The setup could not be saved", "in");
        return SaveOutcome::Failed;
    };
    // The write lock at the begin: another komba saving at the same moment is
    // waited for instead of failing this save at once.
    Transaction transaction(db, TransactionKind::Immediate);
    if (!transaction.Begun()) return failed(db.LastStep());
    // 0 means no saved setup has the name; ids start at 1.
    int64_t keepId = 0;
    {
        auto same = db.Statement("SELECT id FROM setups WHERE kind = 'saved' AND name = ?");
        same->BindText(0, setup.name);
        if (same->NextRow()) keepId = same->ColumnInt(0);
    }
    if (keepId != 0) {
        if (!replace) {
            // A name clash is an answer, not a store problem: problem_ stays None and the text
            // says what to change.
            problem_ = StoreProblem::None;
            problemText_ = "A setup named \"" + setup.name + "\" is already saved.";
            return SaveOutcome::NameTaken;
        }
        // Deleted before the insert, inside the same transaction, so the unique index on saved
        // names never sees two rows of the name.
        auto remove = db.Statement("DELETE FROM setups WHERE id = ?");
        remove->BindInt(0, static_cast<int>(keepId));
        if (!remove->Execute()) return failed(remove->LastResult());
    }
    // A copy is written so that the caller's setup changes only after the commit.
    Setup row = setup;
    row.kind = SetupKind::Saved;
    row.when = NowText();
    auto insert = db.Statement("INSERT INTO setups (" + ColumnList() + ") VALUES (" +
                               Placeholders(kColumnCount) + ")");
    // A replaced setup keeps its number, so what refers to it still finds it.
    const bool bound = (keepId != 0 ? insert->BindInt(0, static_cast<int>(keepId))
                                    : insert->BindNull(0)) &&
                       BindSetup(*insert, row);
    // Unbound gives a step Explain does not word, so the message ends with "(a value could not be
    // bound)".
    if (!bound) return failed(Unbound());
    if (!insert->Execute()) return failed(insert->LastResult());
    std::string idText, why;
    SqlResult step;
    // Read inside the transaction, before the commit: the id of the row just inserted on this
    // connection.
    if (!FirstRow(db, "SELECT last_insert_rowid()", idText, why, &step)) return failed(step);
    if (!transaction.Commit()) return failed(db.LastStep());
    // Only reached after the commit succeeded.
    setup.kind = SetupKind::Saved;
    setup.when = row.when;
    setup.id = std::strtoll(idText.c_str(), nullptr, 10);
    return SaveOutcome::Saved;
}

// Keeps the settings about to be overwritten as an automatic setup of the ESC, then prunes that
// ESC's older automatic setups. On success the caller's setup takes the new kind, name, time and
// id.
bool SetupStore::KeepAutomatic(Setup& setup, WriteReason reason) {
    if (!Open()) return false;
    CDbSQLite& db = impl_->db;
    auto failed = [&](const SqlResult& step) {
        Fail(step, "The settings could not be kept", "in");
        return false;
    };
    Setup row = setup;
    row.kind = SetupKind::Automatic;
    row.when = NowText();
    // The reason's words and the time: "before send " followed by NowText. Automatic names may
    // repeat, since only saved names are unique.
    row.name = std::string(ReasonWords(reason)) + " " + row.when;

    Transaction transaction(db, TransactionKind::Immediate);
    if (!transaction.Begun()) return failed(db.LastStep());
    auto insert = db.Statement("INSERT INTO setups (" + ColumnList() + ") VALUES (" +
                               Placeholders(kColumnCount) + ")");
    if (!insert->BindNull(0) || !BindSetup(*insert, row)) return failed(Unbound());
    if (!insert->Execute()) return failed(insert->LastResult());
    std::string idText, why;
    SqlResult step;
    if (!FirstRow(db, "SELECT last_insert_rowid()", idText, why, &step)) return failed(step);
    // Only the newest of this ESC's automatic setups stay; saved ones never go.
    auto prune = db.Statement(
        "DELETE FROM setups WHERE kind = 'auto' AND product_id = ?1 AND lot_id1 = ?2 AND "
        "lot_id2 = ?3 AND id NOT IN (SELECT id FROM setups WHERE kind = 'auto' AND "
        "product_id = ?1 AND lot_id1 = ?2 AND lot_id2 = ?3 ORDER BY id DESC LIMIT ?4)");
    // The ESC is the product id with both lot ids. Of its automatic setups the
    // kAutomaticSetupsKept highest ids stay, the one just inserted among them; rows of other ESCs
    // and other kinds are not touched.
    if (!prune->BindInt(0, row.esc.productId) || !prune->BindInt(1, row.esc.lotId1) ||
        !prune->BindInt(2, row.esc.lotId2) ||
        !prune->BindInt(3, static_cast<int>(kAutomaticSetupsKept))) {
        return failed(Unbound());
    }
    if (!prune->Execute()) return failed(prune->LastResult());
    if (!transaction.Commit()) return failed(db.LastStep());
    setup.kind = row.kind;
    setup.when = row.when;
    setup.name = row.name;
    setup.id = std::strtoll(idText.c_str(), nullptr, 10);
    return true;
}

// Resolves the name or id by Find's rules, so it deletes the same setup that Find would show.
bool SetupStore::Delete(const std::string& nameOrId) {
    if (!Open()) return false;
    std::optional<Setup> found = Find(nameOrId);
    if (!found) {
        problem_ = StoreProblem::None;
        problemText_ = "There is no setup \"" + nameOrId + "\" in " + Path() + ".";
        return false;
    }
    // A fetched setup is refused: problem_ stays None, and the text names the unfollow that
    // removes it with its feed.
    if (found->kind == SetupKind::Fetched) {
        problem_ = StoreProblem::None;
        problemText_ = "\"" + found->name + "\" comes from the feed \"" + found->source +
                       "\" and is read-only: the next fetch would bring it back. `komba setups "
                       "unfollow " + found->source + "` removes the feed and its setups.";
        return false;
    }
    CDbSQLite& db = impl_->db;
    // Begun after the lookup; the delete goes by the id Find returned.
    Transaction transaction(db, TransactionKind::Immediate);
    if (!transaction.Begun()) {
        Fail(db.LastStep(), "The setup could not be deleted", "from");
        return false;
    }
    auto remove = db.Statement("DELETE FROM setups WHERE id = ?");
    remove->BindInt(0, static_cast<int>(found->id));
    if (!remove->Execute()) {
        Fail(remove->LastResult(), "The setup could not be deleted", "from");
        return false;
    }
    if (!transaction.Commit()) {
        Fail(db.LastStep(), "The setup could not be deleted", "from");
        return false;
    }
    return true;
}

// In name order. On a failed step the feeds read so far are returned with the problem set.
std::vector<FollowedFeed> SetupStore::Feeds() {
    std::vector<FollowedFeed> feeds;
    if (!Open()) return feeds;
    auto st = impl_->db.Statement("SELECT id, name, url, followed FROM feeds ORDER BY name");
    while (st->NextRow()) {
        // Column order follows FollowedFeed's members: id, name, url, followed.
        feeds.push_back({st->ColumnInt(0), st->ColumnText(1), st->ColumnText(2), st->ColumnText(3)});
    }
    if (st->LastResult().code != SQLITE_DONE) {
        problem_ = StoreProblem::Failed;
        problemText_ = "The setups store " + Path() + " could not be read (" +
                       st->LastResult().text + ").";
    }
    return feeds;
}

// Adds the feed unless its name or URL is followed already. On success the caller's feed gets its
// id and the time it was followed from.
FollowOutcome SetupStore::Follow(FollowedFeed& feed) {
    if (!Open()) return FollowOutcome::Failed;
    CDbSQLite& db = impl_->db;
    auto failed = [&](const SqlResult& step) {
        Fail(step, "The feed could not be followed", "in");
        return FollowOutcome::Failed;
    };
    Transaction transaction(db, TransactionKind::Immediate);
    if (!transaction.Begun()) return failed(db.LastStep());
    // One query covers both unique columns, so either clash is found before an insert that would
    // fail on the index.
    auto same = db.Statement("SELECT name, url FROM feeds WHERE name = ? OR url = ?");
    same->BindText(0, feed.name);
    same->BindText(1, feed.url);
    if (same->NextRow()) {
        problem_ = StoreProblem::None;
        // When a feed matches by name the clash is reported as the name's, even if the URL matches
        // too.
        const bool sameName = same->ColumnText(0) == feed.name;
        problemText_ = sameName ? "A feed named \"" + feed.name + "\" is followed already (" +
                                      same->ColumnText(1) + ")."
                                : feed.url + " is followed already, as \"" +
                                      same->ColumnText(0) + "\".";
        return sameName ? FollowOutcome::NameTaken : FollowOutcome::UrlTaken;
    }
    // Stored as the followed column, and given back in feed.since.
    const std::string since = NowText();
    auto insert = db.Statement("INSERT INTO feeds (name, url, followed) VALUES (?, ?, ?)");
    if (!insert->BindText(0, feed.name) || !insert->BindText(1, feed.url) ||
        !insert->BindText(2, since)) {
        return failed(Unbound());
    }
    if (!insert->Execute()) return failed(insert->LastResult());
    std::string idText, why;
    SqlResult step;
    if (!FirstRow(db, "SELECT last_insert_rowid()", idText, why, &step)) return failed(step);
    if (!transaction.Commit()) return failed(db.LastStep());
    feed.id = std::strtoll(idText.c_str(), nullptr, 10);
    feed.since = since;
    return FollowOutcome::Followed;
}

// Removes one feed, matched by name or URL, with its fetched setups, in one transaction. `removed`
// gets the feed's row; `setupsRemoved` is 0 until the commit succeeds.
bool SetupStore::Unfollow(const std::string& nameOrUrl, FollowedFeed& removed,
                          size_t& setupsRemoved) {
    setupsRemoved = 0;
    if (!Open()) return false;
    CDbSQLite& db = impl_->db;
    auto failed = [&](const SqlResult& step) {
        Fail(step, "The feed could not be unfollowed", "in");
        return false;
    };
    Transaction transaction(db, TransactionKind::Immediate);
    if (!transaction.Begun()) return failed(db.LastStep());
    // ?1 is compared with both name and url, so one bind covers both.
    auto find = db.Statement(
        "SELECT id, name, url, followed FROM feeds WHERE name = ?1 OR url = ?1 LIMIT 1");
    find->BindText(0, nameOrUrl);
    if (!find->NextRow()) {
        // A failed step is a store failure; only a finished search with no row means no such feed.
        if (find->LastResult().code != SQLITE_DONE) return failed(find->LastResult());
        problem_ = StoreProblem::None;
        problemText_ = "No feed named \"" + nameOrUrl + "\" is followed: `komba setups feeds` "
                       "lists them.";
        return false;
    }
    removed = {find->ColumnInt(0), find->ColumnText(1), find->ColumnText(2), find->ColumnText(3)};
    std::string countText, why;
    SqlResult step;
    // Counted before the delete, since the count cannot be asked for afterwards.
    if (!FirstRow(db,
                  "SELECT count(*) FROM setups WHERE kind = 'feed' AND feed_id = " +
                      std::to_string(removed.id),
                  countText, why, &step)) {
        return failed(step);
    }
    auto dropSetups = db.Statement("DELETE FROM setups WHERE kind = 'feed' AND feed_id = ?");
    auto dropFeed = db.Statement("DELETE FROM feeds WHERE id = ?");
    if (!dropSetups->BindInt(0, static_cast<int>(removed.id)) ||
        !dropFeed->BindInt(0, static_cast<int>(removed.id))) {
        return failed(Unbound());
    }
    if (!dropSetups->Execute()) return failed(dropSetups->LastResult());
    if (!dropFeed->Execute()) return failed(dropFeed->LastResult());
    if (!transaction.Commit()) return failed(db.LastStep());
    // Set only once everything has been committed.
    setupsRemoved = static_cast<size_t>(std::strtoull(countText.c_str(), nullptr, 10));
    return true;
}

// The setups fetched from one feed, in name order; on a failed step the rows read so far are
// returned with the problem set.
std::vector<Setup> SetupStore::FeedSetups(int64_t feedId) {
    std::vector<Setup> setups;
    if (!Open()) return setups;
    auto st = impl_->db.Statement("SELECT " + ReadColumnList() +
                                  " FROM setups WHERE kind = 'feed' AND feed_id = ? ORDER BY name");
    st->BindInt(0, static_cast<int>(feedId));
    while (st->NextRow()) setups.push_back(SetupOfRow(*st));
    if (st->LastResult().code != SQLITE_DONE) {
        problem_ = StoreProblem::Failed;
        problemText_ = "The setups store " + Path() + " could not be read (" +
                       st->LastResult().text + ").";
    }
    return setups;
}

// Puts the feed's setups in place of those fetched before: all of them are deleted and `setups`
// inserted, in one transaction, so a failure leaves the earlier set. A name fetched before keeps
// its id; new names get new ids, and names no longer listed are gone.
bool SetupStore::ReplaceFeedSetups(const FollowedFeed& feed, const std::vector<Setup>& setups) {
    if (!Open()) return false;
    CDbSQLite& db = impl_->db;
    auto failed = [&](const SqlResult& step) {
        Fail(step, "The setups of the feed \"" + feed.name + "\" could not be stored", "in");
        return false;
    };
    Transaction transaction(db, TransactionKind::Immediate);
    if (!transaction.Begun()) return failed(db.LastStep());
    // The ids of the names fetched before: a setup that stays keeps its number.
    std::vector<std::pair<std::string, int64_t>> known;
    {
        auto st = db.Statement("SELECT name, id FROM setups WHERE kind = 'feed' AND feed_id = ?");
        if (!st->BindInt(0, static_cast<int>(feed.id))) return failed(Unbound());
        while (st->NextRow()) known.emplace_back(st->ColumnText(0), st->ColumnInt(1));
        if (st->LastResult().code != SQLITE_DONE) return failed(st->LastResult());
    }
    auto clear = db.Statement("DELETE FROM setups WHERE kind = 'feed' AND feed_id = ?");
    if (!clear->BindInt(0, static_cast<int>(feed.id))) return failed(Unbound());
    if (!clear->Execute()) return failed(clear->LastResult());
    for (const Setup& setup : setups) {
        Setup row = setup;
        row.kind = SetupKind::Fetched;
        row.feedId = feed.id;
        int64_t keepId = 0;
        // Each name has at most one id here, as the setups_feed_name index allows one row per name
        // and feed.
        for (const auto& k : known) {
            if (k.first == row.name) keepId = k.second;
        }
        auto insert = db.Statement("INSERT INTO setups (" + ColumnList() + ") VALUES (" +
                                   Placeholders(kColumnCount) + ")");
        const bool bound = (keepId != 0 ? insert->BindInt(0, static_cast<int>(keepId))
                                        : insert->BindNull(0)) &&
                           BindSetup(*insert, row);
        if (!bound) return failed(Unbound());
        if (!insert->Execute()) return failed(insert->LastResult());
    }
    if (!transaction.Commit()) return failed(db.LastStep());
    return true;
}

RenameOutcome SetupStore::Rename(int64_t id, const std::string& name) {
    if (!Open()) return RenameOutcome::Failed;
    CDbSQLite& db = impl_->db;
    auto failed = [&](const SqlResult& step) {
        Fail(step, "The setup could not be renamed", "in");
        return RenameOutcome::Failed;
    };
    Transaction transaction(db, TransactionKind::Immediate);
    if (!transaction.Begun()) return failed(db.LastStep());
    // Ids outside 1..INT_MAX cannot be in the store and cannot be bound; they read as not found.
    if (id <= 0 || id > INT_MAX) return RenameOutcome::NotFound;
    {
        auto here = db.Statement("SELECT kind FROM setups WHERE id = ?");
        here->BindInt(0, static_cast<int>(id));
        if (!here->NextRow()) {
            problem_ = StoreProblem::None;
            problemText_ = "There is no setup " + std::to_string(id) + " in " + Path() + ".";
            return RenameOutcome::NotFound;
        }
        // A fetched setup belongs to its feed: the next fetch would undo a new name.
        if (here->ColumnText(0) == "feed") {
            // Reported as NotFound, with a text saying why, so that nothing is renamed.
            problem_ = StoreProblem::None;
            problemText_ = "Setup " + std::to_string(id) +
                           " was fetched from a feed and keeps the feed's name; export it "
                           "and import it to keep a copy of your own.";
            return RenameOutcome::NotFound;
        }
        // The setup itself may already carry the name; only another saved setup's name is a clash.
        auto same = db.Statement("SELECT id FROM setups WHERE kind = 'saved' AND name = ? AND id != ?");
        same->BindText(0, name);
        same->BindInt(1, static_cast<int>(id));
        if (same->NextRow()) {
            problem_ = StoreProblem::None;
            problemText_ = "A setup named \"" + name + "\" is already saved.";
            return RenameOutcome::NameTaken;
        }
    }
    // Renaming also makes an automatic setup a saved one, which KeepAutomatic's pruning then
    // leaves alone.
    auto rename = db.Statement("UPDATE setups SET name = ?, kind = 'saved' WHERE id = ?");
    if (!rename->BindText(0, name) || !rename->BindInt(1, static_cast<int>(id))) {
        return failed(Unbound());
    }
    if (!rename->Execute()) return failed(rename->LastResult());
    if (!transaction.Commit()) return failed(db.LastStep());
    return RenameOutcome::Renamed;
}

// Words a failed write step for the user: Explain's words after "couldNot: " when it has any, else
// "couldNot where path (SQLite's text)", such as "The setup could not be saved in" followed by the
// path and SQLite's text in brackets.
void SetupStore::Fail(const SqlResult& step, const std::string& couldNot, const char* where) {
    if (auto explained = Explain(step, StepUse::Writing, Path(), folder_)) {
        problem_ = explained->problem;
        problemText_ = couldNot + ": " + explained->text;
        return;
    }
    problem_ = StoreProblem::Failed;
    problemText_ = couldNot + " " + where + " " + Path() + " (" + step.text + ").";
}

}  // namespace komba
