// Setups feeds end to end: the real komba publishes from one store, a loopback
// HTTP server serves the published index, a second store follows and fetches
// it, and a fetched setup goes to escsim. Hostile feeds must cost nothing.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <string>
#include <vector>

#include "feeds/FeedIndex.h"
#include "settings/ParameterCatalogue.h"
#include "setups/Json.h"
#include "sim/EscProfile.h"
#include "sim/ProfileText.h"
#include "tests/cli/JsonFields.h"
#include "tests/cli/KombaRun.h"
#include "tests/support/EscsimProcess.h"
#include "tests/support/HttpTestServer.h"

namespace komba::test {
namespace {

const char kFeedPath[] = "/club/komba-feed.json";
// Inside a test body, Setup would name gtest's misspelling guard.
using Setups = std::vector<komba::Setup>;

// escsim, the publisher's store, the follower's store and the published folder.
struct FeedBench {
    FeedBench() {
        sim = std::make_unique<EscsimProcess>(
            KOMBA_ESCSIM_PATH, std::vector<std::string>{"--state", dir.File("state")});
        ::mkdir(publisher().c_str(), 0700);
        ::mkdir(follower().c_str(), 0700);
    }
    std::string publisher() const { return dir.File("publisher"); }
    std::string follower() const { return dir.File("follower"); }
    std::string folder() const { return dir.File("pub"); }
    std::string index() const { return folder() + "/komba-feed.json"; }
    std::string followerStore() const { return follower() + "/setups.sqlite"; }

    KombaResult Run(const std::string& data, std::vector<std::string> args) {
        std::vector<std::string> all = {"--port", sim->path(), "--data", data, "--timeout", "2"};
        all.insert(all.end(), args.begin(), args.end());
        return RunKomba(all, {}, 60000);
    }
    // What the published folder holds, served as a static host would.
    void ServeFolder() {
        HttpResponse r;
        r.headers = {{"Content-Type", "application/json"}};
        r.body = ReadWholeFile(index());
        server->Serve(kFeedPath, r);
    }
    // The option the simulated ESC holds for parameter n.
    int HeldOption(int n) const {
        sim::EscProfile p = sim::DefaultProfile();
        std::string error;
        EXPECT_TRUE(sim::ParseProfile(ReadWholeFile(dir.File("state")), p, error)) << error;
        return SettingsOption(n, p.settings[static_cast<size_t>(FindParameter(n)->dumpByte)]);
    }

    TempDir dir;
    std::unique_ptr<EscsimProcess> sim;
    std::unique_ptr<HttpTestServer> server = std::make_unique<HttpTestServer>();
};

// The options of a setup as `setups show --json` gives them, by parameter number.
std::vector<int> OptionsOf(const std::string& showJson) {
    JsonValue j;
    std::string error;
    std::vector<int> options(kParameterCount + 1, -1);
    if (!ParseJson(showJson, j, error) || j.Find("parameters") == nullptr) return options;
    for (const JsonValue& p : j.Find("parameters")->items()) {
        const int n = Int(p, "number");
        if (n >= 1 && n <= kParameterCount) options[static_cast<size_t>(n)] = Int(p, "option");
    }
    return options;
}

// The id a `setups show --json` gives.
int IdOf(const std::string& showJson) {
    JsonValue j;
    std::string error;
    return ParseJson(showJson, j, error) ? Int(j, "id") : -1;
}

// The fetched setups a `setups list --json` gives, as FEED/NAME, newest first.
std::vector<std::string> ListedNames(const std::string& listJson) {
    JsonValue j;
    std::string error;
    std::vector<std::string> names;
    if (!ParseJson(listJson, j, error) || !j.IsArray()) return {"<not a JSON array>"};
    for (const JsonValue& s : j.items()) {
        if (s.Find("source") != nullptr) names.push_back(Text(s, "source") + "/" + Text(s, "name"));
    }
    return names;
}

// Saves three setups on the publisher's side (the ESC moved between them),
// publishes them and has the follower follow and fetch the feed.
void PublishAndFetch(FeedBench& b) {
    ASSERT_TRUE(b.sim->ok());
    ASSERT_TRUE(b.server->ok());
    const std::string pub = b.publisher();
    ASSERT_EQ(0, b.Run(pub, {"setups", "save", "Carpet", "--note", "dry, high grip"}).status);
    ASSERT_EQ(0, b.Run(pub, {"--yes", "send", "--set", "ABS=3", "--rotation", "CW"}).status);
    ASSERT_EQ(0, b.Run(pub, {"setups", "save", "Wet track"}).status);
    ASSERT_EQ(0, b.Run(pub, {"--yes", "send", "--set", "PAC3=2"}).status);
    ASSERT_EQ(0, b.Run(pub, {"setups", "save", "Dirt"}).status);
    KombaResult r = b.Run(pub, {"setups", "publish", b.folder(), "Carpet", "Wet track", "Dirt",
                                "--title", "Club setups"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(r.err.find("Published 3 setups to " + b.index()), std::string::npos) << r.err;
    b.ServeFolder();

    r = b.Run(b.follower(), {"setups", "follow", b.server->Url("/club/"), "--name", "club"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(r.err.find(b.server->Url(kFeedPath)), std::string::npos) << r.err;
    // Without --yes and without a terminal the question is answered No.
    r = b.Run(b.follower(), {"setups", "fetch"});
    EXPECT_EQ(1, r.status);
    EXPECT_NE(r.err.find("the question was answered No"), std::string::npos) << r.err;
    r = b.Run(b.follower(), {"--yes", "setups", "fetch"});
    ASSERT_EQ(0, r.status) << r.err;
    EXPECT_NE(r.err.find("Feed \"club\": 3 new, 0 changed, 0 removed"), std::string::npos) << r.err;
}

TEST(KombaFeeds, PublishFollowFetchApplyAndFollowChanges) {
    FeedBench b;
    PublishAndFetch(b);
    if (HasFatalFailure()) return;
    const std::string mine = b.follower();

    KombaResult list = b.Run(mine, {"setups", "list", "--json"});
    EXPECT_EQ((std::vector<std::string>{"club/Dirt", "club/Wet track", "club/Carpet"}),
              ListedNames(list.out));
    KombaResult table = b.Run(mine, {"setups", "list"});
    EXPECT_NE(table.out.find("club/Wet track  feed"), std::string::npos) << table.out;

    // A fetched setup holds what was published, and goes to the ESC as the
    // user's own would.
    const std::vector<int> wet = OptionsOf(b.Run(b.publisher(), {"setups", "show", "Wet track",
                                                                 "--json"}).out);
    KombaResult shown = b.Run(mine, {"setups", "show", "club/Wet track", "--json"});
    EXPECT_EQ(wet, OptionsOf(shown.out));
    const int wetId = IdOf(shown.out);
    ASSERT_EQ(0, b.Run(mine, {"--yes", "send", "--defaults"}).status);
    KombaResult applied = b.Run(mine, {"--yes", "setups", "apply", "club/Wet track"});
    ASSERT_EQ(0, applied.status) << applied.err;
    for (int n = 1; n <= kParameterCount; ++n) {
        EXPECT_EQ(wet[static_cast<size_t>(n)], b.HeldOption(n)) << FindParameter(n)->label;
    }
    EXPECT_EQ(3, b.HeldOption(5));

    // Diff, export and show work on it; deleting it does not.
    EXPECT_EQ(1, b.Run(mine, {"setups", "diff", "club/Wet track", "club/Carpet"}).status);
    EXPECT_EQ(0, b.Run(mine, {"setups", "export", "club/Wet track", b.dir.File("wet.json")}).status);
    EXPECT_EQ(wet, OptionsOf(ReadWholeFile(b.dir.File("wet.json"))));
    KombaResult deleted = b.Run(mine, {"setups", "delete", "club/Wet track"});
    EXPECT_EQ(1, deleted.status);
    EXPECT_NE(deleted.err.find("is read-only"), std::string::npos) << deleted.err;

    // The publisher changes one setup and drops another; the next fetch shows both.
    const std::string pub = b.publisher();
    ASSERT_EQ(0, b.Run(pub, {"--yes", "send", "--set", "ABS=7"}).status);
    ASSERT_EQ(0, b.Run(pub, {"setups", "save", "Wet track", "--force"}).status);
    ASSERT_EQ(0, b.Run(pub, {"setups", "publish", b.folder(), "Carpet", "Wet track"}).status);
    b.ServeFolder();
    KombaResult fetched = b.Run(mine, {"--yes", "setups", "fetch"});
    ASSERT_EQ(0, fetched.status) << fetched.err;
    EXPECT_NE(fetched.err.find("changed: Wet track; removed: Dirt"), std::string::npos)
        << fetched.err;
    EXPECT_NE(fetched.err.find("0 new, 1 changed, 1 removed (2 setups now)"), std::string::npos)
        << fetched.err;
    EXPECT_EQ((std::vector<std::string>{"club/Wet track", "club/Carpet"}),
              ListedNames(b.Run(mine, {"setups", "list", "--json"}).out));
    shown = b.Run(mine, {"setups", "show", "club/Wet track", "--json"});
    EXPECT_EQ(7, OptionsOf(shown.out)[5]);
    EXPECT_EQ(wetId, IdOf(shown.out))
        << "a setup that stays keeps its id";

    // Nothing new: up to date, and the feeds list says so.
    KombaResult again = b.Run(mine, {"setups", "fetch"});
    EXPECT_EQ(0, again.status) << again.err;
    EXPECT_NE(again.err.find("Feed \"club\": up to date (2 setups)"), std::string::npos) << again.err;
    KombaResult feeds = b.Run(mine, {"setups", "feeds"});
    EXPECT_NE(feeds.out.find("club       2  "), std::string::npos) << feeds.out;
    EXPECT_NE(feeds.out.find("up to date  " + b.server->Url(kFeedPath)), std::string::npos)
        << feeds.out;

    // Unfollowing takes the feed's setups away and nothing else.
    KombaResult unfollowed = b.Run(mine, {"setups", "unfollow", "club"});
    EXPECT_EQ(0, unfollowed.status);
    EXPECT_NE(unfollowed.err.find("its 2 fetched setups were removed"), std::string::npos);
    list = b.Run(mine, {"setups", "list", "--json"});
    EXPECT_TRUE(ListedNames(list.out).empty());
    EXPECT_NE(list.out.find("\"before defaults "), std::string::npos) << "the user's own stay";
}

// A feed written by komba's own writer from the good feed's setups, changed
// by `change`: its digests match, so only the change can make it refused.
std::string Rewritten(const std::string& good, void (*change)(Setups&)) {
    FeedReading reading = ReadFeedIndex(good);
    EXPECT_EQ(FeedProblem::None, reading.problem) << reading.why;
    change(reading.setups);
    return WriteFeedIndex("Club setups", "2026-01-01 10:00:00", reading.setups);
}

HttpResponse Body(std::string body) {
    HttpResponse r;
    r.body = std::move(body);
    return r;
}

// Every way a feed can be hostile or its server unusable: the fetch fails with
// the feed, the reason (or the host) named, and the follower's store stays
// byte for byte as it was, its fetched setups still there.
TEST(KombaFeeds, HostileFeedsLoseNothing) {
    FeedBench b;
    PublishAndFetch(b);
    if (HasFatalFailure()) return;
    const std::string good = ReadWholeFile(b.index());
    const std::string host = "127.0.0.1:" + std::to_string(b.server->port());

    HttpResponse cutOff = Body(good);
    cutOff.closeAfter = static_cast<long>(good.size() / 2);
    HttpResponse drip = Body(good);  // a byte every 150 ms: never silent, never done
    drip.pieceSize = 1;
    drip.pauseMs = 150;
    HttpResponse silent = Body(good);
    silent.silentMs = 6000;
    HttpResponse loop = Body("");
    loop.status = 302;
    loop.reason = "Found";
    loop.headers = {{"Location", kFeedPath}};
    HttpResponse missing = HttpTestServer::NotFoundPage();
    HttpResponse broken = Body("oops");
    broken.status = 500;
    broken.reason = "Internal Server Error";
    std::string newer = good;
    newer.replace(newer.find("\"version\": 1"), 12, "\"version\": 2");
    std::string tampered = good;
    tampered.replace(tampered.find("dry, high grip"), 14, "wet, high grip");

    struct Case {
        const char* what;
        HttpResponse response;
        const char* outcome;  // as `setups feeds` lists it
        std::string message;  // part of what the fetch says
    };
    const std::string refused = "Feed \"club\" (" + b.server->Url(kFeedPath) + ") was refused: ";
    const std::string noIndex = "Feed \"club\": no index came from " + host;
    const std::vector<Case> cases = {
        {"truncated", Body(good.substr(0, good.size() / 2)), "refused",
         refused + "not a feed index: "},
        {"cut off in transfer", cutOff, "failed", noIndex},
        {"huge", Body(std::string(kMaxFeedBytes + 1, ' ')), "failed",
         noIndex + " (The response is larger than 1048576 bytes)"},
        {"not a feed", Body("{\"setups\": []}"), "refused",
         refused + "not a feed index (it lacks \"format\": \"komba-feed\")"},
        {"newer format", Body(newer), "refused",
         refused + "the feed is of format version 2; this komba reads version 1"},
        {"bad SHA-256", Body(tampered), "refused",
         refused + "setup \"Carpet\": its SHA-256 does not match"},
        {"option beyond its count",
         Body(Rewritten(good, [](Setups& s) { s[1].options[5] = 13; })), "refused",
         refused + "setup \"Wet track\": the option of Brake Strength is 13, outside 1..12"},
        {"more options than any ESC has",
         Body(Rewritten(good, [](Setups& s) { s[0].optionCount[1] = 40; })),
         "refused", refused + "setup \"Carpet\": Running Mode has 40 options"},
        {"custom value off the editor",
         Body(Rewritten(good, [](Setups& s) {
             // Two bytes, high first: 101 %.
             const size_t at = static_cast<size_t>(FindParameter(5)->customOffset);
             s[0].custom[at] = 0;
             s[0].custom[at + 1] = 101;
         })), "refused",
         refused + "setup \"Carpet\": the custom value 101 of Brake Strength"},
        {"rotation neither way",
         Body(Rewritten(good, [](Setups& s) { s[2].rotation = 7; })), "refused",
         refused + "setup \"Dirt\": the motor rotation is 7"},
        {"name with path separators",
         Body(Rewritten(good, [](Setups& s) { s[0].name = "../../setups.sqlite"; })),
         "refused", refused + "the name \"../../setups.sqlite\" holds a slash"},
        {"name with a backslash",
         Body(Rewritten(good, [](Setups& s) { s[0].name = "..\\evil"; })), "refused",
         refused + "the name \"..\\evil\" holds a slash, backslash or double quote"},
        {"name with quotes",
         Body(Rewritten(good, [](Setups& s) { s[0].name = "x\"; DROP TABLE setups"; })),
         "refused", refused + "the name \"x\"; DROP TABLE setups\" holds a slash"},
        {"two setups of one name",
         Body(Rewritten(good, [](Setups& s) { s[2].name = s[0].name; })), "refused",
         refused + "two setups are named \"Carpet\""},
        {"not found", missing, "failed", "Feed \"club\": " + host + " answered HTTP 404"},
        {"server error", broken, "failed", "Feed \"club\": " + host + " answered HTTP 500"},
        {"endless redirects", loop, "failed", noIndex},
        {"slow drip", drip, "failed", noIndex},
        {"silent server", silent, "failed", noIndex},
        {"server down", Body(good), "failed", noIndex},
    };
    const std::string store = ReadWholeFile(b.followerStore());
    ASSERT_FALSE(store.empty());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (std::string(c.what) == "server down") b.server.reset();
        if (b.server) b.server->Serve(kFeedPath, c.response);
        const KombaResult r = b.Run(b.follower(), {"--yes", "--timeout", "1", "setups", "fetch"});
        EXPECT_EQ(1, r.status) << r.err;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("the 3 setups fetched before are kept"), std::string::npos) << r.err;
        EXPECT_LT(r.seconds, 15.0) << "the fetch's time limits hold";
        EXPECT_TRUE(ReadWholeFile(b.followerStore()) == store) << "the store changed";
        const KombaResult feeds = b.Run(b.follower(), {"setups", "feeds"});
        EXPECT_NE(feeds.out.find(std::string(c.outcome) + "  "), std::string::npos) << feeds.out;
        EXPECT_NE(feeds.out.find(c.message), std::string::npos) << feeds.out;
    }
    EXPECT_EQ((std::vector<std::string>{"club/Dirt", "club/Wet track", "club/Carpet"}),
              ListedNames(b.Run(b.follower(), {"setups", "list", "--json"}).out));
}

}  // namespace
}  // namespace komba::test
