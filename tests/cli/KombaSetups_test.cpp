// `komba setups ...`, `komba team ...` and the automatic snapshots, run as
// programs against escsim with a data folder and an asset folder of the test's own.
#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "settings/ParameterCatalogue.h"
#include "setups/Json.h"
#include "sim/EscProfile.h"
#include "sim/ProfileText.h"
#include "sim/TestFirmware.h"
#include "tests/cli/JsonFields.h"
#include "tests/cli/KombaRun.h"
#include "tests/support/EscsimProcess.h"

namespace komba::test {
namespace {

// The default simulated ESC under the name the firmware chooser offers "r-"
// images for.
const char kBenchProfile[] = "version = \"Solvanta-R\"\n";
const char kImage[] = "r-mod1 V30.spg";

bool Sql(const std::string& path, const std::string& sql) {
    sqlite3* db = nullptr;
    const bool ok = sqlite3_open(path.c_str(), &db) == SQLITE_OK &&
                    sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr) == SQLITE_OK;
    return sqlite3_close(db) == SQLITE_OK && ok;
}

// Team setting 12 (driver 0) and 15 (driver 2): items 1..15 as the table stores them.
const int kTeam12Items[16] = {0, 2, 1, 2, 7, 3, 0, 4, 5, 2, 1, 3, 3, 3, 3, 3};

// escsim, a data folder for the setups store and an asset folder with a team
// database and a firmware image.
struct Bench {
    explicit Bench(const std::string& profile = kBenchProfile, std::vector<std::string> extra = {}) {
        WriteWholeFile(dir.File("esc.profile"), profile);
        std::vector<std::string> args = {"--profile", dir.File("esc.profile"), "--log",
                                         dir.File("frames.log"), "--state", dir.File("state")};
        args.insert(args.end(), extra.begin(), extra.end());
        sim = std::make_unique<EscsimProcess>(KOMBA_ESCSIM_PATH, args);
        ::mkdir(assets().c_str(), 0700);
        ::mkdir(data().c_str(), 0700);
    }
    std::string assets() const { return dir.File("assets"); }
    std::string data() const { return dir.File("data"); }
    std::string store() const { return data() + "/setups.sqlite"; }

    void AddTeamDatabase() {
        std::string items;
        for (int i = 1; i <= 15; ++i) items += ", " + std::to_string(kTeam12Items[i]);
        ASSERT_TRUE(Sql(assets() + "/db.sqlite", ReadWholeFile(KOMBA_TEAM_SCHEMA)));
        ASSERT_TRUE(Sql(assets() + "/db.sqlite",
                        "INSERT INTO TeamSetting VALUES (12, 0, 'Mod 1/10', '2026-11-02', "
                        "'MOD1', 'Solvanta-R'" + items + ", 0);"
                        "INSERT INTO TeamSetting VALUES (15, 2, 'Stock', '2026-11-20', 'STO1', "
                        "'Solvanta-S', 1, 1, 1, 1, 1, 0, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1);"));
    }
    void AddImage(int blocks) {
        sim::SpgRequest r;
        r.blocks = blocks;
        sim::SpgFile f;
        std::string error;
        ASSERT_TRUE(sim::BuildSpg(r, f, error)) << error;
        WriteWholeFile(assets() + "/" + kImage, f.text);
    }
    KombaResult Run(const std::vector<std::string>& args, const std::string& data = "") {
        std::vector<std::string> all = {"--port", sim->path(), "--assets", assets(), "--data",
                                        data.empty() ? this->data() : data};
        all.insert(all.end(), args.begin(), args.end());
        return RunKomba(all, {}, 60000);
    }
    // What the simulated ESC holds now.
    sim::EscProfile Held() const {
        sim::EscProfile p = sim::DefaultProfile();
        std::string error;
        EXPECT_TRUE(sim::ParseProfile(ReadWholeFile(dir.File("state")), p, error)) << error;
        return p;
    }
    // Frames of more than one byte: only writes (and loader records) have them.
    size_t WriteFrames() const {
        size_t n = 0;
        for (const std::string& line : LogLines(dir.File("frames.log"))) {
            if (line.find(' ') != std::string::npos) ++n;
        }
        return n;
    }

    TempDir dir;
    std::unique_ptr<EscsimProcess> sim;
};

// The option the ESC holds for parameter n, from its settings dump.
int HeldOption(const sim::EscProfile& p, int n) {
    const ParameterInfo* info = FindParameter(n);
    const uint8_t code = p.settings[static_cast<size_t>(info->dumpByte)];
    return SettingsOption(n, code);
}

std::vector<std::string> SetupNames(const std::string& listJson) {
    JsonValue j;
    std::string error;
    std::vector<std::string> names;
    if (!ParseJson(listJson, j, error) || !j.IsArray()) return {"<not a JSON array>"};
    for (const JsonValue& s : j.items()) names.push_back(Text(s, "name"));
    return names;
}

bool AnyStartsWith(const std::vector<std::string>& names, const std::string& prefix) {
    for (const std::string& n : names) {
        if (n.rfind(prefix, 0) == 0) return true;
    }
    return false;
}

// Every command of the library, in the order a user might run them against one
// ESC: each case's exit status, a line it must print and, where it writes, what
// the ESC holds afterwards.
// An export replaces only a regular file: a FIFO, a device or a folder in its
// way is refused, left as it was, and nothing is written beside it.
TEST(KombaSetups, AnExportWritesOnlyARegularFileOrANewName) {
    Bench b;
    ASSERT_TRUE(b.sim->ok());
    ASSERT_EQ(b.Run({"setups", "save", "base"}).status, 0);
    const std::string fifo = b.dir.File("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string linked = b.dir.File("link-to-pipe");
    ASSERT_EQ(::symlink(fifo.c_str(), linked.c_str()), 0);
    const std::string folder = b.dir.File("folder");
    ASSERT_EQ(::mkdir(folder.c_str(), 0700), 0);
    // A copy of the null device; only root may make one.
    const std::string device = b.dir.File("null");
    const bool haveDevice = ::mknod(device.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0;
    struct Case {
        std::string path;
        mode_t type;  // what lstat must still find there
    };
    std::vector<Case> cases = {{fifo, S_IFIFO}, {linked, S_IFLNK}, {folder, S_IFDIR}};
    if (haveDevice) cases.push_back({device, S_IFCHR});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        for (bool force : {false, true}) {
            std::vector<std::string> args = {"setups", "export", "base", c.path};
            if (force) args.push_back("--force");
            KombaResult r = b.Run(args);
            EXPECT_EQ(r.status, 1) << r.err;
            EXPECT_NE(r.err.find("is not a regular file"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("Nothing was written."), std::string::npos) << r.err;
            struct stat st {};
            ASSERT_EQ(::lstat(c.path.c_str(), &st), 0);
            EXPECT_EQ(st.st_mode & S_IFMT, c.type);
            EXPECT_NE(::lstat((c.path + ".komba-part").c_str(), &st), 0);
        }
    }
    struct stat st {};
    ASSERT_EQ(::stat(fifo.c_str(), &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// A team setting stored before its values were checked, with none an ESC can
// take: apply fails and sends nothing, whatever was out of range.
// A store another komba keeps locked is fine where it is: the message says to try
// again and points nowhere else (another folder would hide the user's setups).
TEST(KombaSetups, AStoreInUseSaysSoWithoutSendingTheUserElsewhere) {
    Bench b;
    ASSERT_EQ(b.Run({"setups", "save", "base"}).status, 0);
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(b.store().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN EXCLUSIVE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"setups", "list"}, {"setups", "save", "second"}}) {
        const KombaResult r = b.Run(args);
        EXPECT_NE(r.status, 0) << args.back();
        EXPECT_NE(r.err.find("in use by another komba"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("--data"), std::string::npos) << r.err;
    }
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);
}

TEST(KombaSetups, ATeamSettingWithNothingToSendFails) {
    Bench b;
    ASSERT_TRUE(b.sim->ok());
    ASSERT_TRUE(Sql(b.assets() + "/db.sqlite", ReadWholeFile(KOMBA_TEAM_SCHEMA)));
    const struct {
        int code;
        int value;
    } cases[] = {{31, 99}, {32, 250}, {33, -1}, {34, 0}};
    for (const auto& c : cases) {
        const std::string v = std::to_string(c.value);
        std::string items;
        for (int i = 1; i <= 15; ++i) items += ", " + (i == 6 ? std::string("0") : v);
        ASSERT_TRUE(Sql(b.assets() + "/db.sqlite",
                        "INSERT INTO TeamSetting VALUES (" + std::to_string(c.code) +
                            ", 0, 'Mod', '2026-11-02', 'MOD1', 'Solvanta-R'" + items + ", 0);"));
    }
    for (const auto& c : cases) {
        SCOPED_TRACE(c.value);
        KombaResult r = b.Run({"--yes", "team", "apply", std::to_string(c.code)});
        EXPECT_EQ(r.status, 1) << r.err;
        EXPECT_EQ(r.err.find("Send OK"), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("nothing was sent"), std::string::npos) << r.err;
        EXPECT_EQ(b.WriteFrames(), 0u);
    }
}

TEST(KombaSetups, EveryCommandAgainstTheSimulator) {
    Bench b;
    ASSERT_TRUE(b.sim->ok());
    b.AddTeamDatabase();
    b.AddImage(6);
    const std::string exported = b.dir.File("changed.json");
    WriteWholeFile(b.dir.File("bad.json"), "{\"parameters\": [1, 2]}");
    const sim::EscProfile factory = sim::DefaultProfile();
    sim::EscProfile beforeTeam;  // what the ESC held before the team setting was sent

    using Check = std::function<void(Bench&, const KombaResult&)>;
    struct Case {
        std::vector<std::string> args;
        int status;
        const char* out;  // a line of stdout; "" none
        const char* err;  // a line of stderr; "" none
        Check check;
    };
    const Check noWrite = [](Bench& bench, const KombaResult&) {
        EXPECT_EQ(bench.WriteFrames(), 0u) << "nothing written yet";
    };
    const Check heldAsFactory = [&factory](Bench& bench, const KombaResult&) {
        EXPECT_EQ(bench.Held().settings, factory.settings);
        EXPECT_EQ(bench.Held().custom, factory.custom);
    };
    const std::vector<Case> cases = {
        {{"setups", "list"}, 0, "", "No setups in", noWrite},
        {{"team", "list", "--assets", b.dir.File("none")}, 0, "", "There is no team database",
         nullptr},
        {{"setups", "save", "base"}, 0, "", "Saved the ESC's settings as 'base' (setup 1)",
         noWrite},
        {{"setups", "save", "base"}, 1, "", "A setup named 'base' exists already; --force", noWrite},
        {{"setups", "save", "base", "--force", "--note", "club, high grip"}, 0, "",
         "Saved the ESC's settings as 'base'", noWrite},
        {{"setups", "save", "42"}, 2, "", "would be taken for a setup's id", noWrite},
        {{"setups", "show", "base"}, 0, "Note:         club, high grip", "", noWrite},
        {{"setups", "show", "base"}, 0,
         "  5  ABS                        Brake Strength             12/12   Custom: 75%", "",
         nullptr},
        {{"send", "--set", "ABS=3", "--rotation", "CW"}, 0, "  5  ABS ",
         "Kept the settings on the ESC as 'before send ",
         [](Bench& bench, const KombaResult&) {
             EXPECT_EQ(HeldOption(bench.Held(), 5), 3);
             EXPECT_EQ(bench.Held().settings[12], 0);  // rotation CW
         }},
        {{"setups", "list"}, 0, "before send", "", nullptr},
        {{"setups", "diff", "base"}, 1, "  5  Brake Strength", "", nullptr},
        {{"setups", "diff", "base"}, 1, "     Motor Rotation", "", nullptr},
        {{"setups", "save", "changed"}, 0, "", "Saved the ESC's settings as 'changed'", nullptr},
        {{"setups", "diff", "base", "changed"}, 1, "2 items differ:", "", nullptr},
        {{"setups", "diff", "base", "base"}, 0, "'base' and 'base' hold the same settings.", "",
         nullptr},
        {{"setups", "diff", "base", "nothing"}, 2, "", "There is no setup 'nothing'", nullptr},
        {{"setups", "show", "changed", "--json"}, 0, "\"rotationText\": \"CW\"", "", nullptr},
        {{"setups", "apply", "base"}, 0, "  5  ABS ",
         "Taking the values of 14 items and the motor rotation.", heldAsFactory},
        {{"setups", "diff", "base"}, 0, "'base' and 'the ESC' hold the same settings.", "",
         nullptr},
        {{"setups", "apply", "nothing"}, 1, "", "There is no setup 'nothing'", nullptr},
        {{"setups", "export", "changed", exported}, 0, "", "Wrote 'changed' to", nullptr},
        {{"setups", "export", "changed", exported}, 1, "", "exists; --force overwrites it",
         nullptr},
        {{"setups", "export", "changed", exported, "--force"}, 0, "", "Wrote 'changed'", nullptr},
        {{"setups", "export", "changed", b.store(), "--force"}, 1, "",
         "is the setups store itself", nullptr},
        {{"setups", "export", "changed", b.dir.File("no-such-folder/x.json")}, 1, "",
         "Cannot write ", nullptr},
        {{"setups", "import", exported}, 1, "", "A setup named 'changed' exists already", nullptr},
        {{"setups", "import", exported, "--name", "imported"}, 0, "", "Imported ", nullptr},
        {{"setups", "diff", "changed", "imported"}, 0, "hold the same settings", "", nullptr},
        {{"setups", "import", b.dir.File("bad.json")}, 1, "", "not a settings backup", nullptr},
        {{"setups", "import", b.dir.File("none.json")}, 1, "", "No such file or directory",
         nullptr},
        {{"setups", "delete", "imported"}, 0, "", "Deleted 'imported'", nullptr},
        {{"setups", "show", "imported"}, 1, "", "There is no setup 'imported'", nullptr},
        {{"setups", "delete", "imported"}, 1, "", "There is no setup 'imported'", nullptr},
        {{"send", "--defaults"}, 0, "", "as 'before defaults ",
         [&beforeTeam](Bench& bench, const KombaResult&) { beforeTeam = bench.Held(); }},
        {{"team", "list"}, 0, "   12  ", "", nullptr},
        {{"team", "list", "--json"}, 0, "\"class\": \"Stock\"", "", nullptr},
        {{"team", "show", "12"}, 0, "Team setting: 12", "", nullptr},
        {{"team", "show", "99"}, 1, "", "There is no team setting with code 99", nullptr},
        {{"team", "apply", "99"}, 1, "", "There is no team setting with code 99", nullptr},
        {{"team", "apply", "12"}, 0, "", "Taking the values of 10 items.",
         [&beforeTeam](Bench& bench, const KombaResult&) {
             // The panel's items 1 to 10 take the team setting's values (the
             // item columns are in another order); 11 to 14 stay as they were.
             const int itemOfParameter[11] = {0, 2, 1, 3, 4, 7, 8, 5, 10, 9, 11};
             const sim::EscProfile held = bench.Held();
             for (int n = 1; n <= 10; ++n) {
                 EXPECT_EQ(HeldOption(held, n), kTeam12Items[itemOfParameter[n]]) << n;
             }
             for (int n = 11; n <= 14; ++n) {
                 EXPECT_EQ(HeldOption(held, n), HeldOption(beforeTeam, n)) << n;
             }
             EXPECT_EQ(held.settings[12], beforeTeam.settings[12]) << "rotation";
         }},
        {{"--yes", "flash", kImage}, 0, "", "as 'before firmware update ",
         nullptr},
        {{"setups", "list", "--json"}, 0, "", "",
         [](Bench&, const KombaResult& r) {
             const std::vector<std::string> names = SetupNames(r.out);
             EXPECT_TRUE(AnyStartsWith(names, "before send ")) << r.out;
             EXPECT_TRUE(AnyStartsWith(names, "before defaults ")) << r.out;
             EXPECT_TRUE(AnyStartsWith(names, "before firmware update ")) << r.out;
         }},
    };
    for (const Case& c : cases) {
        std::string line = "komba";
        for (const std::string& a : c.args) line += " " + a;
        SCOPED_TRACE(line);
        const KombaResult r = b.Run(c.args);
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        if (*c.out) {
            EXPECT_NE(r.out.find(c.out), std::string::npos) << r.out;
        }
        if (*c.err) {
            EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
        }
        if (c.check) c.check(b, r);
    }

    // The store's folder may also come from the environment.
    const KombaResult fromEnv = RunKomba({"setups", "list"}, {{"KOMBA_DATA", b.data()}});
    EXPECT_EQ(fromEnv.status, 0) << fromEnv.err;
    EXPECT_NE(fromEnv.out.find("  base  "), std::string::npos) << fromEnv.out;
}

// The flash puts the factory defaults on the ESC; --restore brings back what it
// held before, except where the new firmware offers another number of options.
TEST(KombaSetups, FlashRestoreBringsBackThePreFlashSettings) {
    // The new firmware offers Turbo Slope (dump byte 16) with eight options, not seven.
    const int changed = 10;
    ASSERT_EQ(FindParameter(changed)->dumpByte, 16);
    Bench b(kBenchProfile, {"--flashed-count", "16:8"});
    ASSERT_TRUE(b.sim->ok());
    b.AddImage(6);
    const sim::EscProfile original = b.Held();
    const sim::EscProfile factory = sim::DefaultProfile();

    const KombaResult r = b.Run({"--yes", "flash", kImage, "--restore"});
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.err.find("Download Success"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Kept the settings on the ESC as 'before firmware update "),
              std::string::npos)
        << r.out;
    EXPECT_NE(r.err.find("Restored 13 items and the motor rotation from 'before firmware update "),
              std::string::npos)
        << r.err;
    EXPECT_NE(r.err.find("Left at the new firmware's defaults (its number of options differs): "
                         "Turbo Slope.\n"),
              std::string::npos)
        << r.err;

    const sim::EscProfile held = b.Held();
    EXPECT_NE(held.checksum1[0] << 8 | held.checksum1[1],
              original.checksum1[0] << 8 | original.checksum1[1])
        << "flashed";
    EXPECT_EQ(held.counts[16], 8);
    for (int n = 1; n <= 14; ++n) {
        const size_t byte = static_cast<size_t>(FindParameter(n)->dumpByte);
        const int expected = n == changed ? DefaultOption(n, factory.defaults[byte])
                                          : HeldOption(original, n);
        EXPECT_EQ(HeldOption(held, n), expected) << n;
    }
    EXPECT_EQ(held.settings[kRotationDumpByte], original.settings[kRotationDumpByte]);
    // Brake strength's custom value (the profile's 75 %) came back with it.
    const size_t brake = static_cast<size_t>(FindParameter(5)->customOffset);
    EXPECT_EQ(held.custom[brake + 1], original.custom[brake + 1]);
    EXPECT_EQ(held.custom[brake + 1], 75);

    const KombaResult list = b.Run({"setups", "list", "--json"});
    ASSERT_EQ(list.status, 0) << list.err;
    const std::vector<std::string> names = SetupNames(list.out);
    EXPECT_EQ(names.size(), 1u) << list.out << "the restore's own send keeps nothing";
    EXPECT_TRUE(AnyStartsWith(names, "before firmware update ")) << list.out;
    // A flash that fails restores nothing and says where the settings are.
    Bench failing(kBenchProfile, {"--loader-silent-from", "3"});
    ASSERT_TRUE(failing.sim->ok());
    failing.AddImage(6);
    const KombaResult failed = failing.Run({"--yes", "flash", kImage, "--restore"});
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find("Nothing was restored. The settings from before the flash are kept "
                              "as 'before firmware update "),
              std::string::npos)
        << failed.err;
    EXPECT_EQ(failed.err.find("Download Success"), std::string::npos) << failed.err;
}

// diff keeps 1 for "different": an ESC lost during its read is trouble (2),
// where the same loss fails `read` with 1.
TEST(KombaSetups, DiffAgainstAnEscLostDuringTheReadIsTrouble) {
    Bench saved;
    ASSERT_TRUE(saved.sim->ok());
    ASSERT_EQ(saved.Run({"setups", "save", "base"}).status, 0);
    const struct {
        const char* command;
        int status;
    } cases[] = {{"read", 1}, {"setups", 2}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.command);
        // The third settings dump asked for is the read's: the ESC goes away there.
        Bench lost(kBenchProfile, {"--exit-on", "216:3"});
        ASSERT_TRUE(lost.sim->ok());
        std::vector<std::string> args{c.command};
        if (c.status == 2) args = {"setups", "diff", "base"};
        const KombaResult r = lost.Run(args, saved.data());
        EXPECT_EQ(r.status, c.status) << r.out << r.err;
        EXPECT_NE(r.err.find("went away"), std::string::npos) << r.err;
    }
}

// A store komba cannot use is named with its problem and the way out, every
// write to the ESC is refused, and the file stays byte for byte as it was.
TEST(KombaSetups, DamagedStoreRefusesTheWriteAndIsLeftAlone) {
    // A real store of a few setups to damage.
    Bench maker;
    ASSERT_TRUE(maker.sim->ok());
    for (const char* name : {"one", "two", "three"}) {
        ASSERT_EQ(maker.Run({"setups", "save", name}).status, 0) << name;
    }
    const std::string real = ReadWholeFile(maker.store());
    ASSERT_GT(real.size(), 4096u);
    ASSERT_TRUE(Sql(maker.store(), "PRAGMA user_version = 99;"));
    const std::string newer = ReadWholeFile(maker.store());

    struct Case {
        const char* name;
        std::string bytes;
        const char* problem;
    };
    const std::vector<Case> cases = {
        {"text", "my setups: brake 20%, punch 5\n", "is not a database"},
        {"truncated", real.substr(0, real.size() / 2), "is damaged"},
        {"newer version", newer, "was written by a newer komba"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bench b;
        ASSERT_TRUE(b.sim->ok());
        WriteWholeFile(b.store(), c.bytes);
        b.AddImage(6);
        const struct {
            std::vector<std::string> args;
            int status;
        } runs[] = {
            {{"setups", "list"}, 1},
            {{"setups", "save", "mine"}, 1},
            {{"setups", "diff", "one"}, 2},
            {{"send", "--set", "ABS=3"}, 1},
            {{"send", "--defaults"}, 1},
            {{"setups", "apply", "one"}, 1},
            {{"--yes", "flash", kImage}, 1},
        };
        for (const auto& run : runs) {
            SCOPED_TRACE(run.args[0] + " " + run.args[1]);
            const KombaResult r = b.Run(run.args);
            EXPECT_EQ(r.status, run.status) << r.out << r.err;
            EXPECT_NE(r.err.find(c.problem), std::string::npos) << r.err;
            EXPECT_NE(r.err.find(b.store()), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("--data DIR"), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find("Kept the settings"), std::string::npos) << r.err;
        }
        EXPECT_EQ(b.WriteFrames(), 0u);
        EXPECT_EQ(b.Held().settings, sim::DefaultProfile().settings);
        EXPECT_EQ(b.Held().checksum1[0], sim::DefaultProfile().checksum1[0]) << "flashed";
        EXPECT_TRUE(ReadWholeFile(b.store()) == c.bytes) << "the store's bytes changed";
        struct stat st {};
        EXPECT_NE(::stat((b.store() + "-journal").c_str(), &st), 0);
        EXPECT_NE(::stat((b.store() + "-wal").c_str(), &st), 0);
    }
}

}  // namespace
}  // namespace komba::test
