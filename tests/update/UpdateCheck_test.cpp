// The update check against a loopback server: team settings into a database
// made from the shipped schema, firmware files into a temporary asset folder.
#include "update/UpdateCheck.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "link/StopRequest.h"
#include "teamsettings/CDbSQLite.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/HttpTestServer.h"
#include "tests/support/ProxyEnvironment.h"
#include "tests/update/UpdateFixture.h"

namespace komba::test {
namespace {

// The fixed path where the fixture publishes the description; the tests that need other answers
// serve them at other paths.
const char kPath[] = "/solvanta/XX_update.xml";

// Builds the row StoredTeamSettings should return for an entry made with TeamEntry(code, ...,
// base): the code and driver, four text columns derived from code and base, item6 as "0", then the
// TeamItem values in the table's column order. That order differs from the item's index in the
// entry, as the labels show; base shifts every value so that entries differ.
std::vector<std::string> ExpectedRow(const std::string& code, int driver, int base) {
    auto n = [base](int i) { return TeamItem(base, i); };
    return {code,
            std::to_string(driver),
            "Class " + code,
            "2024-0" + std::to_string(base + 1),
            "fw" + code,
            "Model " + code,
            n(3),   // item1 cutoff
            n(2),   // item2 running mode
            n(4),   // item3 PAC3
            n(5),   // item4 VTC3
            n(8),   // item5 reverse
            "0",    // item6
            n(6),   // item7 ABS
            n(7),   // item8 drag brake
            n(10),  // item9 overheat
            n(9),   // item10 neutral range
            n(11),
            n(12),
            n(13),
            n(14),
            n(15),
            n(1)};  // motor
}

class UpdateCheckTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        ASSERT_FALSE(dir.path().empty());
        // The assets path ends in a slash and is handed to UpdateCheck as it is; dbPath lies
        // inside that folder, next to the firmware files.
        assets = dir.File("assets") + "/";
        ASSERT_EQ(::mkdir(assets.c_str(), 0700), 0);
        dbPath = assets + "db.sqlite";
    }

    void Publish(const std::string& body) {
        HttpResponse r;
        r.headers = {{"Content-Type", "text/xml"}};
        r.body = body;
        server.Serve(kPath, r);
    }

    // Each call builds a new UpdateCheck on the same recorder and database connection, so
    // questions and messages pile up across checks until a test clears them.
    UpdateCheck Check(const std::string& url = "") {
        UpdateCheck check(host, db, assets, url.empty() ? server.Url(kPath) : url);
        check.SetFetchTimeouts(5, 5);
        return check;
    }

    std::vector<std::string> Messages() const { return host.messages; }
    // Trace lines are compared whole, including their leading and trailing newlines.
    bool Traced(const std::string& line) const {
        for (const auto& t : host.traces) {
            if (t == line) return true;
        }
        return false;
    }

    ProxyEnvironment proxies;
    HttpTestServer server;
    TempDir dir;
    std::string assets;
    std::string dbPath;
    // Records each question, caption, message and trace the check sends, and answers questions
    // with defaultAnswer, which tests set to true when the update should go ahead.
    CaptionHost host;
    CDbSQLite db;
};

// --- team settings --------------------------------------------------------

TEST_F(UpdateCheckTest, TeamSettingsNewerThanTheHighestCodeAreStoredInOrder) {
    // Trace: code 5 is stored. Entry 3 is older and entry 5 is equal, so both are skipped; the
    // Firmware and Other elements are not team settings; the entry without its first child is not
    // counted. 7, 6 and 12 are new, which gives "3 new Record(s)" and four rows afterwards.
    ASSERT_TRUE(MakeTeamDatabase(dbPath));
    ASSERT_EQ(Sql(dbPath, "INSERT INTO TeamSetting (code, driver, item6) VALUES (5, 2, 0)"),
              (std::vector<std::vector<std::string>>{}));
    Children noVersion = TeamEntry("", "Olen", 90);
    // With its first child removed, this entry is not among the new records counted below.
    noVersion.erase(noVersion.begin());
    Publish(Description({
        Element("TeamSetting", TeamEntry("3", "Vesk", 0)),      // older
        Element("Firmware", FirmwareEntry("1", "x.spg", "x")),  // the other kind
        Element("TeamSetting", TeamEntry("5", "Vesk", 0)),      // as stored
        Element("TeamSetting", TeamEntry("7", "Dura", 10)),
        Element("TeamSetting", noVersion),
        Element("TeamSetting", TeamEntry("6", "tavrik", 20)),  // lower, still new
        Element("TeamSetting", TeamEntry("12", "Tavrik", 30)),
        Element("Other", {{"Version", "99"}}),
    }));
    host.defaultAnswer = true;
    UpdateCheck check = Check();
    EXPECT_EQ(check.CheckTeamSettingUpdate(), UpdateOutcome::Updated);
    EXPECT_EQ(host.questions, (std::vector<std::string>{"3 new Record(s)"}));
    EXPECT_EQ(host.askCaptions, (std::vector<std::string>{"check update TeamSetting"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Check Update TeamSetting: Update Success"}));
    // Once the records are stored the pending list is empty again, so a later check starts from
    // the database alone.
    EXPECT_TRUE(check.PendingTeamSettings().empty());

    const auto rows = StoredTeamSettings(dbPath);
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[1], ExpectedRow("7", 1, 10));
    // 6 is lower than 7 but still above the stored 5, so newness is judged against the highest
    // code stored before the check, not against the previous entry.
    EXPECT_EQ(rows[2], ExpectedRow("6", 3, 20));
    EXPECT_EQ(rows[3], ExpectedRow("12", 0, 30));

    // Everything published is stored now.
    host.questions.clear();
    host.messages.clear();
    // The highest stored code is now 12, and nothing above it is published.
    EXPECT_EQ(check.CheckTeamSettingUpdate(), UpdateOutcome::NothingNew);
    EXPECT_TRUE(host.questions.empty());
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"check update TeamSetting: No need to update"}));
    EXPECT_EQ(StoredTeamSettings(dbPath).size(), 4u);
    // Two requests: each check fetches the description again instead of reusing the first one.
    ASSERT_EQ(server.Requests().size(), 2u);
    EXPECT_EQ(server.Requests()[0].headers.at("user-agent"), "WebGrab demo");
}

TEST_F(UpdateCheckTest, TeamChildrenAreReadInOrderIntoOneRecord) {
    ASSERT_TRUE(MakeTeamDatabase(dbPath));
    // The second entry lists Driver before Version and lacks the items: the
    // search for Driver starts after Version and fails, so the first entry's
    // driver and items carry over. Texts are stored as published.
    Publish(Description({
        Element("TeamSetting", TeamEntry("1", "Olen", 40)),
        Element("TeamSetting", {{"Driver", "Dura"},
                                {"Version", " 2 "},
                                {"Class", "O'Brien &amp; \"Co\""},
                                {"Date", "<![CDATA[<today>]]>"}}),
    }));
    host.defaultAnswer = true;
    UpdateCheck check = Check();
    EXPECT_EQ(check.CheckTeamSettingUpdate(), UpdateOutcome::Updated);
    const auto rows = StoredTeamSettings(dbPath);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], ExpectedRow("1", 2, 40));
    // The second row repeats the first one's values except the code, which loses the spaces around
    // 2, the Class text with its entity decoded, and the Date text without its CDATA wrapper.
    std::vector<std::string> second = ExpectedRow("1", 2, 40);
    second[0] = "2";
    second[2] = "O'Brien & \"Co\"";
    second[3] = "<today>";
    EXPECT_EQ(rows[1], second);
}

TEST_F(UpdateCheckTest, AnsweringNoStoresNothingAndTheNextCheckAsksAgain) {
    ASSERT_TRUE(MakeTeamDatabase(dbPath));
    // defaultAnswer is left unset here and the check ends Declined, so nothing is stored and the
    // same record is offered again on the second run.
    Publish(Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0))}));
    UpdateCheck check = Check();
    for (int run = 0; run < 2; ++run) {
        SCOPED_TRACE(run);
        EXPECT_EQ(check.CheckTeamSettingUpdate(), UpdateOutcome::Declined);
        EXPECT_TRUE(check.PendingTeamSettings().empty());
        EXPECT_EQ(StoredTeamSettings(dbPath).size(), 0u);
    }
    EXPECT_EQ(host.questions, (std::vector<std::string>{"1 new Record(s)", "1 new Record(s)"}));
    EXPECT_TRUE(Messages().empty());
}

TEST_F(UpdateCheckTest, WithoutADatabaseTheQuestionComesButNothingIsStored) {
    // No db.sqlite exists: the question is still asked and answered yes, yet the outcome is
    // NotStored, no message appears and the check does not create the file.
    Publish(Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0))}));
    host.defaultAnswer = true;
    UpdateCheck check = Check();
    EXPECT_EQ(check.CheckTeamSettingUpdate(), UpdateOutcome::NotStored);
    EXPECT_EQ(host.questions, (std::vector<std::string>{"1 new Record(s)"}));
    EXPECT_TRUE(Messages().empty());
    EXPECT_FALSE(Exists(dbPath));
}

TEST_F(UpdateCheckTest, ADatabaseThatWillNotOpenEndsTheCheckBeforeTheFetch) {
    // A directory at the database path makes the open fail; the check ends with one message and
    // sends no request, so the database is opened before the fetch.
    ASSERT_EQ(::mkdir(dbPath.c_str(), 0700), 0);  // a folder where the file belongs
    Publish(Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0))}));
    UpdateCheck check = Check();
    EXPECT_EQ(check.CheckTeamSettingUpdate(), UpdateOutcome::DatabaseFailed);
    ASSERT_EQ(Messages().size(), 1u);
    EXPECT_EQ(Messages()[0].rfind("cannot open database ", 0), 0u) << Messages()[0];
    EXPECT_TRUE(server.Requests().empty());
}

// --- firmware files -------------------------------------------------------

TEST_F(UpdateCheckTest, NewFirmwareFilesAreWrittenByteForByte) {
    // Sizes 100 and 250 make 350kb. old.spg exists, so its 999 is not counted and it keeps its
    // text, and ../escaped.spg is refused, so its 50 is not counted either.
    PutFile(assets + "old.spg", "original");
    const std::string first = ":10000000AABB\r\n:00000001FF\r\n";
    // The length 11 takes the literal's ten characters plus its closing zero byte, so the expected
    // file holds a zero byte before the text.
    const std::string second = std::string("\x01\x7f line\r\n\xff", 11) + "<tag> & more";
    Publish(Description({
        Element("Firmware", FirmwareEntry("100", "new1.spg", first)),
        Element("TeamSetting", TeamEntry("9", "Vesk", 0)),
        Element("Firmware", FirmwareEntry("999", "old.spg", "replaced")),
        Element("Firmware",
                FirmwareEntry("250", "new2.spg",
                              std::string("\x01\x7f line\r\n\xff", 11) + "&lt;tag&gt; &amp; more")),
        Element("Firmware", FirmwareEntry("50", "../escaped.spg", "x")),
    }));
    host.defaultAnswer = true;
    UpdateCheck check = Check();
    EXPECT_EQ(check.CheckFirmwareUpdate(), UpdateOutcome::Updated);
    EXPECT_EQ(host.questions, (std::vector<std::string>{"2 new Record(s) Total Sizes 350kb"}));
    EXPECT_EQ(host.askCaptions, (std::vector<std::string>{"check update Firmware"}));
    EXPECT_EQ(Messages(), (std::vector<std::string>{"Check Update Firmware: Update Success"}));
    // TotalSize keeps the kilobyte sum that the question showed.
    EXPECT_EQ(check.TotalSize(), 350);
    EXPECT_EQ(check.FailedFiles(), 0);
    EXPECT_EQ(FileText(assets + "new1.spg"), first);
    EXPECT_EQ(FileText(assets + "new2.spg"), second);
    EXPECT_EQ(FileText(assets + "old.spg"), "original");
    EXPECT_FALSE(Exists(dir.File("escaped.spg")));
    EXPECT_TRUE(Traced("\n refused file name: ../escaped.spg\n"));
    EXPECT_TRUE(Traced("\n save file success: " + assets + "new1.spg\n"));
    // Nothing but the files themselves is left in the folder.
    EXPECT_FALSE(Exists(assets + ".new1.spg.part"));
    EXPECT_FALSE(Exists(assets + ".new2.spg.part"));

    host.questions.clear();
    host.messages.clear();
    // Both new files now exist and old.spg already did, so nothing is new.
    EXPECT_EQ(check.CheckFirmwareUpdate(), UpdateOutcome::NothingNew);
    EXPECT_EQ(Messages(), (std::vector<std::string>{"check update Firmware: No need to update"}));
    EXPECT_TRUE(host.questions.empty());
}

TEST_F(UpdateCheckTest, FirmwareEntries) {
    struct Case {
        const char* name;
        std::vector<Children> entries;
        std::vector<std::string> existing;
        std::string question;  // empty: "No need to update"
        std::vector<std::pair<std::string, std::string>> written;
    };
    // Sums traced: 1 + 2 gives 3kb, and b.spg takes a.spg's content; an existing have.spg leaves
    // only 7kb; two sizes of 2000000000 would pass the int maximum, so the total stops at
    // 2147483647. Names with a parent step, a slash or backslash, a leading dot, a drive colon or
    // a control character, and an empty name, are all refused.
    const Case cases[] = {
        {"an entry without txt takes the previous content",
         {FirmwareEntry("1", "a.spg", "AAA"), {{"Filesize", "2"}, {"Filename", "b.spg"}}},
         {},
         "2 new Record(s) Total Sizes 3kb",
         {{"a.spg", "AAA"}, {"b.spg", "AAA"}}},
        {"an existing file is neither collected nor counted",
         {FirmwareEntry("100", "have.spg", "x"), FirmwareEntry("7", "c.spg", "C")},
         {"have.spg"},
         "1 new Record(s) Total Sizes 7kb",
         {{"c.spg", "C"}}},
        {"a wildcard name matching a file counts as present",
         {FirmwareEntry("5", "h*.s?g", "x")},
         {"have.spg"},
         "",
         {}},
        {"names that leave or hide in the folder are refused",
         {FirmwareEntry("1", "../up.spg", "x"), FirmwareEntry("1", "sub/in.spg", "x"),
          FirmwareEntry("1", "..\\up.spg", "x"), FirmwareEntry("1", ".hidden.spg", "x"),
          FirmwareEntry("1", "c:drive.spg", "x"), FirmwareEntry("1", "bell\x07.spg", "x"),
          FirmwareEntry("1", "", "x")},
         {},
         "",
         {}},
        {"sizes that overflow are capped",
         {FirmwareEntry("2000000000", "big1.spg", "1"),
          FirmwareEntry("2000000000", "big2.spg", "2")},
         {},
         "2 new Record(s) Total Sizes 2147483647kb",
         {{"big1.spg", "1"}, {"big2.spg", "2"}}},
        {"an entry without Filename is not collected",
         {{{"Filesize", "5"}, {"txt", "x"}}},
         {},
         "",
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string here = folder.path() + "/";
        for (const std::string& f : c.existing) PutFile(here + f, "existing");
        std::vector<std::string> elements;
        for (const Children& e : c.entries) elements.push_back(Element("Firmware", e));
        Publish(Description(elements));
        CaptionHost answers;
        answers.defaultAnswer = true;
        // These checks use the fixture's database connection, but no case touches team settings.
        UpdateCheck check(answers, db, here, server.Url(kPath));
        check.CheckFirmwareUpdate();
        if (c.question.empty()) {
            EXPECT_TRUE(answers.questions.empty());
            EXPECT_EQ(answers.messages,
                      (std::vector<std::string>{"check update Firmware: No need to update"}));
        } else {
            EXPECT_EQ(answers.questions, (std::vector<std::string>{c.question}));
        }
        for (const auto& [name, content] : c.written) EXPECT_EQ(FileText(here + name), content);
        for (const std::string& f : c.existing) EXPECT_EQ(FileText(here + f), "existing");
        // Whatever the case, a refused name may neither create a file above the folder nor a
        // subfolder inside it.
        EXPECT_FALSE(Exists(folder.File("up.spg")));
        EXPECT_FALSE(Exists(here + "sub"));
    }
}

TEST_F(UpdateCheckTest, AFileThatCannotBeWrittenFailsTheUpdate) {
    // The asset folder does not exist, so the single file cannot be written; the outcome is
    // StoreFailed, and the message gives the files written out of the total.
    Publish(Description({Element("Firmware", FirmwareEntry("1", "a.spg", "A"))}));
    host.defaultAnswer = true;
    const std::string missing = dir.File("no-such-folder") + "/";
    UpdateCheck check(host, db, missing, server.Url(kPath));
    EXPECT_EQ(check.CheckFirmwareUpdate(), UpdateOutcome::StoreFailed);
    EXPECT_EQ(check.FailedFiles(), 1);
    EXPECT_TRUE(Traced("\n save file fail: " + missing + "a.spg\n"));
    EXPECT_EQ(Messages(),
              (std::vector<std::string>{"Check Update Firmware: Update Failed: 0 of 1 file(s) written"}));
}

// --- what the server sends ------------------------------------------------

TEST_F(UpdateCheckTest, WhatArrivesDecidesTheMessage) {
    const std::string description =
        Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0)),
                     Element("Firmware", FirmwareEntry("1", "a.spg", "A"))});
    HttpResponse cut;  // broken off inside the last element
    cut.body = description;
    // Closing three bytes past the start of <txt> ends the transfer inside the last element.
    cut.closeAfter = static_cast<long>(description.find("<txt>") + 3);
    HttpResponse empty;
    HttpResponse slow;  // 10,000 bytes in several reads, still one document
    slow.body =
        Description({Element("Firmware", FirmwareEntry("1", "s.spg", std::string(9700, 'x')))});
    // 3000-byte pieces with 20 ms between them make the body arrive over several reads, which must
    // still be joined into one description.
    slow.pieceSize = 3000;
    slow.pauseMs = 20;
    struct Case {
        const char* name;
        const HttpResponse* response;  // null: a closed port
        UpdateOutcome team, firmware;
        std::string message;  // of the firmware check
    };
    // Each case runs both checks against one URL; message is the last one the firmware check
    // posts, with {host} replaced by the URL's host part.
    const Case cases[] = {
        // A 404 page is the server's failure, not its news.
        {"/missing", nullptr, UpdateOutcome::ServerRefused, UpdateOutcome::ServerRefused,
         "check update Firmware: The update server {host} answered HTTP 404; nothing was "
         "changed."},
        // Part of a description is no description: its missing end may hold
        // every new entry.
        {"/cut", &cut, UpdateOutcome::FetchFailed, UpdateOutcome::FetchFailed, "HERE"},
        {"/empty", &empty, UpdateOutcome::FetchFailed, UpdateOutcome::FetchFailed, "HERE"},
        {"closed", nullptr, UpdateOutcome::FetchFailed, UpdateOutcome::FetchFailed, "HERE"},
        {"/slow", &slow, UpdateOutcome::NothingNew, UpdateOutcome::Declined, ""},
    };
    ASSERT_TRUE(MakeTeamDatabase(dbPath));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // /missing and closed are never served; /missing gets the server's 404, as the expected
        // message shows.
        if (c.response != nullptr) server.Serve(c.name, *c.response);
        const std::string url =
            std::string(c.name) == "closed"
                ? "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + kPath
                : server.Url(c.name);
        host.messages.clear();
        UpdateCheck check = Check(url);
        EXPECT_EQ(check.CheckTeamSettingUpdate(), c.team);
        EXPECT_EQ(check.CheckFirmwareUpdate(), c.firmware);
        if (c.message.empty()) {
            // For /slow only the team check's "No need to update" appears, since the declined
            // firmware check posts no message.
            EXPECT_EQ(host.messages.size(), 1u);
        } else {
            std::string message = c.message;
            const size_t at = message.find("{host}");
            // 6 is the length of "{host}".
            if (at != std::string::npos) message.replace(at, 6, UrlHostPart(url));
            EXPECT_EQ(host.messages.back(), message);
        }
        // A failed fetch leaves exactly one message for each check, first the team check's and
        // then the firmware check's.
        if (c.team == UpdateOutcome::FetchFailed) {
            EXPECT_EQ(host.messages, (std::vector<std::string>{"HERE", "HERE"}));
        }
    }
    // questions is never cleared, so this shows that only /slow reached a question: 1kb from its
    // Filesize, declined because defaultAnswer is left unset.
    EXPECT_EQ(host.questions, (std::vector<std::string>{"1 new Record(s) Total Sizes 1kb"}));
    EXPECT_EQ(StoredTeamSettings(dbPath).size(), 0u);
}

// A connection failure leaves a FetchStatus text that mentions connect, and the same text is
// traced with the session's prefix.
TEST_F(UpdateCheckTest, AFailedFetchKeepsItsReason) {
    const std::string url =
        "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + kPath;
    UpdateCheck check = Check(url);
    EXPECT_EQ(check.CheckFirmwareUpdate(), UpdateOutcome::FetchFailed);
    EXPECT_NE(check.FetchStatus().find("connect"), std::string::npos) << check.FetchStatus();
    EXPECT_TRUE(Traced("CWebGrabSession::SetStatus: " + check.FetchStatus() + "\n"));
}

// --- a hostile or broken server ------------------------------------------

TEST_F(UpdateCheckTest, WhatAHostileServerSendsNeverPassesForSuccess) {
    // One byte every 1500 ms, so the whole description cannot arrive before the check gives up on
    // the fetch.
    HttpResponse drip;  // a description of one byte every 1.5 s
    drip.body = Description({Element("Firmware", FirmwareEntry("1", "drip.spg", "D"))});
    drip.pieceSize = 1;
    drip.pauseMs = 1500;
    const std::string huge = "12345678901234567890123";
    struct Case {
        const char* name;
        UpdateMode mode;
        std::string description;            // served as is, unless `response` is given
        const HttpResponse* response;       //
        std::string database;               // "schema", "" (none), or the file's text
        std::string sql;                    // run on the schema database first
        std::vector<std::string> existing;  // files in the asset folder before
        UpdateOutcome outcome;
        std::string lastMessage;
        std::vector<std::string> traces;       // each among the trace lines
        std::vector<std::string> absent;       // files that must not be there after
        std::vector<std::string> present;      // files that must still be there
        std::vector<std::string> storedCodes;  // with a schema database
    };
    // Expected results: the database file, its companions in any letter case and a non-firmware
    // name are refused while new.spg is written; wildcards that match nothing are refused, not
    // created; hidden .part files are deleted while the other files stay; an unreadable database,
    // or a trigger that aborts code 7, gives StoreFailed with 0 or 1 of 2 stored; the 23-digit
    // code is refused and only 8 is stored; the drip ends as FetchFailed.
    const Case cases[] = {
        {"names of the database and its companions are not written",
         UpdateMode::FirmwareFiles,
         Description({Element("Firmware", FirmwareEntry("1", "db.sqlite-journal", "J")),
                      Element("Firmware", FirmwareEntry("1", "db.sqlite-wal", "W")),
                      Element("Firmware", FirmwareEntry("1", "db.sqlite-shm", "S")),
                      Element("Firmware", FirmwareEntry("1", "DB.SQLITE-JOURNAL", "J")),
                      Element("Firmware", FirmwareEntry("1", "db.sqlite", "planted")),
                      Element("Firmware", FirmwareEntry("1", "notes.txt", "N")),
                      Element("Firmware", FirmwareEntry("2", "new.spg", "image"))}),
         nullptr,
         "",
         "",
         {},
         UpdateOutcome::Updated,
         "Check Update Firmware: Update Success",
         {"\n refused file name: db.sqlite-journal\n", "\n refused file name: db.sqlite-wal\n",
          "\n refused file name: db.sqlite-shm\n", "\n refused file name: DB.SQLITE-JOURNAL\n",
          "\n refused file name: db.sqlite\n", "\n refused file name: notes.txt\n"},
         {"db.sqlite-journal", "db.sqlite-wal", "db.sqlite-shm", "DB.SQLITE-JOURNAL", "db.sqlite",
          "notes.txt"},
         {"new.spg"},
         {}},
        {"a wildcard name that matches nothing is not created",
         UpdateMode::FirmwareFiles,
         Description({Element("Firmware", FirmwareEntry("1", "*.spg", "x")),
                      Element("Firmware", FirmwareEntry("1", "fw?.spg", "x"))}),
         nullptr,
         "",
         "",
         {"other.pgd"},
         UpdateOutcome::NothingNew,
         "check update Firmware: No need to update",
         {"\n refused file name: *.spg\n", "\n refused file name: fw?.spg\n"},
         {"*.spg", "fw?.spg"},
         {"other.pgd"},
         {}},
        {"temporaries of a killed write are cleared by the next check",
         UpdateMode::FirmwareFiles,
         Description({}),
         nullptr,
         "",
         "",
         {".fw.spg.part", ".db.sqlite-journal.part", "keep.part", ".hidden", "fw.spg"},
         UpdateOutcome::NothingNew,
         "check update Firmware: No need to update",
         {"\n removed stale file: ASSETS.fw.spg.part\n"},
         {".fw.spg.part", ".db.sqlite-journal.part"},
         {"keep.part", ".hidden", "fw.spg"},
         {}},
        {"a db.sqlite that is not a database stores nothing",
         UpdateMode::TeamSettings,
         Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0)),
                      Element("TeamSetting", TeamEntry("5", "Dura", 10))}),
         nullptr,
         "This is not a database file, only some text.\n",
         "",
         {},
         UpdateOutcome::StoreFailed,
         "Check Update TeamSetting: Update Failed: 0 of 2 new Record(s) stored",
         {},
         {},
         {},
         {}},
        {"a refused insert is not counted as stored",
         UpdateMode::TeamSettings,
         Description({Element("TeamSetting", TeamEntry("6", "Vesk", 0)),
                      Element("TeamSetting", TeamEntry("7", "Dura", 10))}),
         nullptr,
         "schema",
         "CREATE TRIGGER refuse BEFORE INSERT ON TeamSetting WHEN NEW.code = 7 "
         "BEGIN SELECT RAISE(ABORT, 'refused'); END",
         {},
         UpdateOutcome::StoreFailed,
         "Check Update TeamSetting: Update Failed: 1 of 2 new Record(s) stored",
         {},
         {},
         {},
         {"6"}},
        {"a code beyond the int range is refused",
         UpdateMode::TeamSettings,
         Description({Element("TeamSetting", TeamEntry(huge, "Vesk", 0)),
                      Element("TeamSetting", TeamEntry("8", "Dura", 10))}),
         nullptr,
         "schema",
         "",
         {},
         UpdateOutcome::Updated,
         "Check Update TeamSetting: Update Success",
         {"\n refused code: " + huge + "\n"},
         {},
         {},
         {"8"}},
        {"a server that drips slower than the stall limit is a failed fetch",
         UpdateMode::FirmwareFiles,
         "",
         &drip,
         "",
         "",
         {},
         UpdateOutcome::FetchFailed,
         "HERE",
         {},
         {"drip.spg"},
         {},
         {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempDir folder;
        const std::string here = folder.path() + "/";
        // db.sqlite lies in the same folder the firmware files go to, so a firmware name equal to
        // it or to a companion file would overwrite database files.
        const std::string database = here + "db.sqlite";
        if (c.database == "schema") {
            ASSERT_TRUE(MakeTeamDatabase(database));
            // The extra SQL runs after the schema is made, such as the trigger that aborts the
            // insert of code 7.
            if (!c.sql.empty()) {
                ASSERT_TRUE(Sql(database, c.sql).empty());
            }
        } else if (!c.database.empty()) {
            PutFile(database, c.database);
        }
        for (const std::string& f : c.existing) PutFile(here + f, "existing");
        if (c.response != nullptr) {
            server.Serve(kPath, *c.response);
        } else {
            Publish(c.description);
        }
        CaptionHost answers;
        answers.defaultAnswer = true;
        CDbSQLite connection;
        // A fresh connection for each case, so no case uses a database opened by another.
        UpdateCheck check(answers, connection, here, server.Url(kPath));
        check.SetFetchTimeouts(5, 1, 20);
        const UpdateOutcome outcome = c.mode == UpdateMode::TeamSettings
                                          ? check.CheckTeamSettingUpdate()
                                          : check.CheckFirmwareUpdate();
        EXPECT_EQ(outcome, c.outcome);
        ASSERT_FALSE(answers.messages.empty());
        EXPECT_EQ(answers.messages.back(), c.lastMessage);
        for (const std::string& m : answers.messages) {
            // A message with "Update Success" is allowed only when the outcome is Updated.
            if (c.outcome != UpdateOutcome::Updated) {
                EXPECT_EQ(m.find("Update Success"), m.npos) << m;
            }
        }
        for (std::string line : c.traces) {
            const size_t at = line.find("ASSETS");
            // The word ASSETS in an expected line is replaced by this case's folder path before
            // the search; 6 is its length.
            if (at != std::string::npos) line.replace(at, 6, here);
            EXPECT_NE(std::find(answers.traces.begin(), answers.traces.end(), line),
                      answers.traces.end())
                << line;
        }
        for (const std::string& f : c.absent) EXPECT_FALSE(Exists(here + f)) << f;
        for (const std::string& f : c.present) EXPECT_TRUE(Exists(here + f)) << f;
        if (c.database == "schema") {
            std::vector<std::string> codes;
            for (const auto& row : Sql(database, "SELECT code FROM TeamSetting ORDER BY rowid")) {
                codes.push_back(row.at(0));
            }
            EXPECT_EQ(codes, c.storedCodes);
        }
        // A StoreFailed outcome must also leave a failure count and a reason that callers can
        // read.
        if (c.outcome == UpdateOutcome::StoreFailed) {
            EXPECT_GT(check.FailedRecords(), 0);
            EXPECT_FALSE(check.StoreFailure().empty());
        }
    }
}

// A stop request (Ctrl-C) ends the check at a safe point: nothing half done.
TEST_F(UpdateCheckTest, AStopRequestEndsTheCheckWithNothingHalfDone) {
    // Requests a stop as the question is asked and then answers as usual, so the check must notice
    // the stop after a yes and still store nothing.
    struct StopOnAsk : CaptionHost {
        bool AskYesNo(const std::string& text, const std::string& caption) override {
            RequestStop(SIGINT);
            return CaptionHost::AskYesNo(text, caption);
        }
    };
    // Clears the stop request when each loop iteration ends, even if an ASSERT leaves early, so a
    // stop cannot spill into the next case or test.
    struct ClearStop {
        ~ClearStop() { ClearStopRequest(); }
    };
    HttpResponse drip;
    drip.body = Description({Element("Firmware", FirmwareEntry("1", "drip.spg", "D"))});
    drip.pieceSize = 1;
    drip.pauseMs = 100;
    struct Case {
        const char* name;
        UpdateMode mode;
        bool duringFetch;  // else when the question is asked
    };
    const Case cases[] = {
        {"firmware, while the description arrives", UpdateMode::FirmwareFiles, true},
        {"team settings, while the description arrives", UpdateMode::TeamSettings, true},
        {"firmware, at the question", UpdateMode::FirmwareFiles, false},
        {"team settings, at the question", UpdateMode::TeamSettings, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ClearStop clear;
        HttpTestServer own;  // a drip goes on after the client has gone
        ASSERT_TRUE(own.ok());
        // During the fetch the description drips one byte every 100 ms; otherwise a whole
        // description with one team entry and two firmware files is served at once.
        if (c.duringFetch) {
            own.Serve(kPath, drip);
        } else {
            HttpResponse r;
            r.body = Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0)),
                                  Element("Firmware", FirmwareEntry("1", "a.spg", "A")),
                                  Element("Firmware", FirmwareEntry("1", "b.spg", "B"))});
            own.Serve(kPath, r);
        }
        TempDir folder;
        const std::string here = folder.path() + "/";
        ASSERT_TRUE(MakeTeamDatabase(here + "db.sqlite"));
        StopOnAsk asking;
        CaptionHost plain;
        // A reference picks which recorder the check uses; both recorders live for the whole
        // iteration.
        CaptionHost& answers = c.duringFetch ? plain : asking;
        answers.defaultAnswer = true;
        CDbSQLite connection;
        UpdateCheck check(answers, connection, here, own.Url(kPath));
        check.SetFetchTimeouts(5, 5, 20);
        std::thread stopper;
        if (c.duringFetch) {
            // After 300 ms the drip is still sending, so the stop arrives in the middle of the
            // fetch.
            stopper = std::thread([] {
                std::this_thread::sleep_for(std::chrono::milliseconds(300));
                RequestStop(SIGINT);
            });
        }
        const auto start = std::chrono::steady_clock::now();
        const UpdateOutcome outcome = c.mode == UpdateMode::TeamSettings
                                          ? check.CheckTeamSettingUpdate()
                                          : check.CheckFirmwareUpdate();
        const auto took = std::chrono::steady_clock::now() - start;
        // Joined before any expectation, so the thread never outlives its iteration.
        if (stopper.joinable()) stopper.join();
        EXPECT_EQ(outcome, UpdateOutcome::Stopped);
        // Far less than the drip would need for the whole body, so the fetch was cut short instead
        // of waited out.
        EXPECT_LT(took, std::chrono::seconds(4));
        // A stopped check posts no message at all; a question is asked only in the at-the-question
        // cases.
        EXPECT_TRUE(answers.messages.empty()) << answers.messages.front();
        EXPECT_EQ(answers.questions.size(), c.duringFetch ? 0u : 1u);
        // No file is counted as written, and neither the files nor a .part temporary exist.
        EXPECT_EQ(check.WrittenFiles(), 0);
        for (const char* f : {"a.spg", "b.spg", "drip.spg", ".a.spg.part"}) {
            EXPECT_FALSE(Exists(here + f)) << f;
        }
        EXPECT_EQ(StoredTeamSettings(here + "db.sqlite").size(), 0u);
    }
}

// --- the server's address -------------------------------------------------

TEST(UpdateServerTest, HostComesFromCommandLineThenEnvironment) {
    struct Case {
        const char* commandLine;
        const char* environment;  // null: unset
        const char* host;
    };
    const Case cases[] = {
        {"", nullptr, "localhost"},
        {"", "", "localhost"},
        {"", "mirror.example:8080", "mirror.example:8080"},
        {"cli.example", "mirror.example", "cli.example"},
    };
    // A later setenv may overwrite the text that getenv's pointer refers to, so the value is
    // copied before the loop changes the variable.
    const char* saved = std::getenv("KOMBA_UPDATE_HOST");
    const std::string keep = saved ? saved : "";
    for (const Case& c : cases) {
        if (c.environment) {
            ::setenv("KOMBA_UPDATE_HOST", c.environment, 1);
        } else {
            ::unsetenv("KOMBA_UPDATE_HOST");
        }
        // An empty command-line value counts as not given, and an empty environment value falls
        // back to localhost just as an unset one does.
        EXPECT_EQ(UpdateServerHost(c.commandLine), c.host);
    }
    // The variable is restored, or removed again, so later tests see the environment as it was.
    if (saved) {
        ::setenv("KOMBA_UPDATE_HOST", keep.c_str(), 1);
    } else {
        ::unsetenv("KOMBA_UPDATE_HOST");
    }
    EXPECT_EQ(UpdateDescriptionUrl("10.1.2.3:81"), "http://10.1.2.3:81/solvanta/XX_update.xml");
}

}  // namespace
}  // namespace komba::test
