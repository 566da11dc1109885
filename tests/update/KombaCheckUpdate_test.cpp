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

const char kPath[] = "/solvanta/XX_update.xml";

bool Contains(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

class KombaCheckUpdateTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server.ok());
        assets = dir.File("assets");
        ASSERT_EQ(::mkdir(assets.c_str(), 0700), 0);
    }
    void Publish(const std::string& body) {
        HttpResponse r;
        r.body = body;
        server.Serve(kPath, r);
    }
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

TEST_F(KombaCheckUpdateTest, TeamSettingsAreStoredOnceWithYes) {
    const std::string db = assets + "/db.sqlite";
    ASSERT_TRUE(MakeTeamDatabase(db));
    ASSERT_TRUE(Sql(db, "INSERT INTO TeamSetting (code, item6) VALUES (5, 0)").empty());
    Publish(Description({Element("TeamSetting", TeamEntry("4", "Vesk", 0)),
                         Element("TeamSetting", TeamEntry("8", "Olen", 10)),
                         Element("TeamSetting", TeamEntry("6", "Dura", 20))}));
    const std::vector<std::string> args = {"check-update", "team", "--url", server.Url(kPath)};

    KombaResult no = Run(args);
    EXPECT_EQ(no.status, 1) << no.err;
    EXPECT_TRUE(Contains(no.err, "check update TeamSetting: 2 new Record(s) no")) << no.err;
    EXPECT_EQ(StoredTeamSettings(db).size(), 1u);

    std::vector<std::string> withYes = args;
    withYes.insert(withYes.begin(), "--yes");
    KombaResult yes = Run(withYes);
    EXPECT_EQ(yes.status, 0) << yes.err;
    EXPECT_TRUE(Contains(yes.err, "check update TeamSetting: 2 new Record(s) yes")) << yes.err;
    EXPECT_TRUE(Contains(yes.err, "Check Update TeamSetting: Update Success")) << yes.err;
    const auto rows = Sql(db, "SELECT code, driver, item6 FROM TeamSetting ORDER BY rowid");
    EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                        {"5", "NULL", "0"}, {"8", "2", "0"}, {"6", "1", "0"}}));

    KombaResult again = Run(withYes);
    EXPECT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(again.err, "check update TeamSetting: No need to update\n");
    EXPECT_EQ(StoredTeamSettings(db).size(), 3u);
}

TEST_F(KombaCheckUpdateTest, FirmwareFilesAreWrittenIntoTheAssetFolder) {
    PutFile(assets + "/have.spg", "mine");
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
    EXPECT_TRUE(Contains(r.err, "trace: refused file name: ../../evil.spg")) << r.err;
    EXPECT_EQ(FileText(assets + "/one.spg"), "1");
    EXPECT_EQ(FileText(assets + "/two.spg"), content);
    EXPECT_EQ(FileText(assets + "/have.spg"), "mine");
    EXPECT_FALSE(Exists(dir.File("evil.spg")));
    EXPECT_FALSE(Exists("/tmp/evil.spg"));
}

TEST_F(KombaCheckUpdateTest, TheServerComesFromTheCommandLineOrTheEnvironment) {
    Publish(Description({}));
    const std::string host = "127.0.0.1:" + std::to_string(server.port());
    KombaResult byOption = Run({"check-update", "firmware", "--update-host", host},
                               {{"KOMBA_UPDATE_HOST", "127.0.0.1:1"}});
    EXPECT_EQ(byOption.status, 0) << byOption.err;
    EXPECT_EQ(byOption.err, "check update Firmware: No need to update\n");
    KombaResult byEnvironment = Run({"check-update", "firmware"}, {{"KOMBA_UPDATE_HOST", host}});
    EXPECT_EQ(byEnvironment.status, 0) << byEnvironment.err;
    const std::vector<HttpRequest> requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    for (const HttpRequest& request : requests) {
        EXPECT_EQ(request.requestLine, "GET /solvanta/XX_update.xml HTTP/1.1");
        EXPECT_EQ(request.headers.at("user-agent"), "WebGrab demo");
        EXPECT_EQ(request.headers.at("host"), host);
    }
}

TEST_F(KombaCheckUpdateTest, NothingToFetch) {
    HttpResponse empty;
    server.Serve("/empty", empty);
    const std::string closed =
        "http://127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort()) + kPath;
    for (const std::string& url : {closed, server.Url("/empty")}) {
        SCOPED_TRACE(url);
        KombaResult r = Run({"--yes", "check-update", "firmware", "--url", url});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err.rfind("HERE\nkomba: nothing came from " + url, 0), 0u) << r.err;
    }
}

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
