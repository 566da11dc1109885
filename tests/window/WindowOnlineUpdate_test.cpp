// The online update page driven with the pointer and the keyboard: HOME shows
// ONLINE UPDATE, the page takes the update server's host in its field, and the
// two checks run against a loopback server while the window keeps answering.
#include "tests/window/SimWindow.h"

#include "app/busyview.h"
#include "app/controller/MainWindowController.h"
#include "tests/support/HttpTestServer.h"
#include "tests/update/UpdateFixture.h"
#include "update/UpdateCheck.h"

#include <QKeyEvent>
#include <QLineEdit>
#include <QTimer>

namespace komba {
namespace {

using test::Children;
using test::Description;
using test::Element;
using test::FirmwareEntry;
using test::HttpResponse;
using test::HttpTestServer;
using test::SimWindow;
using test::TeamEntry;

// The description's path on any host.
std::string DescriptionPath() {
    const std::string url = UpdateDescriptionUrl("h");
    return url.substr(std::string("http://h").size());
}

// Clicks into the field, selects what it holds and types `text` over it.
void TypeInto(SimWindow& s, QLineEdit* field, const QString& text) {
    const QPoint at = field->geometry().center();
    s.Click(at.x(), at.y());
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(field, &all);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(field, &release);
    }
}

struct UpdateWindow : SimWindow {
    UpdateWindow() {
        if (!ok()) return;
        EXPECT_TRUE(Connect());
        EXPECT_TRUE(test::MakeTeamDatabase(dir.File("db.sqlite")));
    }
    // HOME, ONLINE UPDATE, and the server's host typed into the page's field.
    void OpenPage(const std::string& host) {
        ClickButton(kHomeButton);
        ASSERT_TRUE(Shown(kOnlineUpdateButton));
        ClickButton(kOnlineUpdateButton);
        ASSERT_TRUE(Shown(kCheckTeamUpdateButton));
        ASSERT_TRUE(Shown(kCheckFirmwareUpdateButton));
        ASSERT_TRUE(Shown(kUpdateHostField));
        TypeInto(*this, dlg->HostField(), QString::fromStdString(host));
        ASSERT_EQ(dlg->HostField()->text().toStdString(), host);
    }
    void Publish(HttpResponse r) { server.Serve(DescriptionPath(), std::move(r)); }
    std::string Host() const { return "127.0.0.1:" + std::to_string(server.port()); }

    HttpTestServer server;
};

TEST(WindowOnlineUpdate, TheHostFieldKeepsTheKeysOfTheFirmwareCommands) {
    // F, K, P, U, 1 and 2 are the firmware commands' keys everywhere else in the
    // window; typed into the field they are text and start nothing.
    UpdateWindow w;
    ASSERT_TRUE(w.ok());
    const size_t said = w.messages.size();
    w.OpenPage("fw1.kpu2.example:8080");
    EXPECT_EQ(w.messages.size(), said);
    EXPECT_TRUE(w.dlg->HostField()->isEnabled());
}

TEST(WindowOnlineUpdate, BothChecksAskStoreAndSaySuccess) {
    const struct {
        const char* name;
        int button;
        std::string question;
        const char* success;
    } cases[] = {
        {"team settings", kCheckTeamUpdateButton, "2 new Record(s)", "Check Update TeamSetting"},
        {"firmware files", kCheckFirmwareUpdateButton, "1 new Record(s) Total Sizes 120kb",
         "Check Update Firmware"},
    };
    for (const auto& c : cases) {
        UpdateWindow s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.server.ok());
        HttpResponse r;
        r.headers = {{"Content-Type", "text/xml"}};
        r.body = Description({Element("TeamSetting", TeamEntry("21", "Dura", 0)),
                              Element("TeamSetting", TeamEntry("22", "Olen", 20)),
                              Element("Firmware", FirmwareEntry("120", "new9.spg", ":00000001FF\r\n"))});
        s.Publish(r);
        s.OpenPage(s.Host());
        s.answer = true;

        s.ClickButton(c.button);

        ASSERT_EQ(s.questions.size(), 1u) << c.name;
        EXPECT_EQ(s.questions[0].text, c.question) << c.name;
        ASSERT_FALSE(s.messages.empty()) << c.name;
        EXPECT_EQ(s.messages.back().text, "Update Success") << c.name;
        EXPECT_EQ(s.messages.back().caption, c.success) << c.name;
        const auto rows = test::Sql(s.dir.File("db.sqlite"), "SELECT code, driver FROM TeamSetting ORDER BY code");
        if (c.button == kCheckTeamUpdateButton) {
            EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{{"21", "1"}, {"22", "2"}}));
            EXPECT_FALSE(test::Exists(s.dir.File("new9.spg")));
        } else {
            EXPECT_TRUE(rows.empty()) << rows[0][0];
            EXPECT_EQ(test::FileText(s.dir.File("new9.spg")), ":00000001FF\r\n");
        }
        EXPECT_FALSE(s.dlg->UpdateChecking());
        EXPECT_FALSE(s.dlg->Controller().busy());
    }
}

TEST(WindowOnlineUpdate, AnUnreachableServerSaysHereThenWhichHostAndWhy) {
    UpdateWindow s;
    ASSERT_TRUE(s.ok());
    const std::string host = "127.0.0.1:" + std::to_string(HttpTestServer::ClosedPort());
    s.OpenPage(host);
    for (int button : {kCheckTeamUpdateButton, kCheckFirmwareUpdateButton}) {
        s.messages.clear();
        s.ClickButton(button);
        ASSERT_EQ(s.messages.size(), 2u) << button;
        EXPECT_EQ(s.messages[0].text, "HERE") << "first, as it always was";
        const std::string& words = s.messages[1].text;
        EXPECT_NE(words.find("The update server " + host + " could not be reached ("),
                  std::string::npos)
            << words;
        EXPECT_EQ(words.find("()"), std::string::npos) << "a reason is given: " << words;
        EXPECT_TRUE(s.questions.empty());
    }
}

// The download runs off the window's thread: the window's timers fire meanwhile,
// it says what it is doing, and a second press is refused until it ends.
TEST(WindowOnlineUpdate, TheWindowAnswersWhileTheCheckWaitsAndRefusesASecondOne) {
    UpdateWindow s;
    ASSERT_TRUE(s.ok());
    HttpResponse slow;
    slow.headers = {{"Content-Type", "text/xml"}};
    slow.body = Description({Element("TeamSetting", TeamEntry("31", "Vesk", 0))});
    slow.pieceSize = 64;  // about a second in all
    slow.pauseMs = 120;
    s.Publish(slow);
    s.OpenPage(s.Host());
    s.answer = false;
    bool fired = false;
    bool checking = false;
    QString status;
    size_t questionsMeanwhile = 99;
    QTimer::singleShot(250, s.dlg.get(), [&] {
        fired = true;
        checking = s.dlg->UpdateChecking();
        status = s.dlg->Busy()->isVisible() ? s.dlg->Busy()->Text() : QString();
        s.ClickButton(kCheckTeamUpdateButton);  // refused while the first runs
        s.ClickButton(kHomeButton);
        questionsMeanwhile = s.questions.size();
    });

    s.ClickButton(kCheckTeamUpdateButton);

    EXPECT_TRUE(fired) << "the window's own timer ran during the download";
    EXPECT_TRUE(checking);
    EXPECT_EQ(status.toStdString(), "Checking " + s.Host() + " ...");
    EXPECT_EQ(questionsMeanwhile, 0u);
    EXPECT_EQ(s.dlg->Controller().page(), Page::OnlineUpdate) << "HOME was refused";
    ASSERT_EQ(s.questions.size(), 1u) << "one check, one question; said: "
                                      << (s.messages.empty() ? "" : s.messages.back().text);
    EXPECT_EQ(s.questions[0].text, "1 new Record(s)");
    EXPECT_FALSE(s.dlg->Busy()->isVisible());
    EXPECT_EQ(s.server.Requests().size(), 1u);
}

}  // namespace
}  // namespace komba
