// `komba check-update` run as a user runs it, against a loopback server.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "tests/cli/KombaRun.h"
#include "tests/support/HttpTestServer.h"
#include "tests/update/UpdateFixture.h"

namespace komba::test {
namespace {

// Runs the komba program as a child process against a loopback HTTP test server that answers at
// one fixed path, then checks its exit status, its standard error text, the files left in a
// temporary asset folder and the rows of the team database in that folder. The fixture makes a
// fresh assets folder for each test, and Run always puts --assets with that folder in front of the
// test's arguments and sets no_proxy. Publish sets what the server answers at kPath, so a test
// publishes before it runs komba. The table-driven tests point the assets member at a new folder
// for each case, and Run then uses that folder.
const char kPath[] = "/solvanta/XX_update.xml";

// A plain substring test for stderr checks, because komba's output holds more lines than the one a
// check looks for.
bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

// Holds one test server, one temporary directory and the path of its assets folder; gtest builds a
// new fixture for each test, so routes and files from one test never reach another.
class KombaCheckUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        // A server that failed to start would make every later expectation fail for an unrelated
        // reason, so the test stops here.
        ASSERT_TRUE(server.ok());
        assets = dir.File("assets");
        // mkdir fails if the folder already exists, and a nonzero result ends the test before
        // komba runs.
        ASSERT_EQ(::mkdir(assets.c_str(), 0700), 0);
    }
    // Each call sets the answer that later requests for kPath get; the body goes out with the
    // response's default status and headers.
    void Publish(const std::string& body) {
        HttpResponse r;
        r.body = body;
        server.Serve(kPath, r);
    }
    // The test's arguments come after --assets, so global options such as --yes or --trace that a
    // test lists first still stand before the command name. env is taken by value, so the no_proxy
    // entry added here never reaches the caller's map.
    KombaResult Run(std::vector<std::string> args, std::map<std::string, std::string> env = {}) {
        std::vector<std::string> all = {"--assets", assets};
        all.insert(all.end(), args.begin(), args.end());
        env["no_proxy"] = "*";  // the server is on this machine, whatever the proxy
        return RunKomba(all, env);
    }

    HttpTestServer server;
    TempDir dir;
    std::string assets;
};

// Trace: the database already holds code 5, and the description offers 4, 8 and 6. Only 8 and 6
// are above the highest stored code, which gives 2 new records. Without --yes the answer is no,
// komba exits 1 and stores nothing; with --yes both are stored after the existing row in published
// order, and a third run finds nothing above 8.
TEST_F(KombaCheckUpdateTest, TeamSettingsAreStoredOnceWithYes) {
    const std::string db = assets + "/db.sqlite";
    ASSERT_TRUE(MakeTeamDatabase(db));
    // This row sets the highest stored code, 5, that the check compares the published codes
    // against.
    ASSERT_TRUE(Sql(db, "INSERT INTO TeamSetting (code, item6) VALUES (5, 0)").empty());
    Publish(Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0)),
                         Element("TeamSetting", TeamEntry("8", "Olen", 10)),
                         Element("TeamSetting", TeamEntry("6", "Dura", 20))}));
    const std::vector<std::string> args = {"check-update", "team", "--url", server.Url(kPath)};

    KombaResult no = Run(args);
    EXPECT_EQ(no.status, 1) << no.err;
    EXPECT_TRUE(Contains(no.err, "check update TeamSetting: 2 new Record(s) no")) << no.err;
    // Still only the row inserted above, because the answer was no.
    EXPECT_EQ(StoredTeamSettings(db).size(), 1u);

    std::vector<std::string> withYes = args;
    // --yes goes first, so it stays a global option ahead of check-update.
    withYes.insert(withYes.begin(), "--yes");
    KombaResult yes = Run(withYes);
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_TRUE(Contains(yes.err, "check update TeamSetting: 2 new Record(s) yes")) << yes.err;
    EXPECT_TRUE(Contains(yes.err, "Check Update TeamSetting: Update Success")) << yes.err;
    const auto rows = Sql(db, "SELECT code, driver, item6 FROM TeamSetting ORDER BY rowid");
    // Rows come back in insertion order; the driver of the first row is NULL because only code and
    // item6 were set when it was inserted.
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"5", "NULL", "0"}, {"8", "2", "0"}, {"6", "1", "0"}}));

    KombaResult again = Run(withYes);
    EXPECT_EQ(again.status, 0) << again.err;
    // Compared as a whole: with nothing new, komba prints exactly this one line and asks nothing.
    EXPECT_EQ(again.err, "check update TeamSetting: No need to update\n");
    EXPECT_EQ(StoredTeamSettings(db).size(), 3u);
}

// Sizes 100 and 250 give 350kb. have.spg already exists, so it counts neither as new nor in the
// total, and ../../evil.spg is refused by name, which leaves two files to write.
TEST_F(KombaCheckUpdateTest, FirmwareFilesAreWrittenIntoTheAssetFolder) {
    PutFile(assets + "/have.spg", "mine");
    // The explicit length 9 keeps the zero byte and the byte after it, which a conversion from a
    // plain literal would stop before, so the file has to be written byte for byte.
    const std::string content = std::string(":1000\r\n\x00\xff", 9) + "end";
    Publish(Description({Element("Firmware", FirmwareEntry("100", "have.spg", "theirs")),
                         Element("Firmware", FirmwareEntry("100", "one.spg", "1")),
                         Element("Firmware", FirmwareEntry("250", "two.spg", content)),
                         Element("Firmware", FirmwareEntry("9", "../../evil.spg", "x"))}));
    KombaResult r =
        Run({"--yes", "--trace", "check-update", "firmware", "--url", server.Url(kPath)});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(Contains(r.err, "check update Firmware: 2 new Record(s) Total Sizes 350kb yes"))
        << r.err;
    EXPECT_TRUE(Contains(r.err, "Check Update Firmware: Update Success")) << r.err;
    // The refused name shows on stderr because --trace is given.
    EXPECT_TRUE(Contains(r.err, "trace: refused file name: ../../evil.spg")) << r.err;
    EXPECT_EQ(FileText(assets + "/one.spg"), "1");
    EXPECT_EQ(FileText(assets + "/two.spg"), content);
    // The existing file keeps its own text and is not replaced with the published one.
    EXPECT_EQ(FileText(assets + "/have.spg"), "mine");
    // The refused name must not create a file above the assets folder or at an absolute path.
    EXPECT_FALSE(Exists(dir.File("evil.spg")));
    EXPECT_FALSE(Exists("/tmp/evil.spg"));
}

// --update-host wins over KOMBA_UPDATE_HOST, whose port 1 would fail if it were used; without the
// option the environment value is used. Both runs reach the same server, which records each
// request for the header checks below.
TEST_F(KombaCheckUpdateTest, TheServerComesFromTheCommandLineOrTheEnvironment) {
    Publish(Description({}));
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    KombaResult byOption = Run({"check-update", "firmware", "--update-host", host},
                               {{"KOMBA_UPDATE_HOST", "127.0.0.1:1"}});
    EXPECT_EQ(byOption.status, 0) << byOption.err;
    // An empty description offers nothing, so the run succeeds with this single line.
    EXPECT_EQ(byOption.err, "check update Firmware: No need to update\n");
    KombaResult byEnvironment = Run({"check-update", "firmware"}, {{"KOMBA_UPDATE_HOST", host}});
    EXPECT_EQ(byEnvironment.status, 0) << byEnvironment.err;
    const std::vector<HttpRequest> requests = server.Requests();
    // Exactly two requests, one for each run, so neither run fetched more than once.
    ASSERT_EQ(requests.size(), 2u);
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.requestLine, "GET /solvanta/XX_update.xml HTTP/1.1");
        EXPECT_EQ(request.headers.at("user-agent"), "WebGrab demo");
        // The Host header carries the host:port text given on the command line or in the
        // environment.
        EXPECT_EQ(request.headers.at("host"), host);
    }
}

// A port where the connection cannot be made and a reply with an empty body count alike as nothing
// fetched: exit status 1, and stderr opens with the same lines, which name the URL.
TEST_F(KombaCheckUpdateTest, NothingToFetch) {
    HttpResponse empty;
    server.Serve("/empty", empty);
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + kPath;
    for (const std::string& url : {closed, server.Url("/empty")}) {
        SCOPED_TRACE(url);
        KombaResult r = Run({"--yes", "check-update", "firmware", "--url", url});
        EXPECT_EQ(r.status, 1);
        // rfind with position 0 can only match at the start, so this checks that stderr begins
        // with the expected text.
        EXPECT_EQ(r.err.rfind("HERE\nkomba: nothing came from " + url, 0), 0u) << r.err;
    }
}

// What a hostile or broken server sends never ends as a success it is not.
TEST_F(KombaCheckUpdateTest, AHostileServerIsNeverASuccess) {
    // 23 digits, more than a 32-bit or 64-bit integer can hold, so this code cannot become an int.
    const std::string huge = "12345678901234567890123";
    const std::string team = Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0)),
                                          Element("TeamSetting", TeamEntry("5", "Dura", 10))});
    struct Case {
        const char* name;
        const char* target;
        std::string body;
        long closeAfter;       // -1: the whole body
        std::string database;  // "schema", "" (none), or the file's text
        int status;
        std::vector<std::string> said;  // each part of stderr
        std::vector<std::string> absent;
        std::vector<std::string> storedCodes;  // with a schema database
    };
    // Each case names the subcommand, the body, how many bytes the server sends before it closes,
    // what db.sqlite holds beforehand, the exit status, the stderr parts that must appear, the
    // files that must not exist and the codes stored afterwards.
    const Case cases[] = {
        {"a database journal offered as firmware",
         "firmware",
         Description({Element("Firmware", FirmwareEntry("1", "db.sqlite-journal", "J")),
                      Element("Firmware", FirmwareEntry("1", "db.sqlite-wal", "W"))}),
         -1,
         "schema",
         0,
         {"check update Firmware: No need to update",
          "komba: 2 file(s) from the server refused (not a firmware file name); --trace names "
          "them."},
         {"db.sqlite-journal", "db.sqlite-wal"},
         {}},
        {"a literal wildcard name",
         "firmware",
         Description({Element("Firmware", FirmwareEntry("1", "*.spg", "x"))}),
         -1,
         "",
         0,
         {"check update Firmware: No need to update"},
         {"*.spg"},
         {}},
        {"a db.sqlite that is not a database",
         "team",
         team,
         -1,
         "This is not a database file, only some text.\n",
         1,
         {"Check Update TeamSetting: Update Failed: 0 of 2 new Record(s) stored",
          "komba: only 0 of 2 new team setting(s) were stored in "},
         {},
         {}},
        {"a code beyond the int range",
         "team",
         Description({Element("TeamSetting", TeamEntry(huge, "Vesk", 0)),
                      Element("TeamSetting", TeamEntry("8", "Dura", 10))}),
         -1,
         "schema",
         0,
         {"check update TeamSetting: 1 new Record(s) yes",
          "Check Update TeamSetting: Update Success",
          "komba: 1 team setting(s) from the server refused (code out of range)"},
         {},
         {"8"}},
        {"a description that breaks off",
         "team",
         team,
         static_cast<long>(team.size() / 2),
         "schema",
         1,
         {"HERE\nkomba: the fetch of ",
          " failed after " + std::to_string(team.size() / 2) + " bytes: ",
          "; nothing was stored.\n"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        // Run reads this member, so each case gets its own empty assets folder, and files from an
        // earlier case cannot hide a failure.
        assets = folder.File("assets");
        ASSERT_EQ(::mkdir(assets.c_str(), 0700), 0);
        const std::string database = assets + "/db.sqlite";
        // "schema" makes a real team database; any other non-empty text becomes the raw content of
        // db.sqlite, as in the not-a-database case.
        if (c.database == "schema") {
            ASSERT_TRUE(MakeTeamDatabase(database));
        } else if (!c.database.empty()) {
            PutFile(database, c.database);
        }
        HttpResponse response;
        response.body = c.body;
        // With closeAfter at half the body, the server hangs up in the middle of the transfer; the
        // check must then report the byte count reached and store nothing.
        response.closeAfter = c.closeAfter;
        server.Serve(kPath, response);
        KombaResult r = Run({"--yes", "check-update", c.target, "--url", server.Url(kPath)});
        EXPECT_EQ(r.status, c.status) << r.err;
        for (const std::string& part : c.said) EXPECT_TRUE(Contains(r.err, part)) << r.err;
        // Success text is allowed only where the expected exit status is 0.
        EXPECT_FALSE(Contains(r.err, "Update Success") && c.status != 0) << r.err;
        // Refused firmware names must not exist as files in the assets folder.
        for (const std::string& f : c.absent) EXPECT_FALSE(Exists(assets + "/" + f)) << f;
        if (c.database == "schema") {
            std::vector<std::string> codes;
            // Codes are compared in insertion order; in the out-of-range case only 8 may be
            // stored.
            for (const auto& row : Sql(database, "SELECT code FROM TeamSetting ORDER BY rowid")) {
                codes.push_back(row.at(0));
            }
            EXPECT_EQ(codes, c.storedCodes);
        }
    }
}

// Only a 200 with a whole description is news; every other answer is a failure
// that says so once, and only values an ESC can hold are stored.
TEST_F(KombaCheckUpdateTest, OnlyAWholeDescriptionWithValuesAnEscHoldsIsUsed) {
    const std::string team = Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0))});
    // Each entry changes one child of a TeamEntry, picked by index, to a value the check must
    // refuse; the refusal lines then name the code and the item, such as code 5 with ABS 99.
    Children tooMany = TeamEntry("5", "Dura", 0);
    tooMany[11].second = "99";  // ABS
    Children tooFar = TeamEntry("6", "Olen", 0);
    tooFar[7].second = "250";  // Runningmode
    Children negative = TeamEntry("7", "Vesk", 0);
    negative[6].second = "-1";  // MotorRotation
    const std::string firmware =
        Description({Element("Firmware", FirmwareEntry("1", "a.spg", "A")),
                     Element("Firmware", FirmwareEntry("1", "b.spg", "B")),
                     Element("Firmware", FirmwareEntry("1", "c.spg", "C"))});
    struct Case {
        const char* name;
        const char* target;
        int httpStatus;
        std::string body;
        bool assetsMissing;  // every firmware file then fails to be written
        std::vector<std::string> said;
        std::vector<std::string> absent;
        std::vector<std::string> storedCodes;
    };
    const Case cases[] = {
        {"a 404 whose body is XML", "team", 404, team, false,
         {"The update server 127.0.0.1:", " answered HTTP 404; nothing was changed."},
         {"No need to update", "new Record"}, {}},
        {"a 500 whose body is XML", "firmware", 500, firmware, false,
         {" answered HTTP 500; nothing was changed."}, {"No need to update", "new Record"}, {}},
        {"a 404 with an empty body", "team", 404, "", false, {" answered HTTP 404"},
         {"No need to update"}, {}},
        {"a description cut short in a whole transfer", "team", 200,
         team.substr(0, team.size() / 2), false,
         {"is not well-formed (", "; nothing was changed."}, {"No need to update"}, {}},
        {"firmware files that cannot be written", "firmware", 200, firmware, true,
         {"Check Update Firmware: Update Failed: 0 of 3 file(s) written",
          "komba: 3 firmware file(s) could not be written"},
         {"Update Success"}, {}},
        {"items outside what an ESC can hold", "team", 200,
         Description({Element("TeamSetting", tooMany), Element("TeamSetting", tooFar),
                      Element("TeamSetting", negative),
                      Element("TeamSetting", TeamEntry("8", "Dura", 10))}),
         false,
         {"check update TeamSetting: 1 new Record(s) yes",
          "komba: 3 team setting(s) from the server refused (values an ESC cannot hold)",
          "refused values of 5: ABS 99", "refused values of 6: Runningmode 250",
          "refused values of 7: MotorRotation -1"},
         {}, {"8"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        assets = folder.File("assets");
        const std::string database = assets + "/db.sqlite";
        // With assetsMissing the folder is never made, so neither the database nor any firmware
        // file can be written, and the row check below is skipped.
        if (!c.assetsMissing) {
            ASSERT_EQ(::mkdir(assets.c_str(), 0700), 0);
            ASSERT_TRUE(MakeTeamDatabase(database));
        }
        HttpResponse response;
        response.status = c.httpStatus;
        // Every status other than 200 gets a non-OK reason phrase, while the body stays valid XML,
        // so the check must turn the answer down on its status alone.
        response.reason = c.httpStatus == 200 ? "OK" : "Trouble";
        response.body = c.body;
        server.Serve(kPath, response);
        KombaResult r =
            Run({"--yes", "--trace", "check-update", c.target, "--url", server.Url(kPath)});
        // Only the case that drops the out-of-range entries and stores the remaining one ends with
        // status 0; every other case is a failure.
        EXPECT_EQ(r.status, c.name == std::string("items outside what an ESC can hold") ? 0 : 1)
            << r.err;
        for (const std::string& part : c.said) EXPECT_TRUE(Contains(r.err, part)) << r.err;
        for (const std::string& part : c.absent) EXPECT_FALSE(Contains(r.err, part)) << r.err;
        if (!c.assetsMissing) {
            std::vector<std::string> codes;
            for (const auto& row : Sql(database, "SELECT code FROM TeamSetting ORDER BY rowid")) {
                codes.push_back(row.at(0));
            }
            EXPECT_EQ(codes, c.storedCodes);
            // None of these cases may leave a firmware file behind.
            for (const char* f : {"a.spg", "b.spg", "c.spg"}) {
                EXPECT_FALSE(Exists(assets + "/" + f)) << f;
            }
        }
    }
}

// Each argument list is a usage error: exit status 2 and stderr beginning with "komba: ". The
// lists cover a missing target, the target "all", two targets, --url without a value, an empty
// --update-host, and --url given to the ports command.
TEST_F(KombaCheckUpdateTest, UsageErrors) {
    const std::vector<std::vector<std::string>> cases = {
        {"check-update"},
        {"check-update", "all"},
        {"check-update", "team", "firmware"},
        {"check-update", "team", "--url"},
        {"check-update", "team", "--update-host", ""},
        {"ports", "--url", "http://127.0.0.1/"},
    };
    for (const auto& args : cases) {
        KombaResult r = Run(args);
        EXPECT_EQ(r.status, 2) << args.back() << "\n" << r.err;
        EXPECT_EQ(r.err.rfind("komba: ", 0), 0u) << r.err;
    }
}

}  // namespace
}  // namespace komba::test
