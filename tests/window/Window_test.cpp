// The main window on the offscreen platform: start-up in both layouts, and the
// settings panel filled from escsim on a pseudo-terminal.
#include "app/panel/Dlgscrollable.h"
#include "app/panel/PanelLayout.h"
#include "app/skin/ColorStatic.h"
#include "app/skin/GdipButton.h"
#include "app/zt_komba.h"
#include "app/zt_kombadlg.h"
#include "app/sound/SoundPlayers.h"
#include "tests/sound/FakeWaveOut.h"
#include "tests/sound/WavBytes.h"
#include "tests/support/EscsimProcess.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFile>
#include <QFontInfo>
#include <QCoreApplication>
#include <QKeyEvent>
#include <QDir>
#include <QTemporaryDir>

#include <deque>
#include <fstream>
#include <memory>
#include <vector>

namespace komba {
namespace {

// The menu buttons are checked as one block of consecutive ids, 1003 to 1011 inclusive, so nine
// buttons; each one sits one row step below the one before it.
constexpr int kMenuFirst = 1003;
constexpr int kMenuLast = 1011;

// Builds a dialog over a fresh temporary asset folder and routes its message and question boxes
// into a list, so tests can read what would have been shown without any box blocking. Because dir
// is declared before dlg, the folder is created first and removed only after the dialog is
// destroyed.
struct Window {
    explicit Window(int screenHeight, const std::string& port = "/nonexistent/komba-port",
                    bool marker = false) {
        // The marker file is written before the dialog is built, so whatever the dialog decides
        // about internal mode at start-up can already see it.
        if (marker) {
            QFile file(dir.filePath(QStringLiteral("data.data")));
            // Empty: presence alone counts.
            if (!file.open(QIODevice::WriteOnly)) ADD_FAILURE() << "no marker";
        }
        WindowOptions options;
        // The folder is passed with a trailing slash; file names are appended to it directly, as
        // the marker test below does.
        options.assetFolder = dir.path() + QStringLiteral("/");
        options.portPath = port;
        options.screenHeight = screenHeight;
        dlg = std::make_unique<CZT_KombaDlg>(options);
        // Both callbacks capture this, so messages must stay at this address for the dialog's
        // whole life.
        dlg->SetMessageBox([this](const QString& text, const QString&) {
            messages.push_back(text);
        });
        dlg->SetQuestionBox([this](const QString& text, const QString&) {
            messages.push_back(text);
            // Every question is answered yes, so flows that ask before acting always go ahead.
            return true;
        });
    }
    QTemporaryDir dir;
    std::unique_ptr<CZT_KombaDlg> dlg;
    std::vector<QString> messages;
};

// One expected start-up state: which layout a screen height gives, the window size, the panel,
// close and first menu button rectangles, and the version text.
struct StartCase {
    int screenHeight;
    bool marker;
    bool large;
    QSize size;
    QRect panel;
    QRect close;
    QRect firstMenu;
    const char* version;
};

TEST(WindowStart, LaysItselfOutByScreenHeight) {
    // Heights 768 and 769 sit on either side of the layout boundary: 768 still gets the 800x600
    // layout and 769 the 1024x768 one. Only the marker changes the version prefix to "in-".
    const StartCase cases[] = {
        {768, false, false, {800, 600}, {620, 46, 180, 484}, {772, 8, 12, 12},
         {0, 44, 180, 40}, "V" KOMBA_VERSION},
        {769, false, true, {1024, 768}, {796, 58, 228, 622}, {988, 10, 16, 16},
         {0, 56, 230, 48}, "V" KOMBA_VERSION},
        {600, true, false, {800, 600}, {620, 46, 180, 484}, {772, 8, 12, 12},
         {0, 44, 180, 40}, "in-V" KOMBA_VERSION},
        {1080, true, true, {1024, 768}, {796, 58, 228, 622}, {988, 10, 16, 16},
         {0, 56, 230, 48}, "in-V" KOMBA_VERSION},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.screenHeight);
        Window w(c.screenHeight, "/nonexistent/komba-port", c.marker);
        CZT_KombaDlg& dlg = *w.dlg;
        EXPECT_EQ(dlg.IsLarge(), c.large);
        EXPECT_EQ(dlg.size(), c.size);
        EXPECT_EQ(dlg.InternalMode(), c.marker);
        EXPECT_EQ(dlg.SoftwareVersion(), QString::fromLatin1(c.version));
        EXPECT_TRUE(dlg.windowFlags() & Qt::FramelessWindowHint);
        EXPECT_TRUE(dlg.HasBackground());
        EXPECT_TRUE(dlg.TimerActive());
        EXPECT_TRUE(w.messages.empty());

        ASSERT_NE(dlg.Panel(), nullptr);
        EXPECT_TRUE(dlg.Panel()->isHidden());
        EXPECT_EQ(dlg.Panel()->geometry(), c.panel);
        EXPECT_EQ(dlg.Panel()->IsLarge(), c.large);

        ASSERT_NE(dlg.Button(kCloseButton), nullptr);
        EXPECT_FALSE(dlg.Button(kCloseButton)->isHidden());
        EXPECT_EQ(dlg.Button(kCloseButton)->geometry(), c.close);
        EXPECT_TRUE(dlg.Button(kCloseButton)->HasNormalPicture());
        // Every menu button starts hidden but already carries both of its pictures.
        for (int id = kMenuFirst; id <= kMenuLast; ++id) {
            CGdipButton* b = dlg.Button(id);
            ASSERT_NE(b, nullptr) << id;
            EXPECT_TRUE(b->isHidden()) << id;
            EXPECT_TRUE(b->HasNormalPicture() && b->HasAlternatePicture()) << id;
            // Menu buttons step down by 48 pixels in the small layout and 60 in the large one. For
            // example, id 1005 in the large layout is two steps down, so {0, 56, 230, 48} moves by
            // 120 to {0, 176, 230, 48}.
            QRect expected = c.firstMenu.translated(0, (id - kMenuFirst) * (c.large ? 60 : 48));
            EXPECT_EQ(b->geometry(), expected) << id;
        }
    }
}

TEST(WindowStart, PaintsTheBackgroundPicture) {
    // 700 and 900 give one window of each layout.
    for (int height : {700, 900}) {
        Window w(height);
        QImage shot = w.dlg->grab().toImage();
        ASSERT_EQ(shot.size(), w.dlg->size());
        // Not the plain black the window paints beneath the picture.
        bool drawn = false;
        // Samples every seventh pixel in both directions and stops at the first one that is not
        // black.
        for (int y = 0; y < shot.height() && !drawn; y += 7) {
            for (int x = 0; x < shot.width() && !drawn; x += 7) {
                drawn = shot.pixelColor(x, y) != QColor(Qt::black);
            }
        }
        EXPECT_TRUE(drawn) << height;
    }
}

TEST(WindowStart, MarkerFolderAndPortArgument) {
    QTemporaryDir dir;
    const QString folder = dir.path() + QStringLiteral("/");
    // Only the presence of data.data counts; the empty file written next turns the check from
    // false to true.
    EXPECT_FALSE(InternalModeMarker(folder));
    QFile file(folder + QStringLiteral("data.data"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    EXPECT_TRUE(InternalModeMarker(folder));
    // The executable's folder in the system's own spelling (backslashes on Windows).
    EXPECT_EQ(AssetFolder(), QDir::toNativeSeparators(QCoreApplication::applicationDirPath() +
                                                      QStringLiteral("/assets/")));

    char prog[] = "komba-window";
    char flag[] = "--port";
    char path[] = "/dev/ttyTEST";
    char* withPort[] = {prog, flag, path, nullptr};
    char* dangling[] = {prog, flag, nullptr};
    // KOMBA_PORT is cleared first so the earlier cases see only the arguments, and it is cleared
    // again at the end so later tests start without it.
    qunsetenv("KOMBA_PORT");
    EXPECT_EQ(PortOverride(3, withPort), "/dev/ttyTEST");
    // "--port" with no value after it yields nothing. With KOMBA_PORT set, that case falls back to
    // the variable, while a value given on the command line still wins over it.
    EXPECT_EQ(PortOverride(2, dangling), "");
    qputenv("KOMBA_PORT", "/dev/ttyENV");
    EXPECT_EQ(PortOverride(2, dangling), "/dev/ttyENV");
    EXPECT_EQ(PortOverride(3, withPort), "/dev/ttyTEST");
    qunsetenv("KOMBA_PORT");
}

// Every text of the window is drawn in the font linked into the program, whatever the
// system has: the toolkit's controls, the panel's Arial, and bold titles.
TEST(WindowStart, TextsUseTheProgramsOwnFont) {
    Window w(700);
    const QString family = QString::fromLatin1(kWindowFontFamily);
    QFont bold(family);
    bold.setBold(true);
    const std::pair<const char*, QFont> cases[] = {
        {"application", QApplication::font()},
        {"message box", QApplication::font("QMessageBox")},
        {"list", QApplication::font("QAbstractItemView")},
        {"panel face", QFont(QStringLiteral("Arial"))},
        {"bold", bold},
        {"panel caption", w.dlg->Panel()->Caption(1)->font()},
        {"panel value", w.dlg->Panel()->Value(kTemperatureRow)->font()},
    };
    // QFontInfo reports the font actually resolved, not the one asked for, so a system font
    // standing in for the program's own would fail here.
    for (const auto& [name, font] : cases) {
        const QFontInfo used(font);
        EXPECT_EQ(used.family(), family) << name;
        EXPECT_EQ(used.bold(), font.bold()) << name;
    }
    EXPECT_EQ(QFontInfo(QApplication::font()).pointSize(), 9);
}

TEST(WindowStart, WithoutAnEscTheTickShowsNothing) {
    // The port path does not exist, so no ticks can find an ESC.
    Window w(900);
    for (int i = 0; i < 3; ++i) w.dlg->Tick();
    EXPECT_TRUE(w.dlg->Panel()->isHidden());
    EXPECT_FALSE(w.dlg->EscPresent());
    EXPECT_TRUE(w.dlg->Button(kHomeButton)->isHidden());
}

TEST(WindowClose, CloseButtonAndEscapeEndTheWindow) {
    // Both ways of closing must also stop the monitor timer.
    for (bool byEscape : {false, true}) {
        SCOPED_TRACE(byEscape);
        Window w(900);
        w.dlg->show();
        ASSERT_TRUE(w.dlg->isVisible());
        if (byEscape) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(w.dlg.get(), &press);
        } else {
            w.dlg->Button(kCloseButton)->click();
        }
        EXPECT_FALSE(w.dlg->isVisible());
        EXPECT_FALSE(w.dlg->TimerActive());
    }
}

TEST(WindowKeys, FirmwareKeysReachTheFirmwareCommands) {
    Window w(900);
    // The key event carries its text "f" as well as the key code. The message box callback records
    // the checksum report instead of blocking.
    QKeyEvent f(QEvent::KeyPress, Qt::Key_F, Qt::NoModifier, QStringLiteral("f"));
    QCoreApplication::sendEvent(w.dlg.get(), &f);
    ASSERT_EQ(w.messages.size(), 1u);
    EXPECT_TRUE(w.messages[0].startsWith(QStringLiteral("check sum"))) << w.messages[0].toStdString();
    EXPECT_TRUE(w.dlg->TimerActive()) << "the monitor runs again after the box";

    // P is the factory's: outside internal mode it does nothing.
    QKeyEvent p(QEvent::KeyPress, Qt::Key_P, Qt::NoModifier, QStringLiteral("p"));
    QCoreApplication::sendEvent(w.dlg.get(), &p);
    EXPECT_EQ(w.messages.size(), 1u);

    // A second window, this time with the marker, receives the same P event, and only here does it
    // produce a "PID:" message.
    Window internal(900, "/nonexistent/komba-port", true);
    QCoreApplication::sendEvent(internal.dlg.get(), &p);
    ASSERT_EQ(internal.messages.size(), 1u);
    EXPECT_TRUE(internal.messages[0].startsWith(QStringLiteral("PID:")));
}

// A window whose sound players write to recording devices and find their click and
// tick files in a folder of the test's own.
struct SoundWindow {
    // Both the click and the tick file get the same minimal WAV with one 64-byte data chunk, so
    // every player has something to open.
    SoundWindow() {
        QDir(dir.path()).mkpath(QStringLiteral("wav"));
        test::WavLayout layout;
        layout.chunks = {{"data", test::Bytes(64, 3)}};
        const auto bytes = test::MakeWav(layout);
        for (const char* name : {SoundPlayers::kClickFile, SoundPlayers::kTickFile}) {
            std::ofstream(dir.filePath(QString::fromLatin1(name)).toStdString(), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        }
        WindowOptions options;
        options.assetFolder = dir.path() + QStringLiteral("/");
        options.portPath = "/nonexistent/komba-port";
        options.screenHeight = 900;
        options.soundFolder = dir.path().toStdString();
        // Each call appends a log and hands the new fake device a reference to it. A deque keeps
        // earlier elements in place when appending at the back, so references held by earlier
        // devices stay valid.
        options.soundOutput = [this] {
            logs.emplace_back();
            return std::make_unique<test::FakeWaveOut>(logs.back());
        };
        dlg = std::make_unique<CZT_KombaDlg>(options);
    }
    // Counts entries in written across every device, whichever player they belong to.
    int Writes() const {
        int n = 0;
        for (const auto& log : logs) n += static_cast<int>(log.written.size());
        return n;
    }
    QTemporaryDir dir;
    std::deque<test::FakeDeviceLog> logs;  // stable addresses for the devices
    std::unique_ptr<CZT_KombaDlg> dlg;
};

TEST(WindowClose, CloseButtonClicksThenClosesEveryPlayer) {
    SoundWindow w;
    // The output factory runs once per player while the dialog is built, plus once for the drift
    // sound.
    ASSERT_EQ(w.logs.size(), size_t(SoundPlayers::kPlayerCount + 1));  // + the drift sound
    w.dlg->show();
    w.dlg->PlayTick();
    ASSERT_TRUE(w.dlg->Sounds().AnyOpen());
    const int before = w.Writes();

    w.dlg->Button(kCloseButton)->click();

    EXPECT_FALSE(w.dlg->isVisible());
    // Exactly one more write: the click, and nothing else, between the button and the window
    // ending.
    EXPECT_EQ(w.Writes(), before + 1) << "the click is played on the way out";
    EXPECT_FALSE(w.dlg->Sounds().AnyOpen());
    // Every device that received any call must have "close" as its last one; devices that were
    // never used are skipped.
    for (const auto& log : w.logs) {
        if (!log.calls.empty()) {
            EXPECT_EQ(log.calls.back(), "close");
        }
    }
}

TEST(WindowClose, EscapeEndsTheWindowWithoutTheCloseSteps) {
    SoundWindow w;
    w.dlg->show();
    w.dlg->PlayTick();
    const int before = w.Writes();

    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(w.dlg.get(), &press);

    EXPECT_FALSE(w.dlg->isVisible());
    EXPECT_EQ(w.Writes(), before) << "no click";
    // The players stay open after Escape and are released only when dlg is destroyed with the
    // SoundWindow.
    EXPECT_TRUE(w.dlg->Sounds().AnyOpen()) << "the players go with the window object";
}

struct SimWindow {
    explicit SimWindow(int screenHeight)
        : sim(std::make_unique<test::EscsimProcess>(KOMBA_ESCSIM_PATH,
                                                    std::vector<std::string>{})) {
        // The window exists only when escsim started, so each test asserts sim->ok() before
        // touching w.
        if (sim->ok()) w = std::make_unique<Window>(screenHeight, sim->path());
    }
    // Ticks until the settings view is up, at most `n` times.
    void TickUntilShown(int n) {
        // Ticking stops as soon as the panel shows, so n is only an upper bound.
        for (int i = 0; i < n && w->dlg->Panel()->isHidden(); ++i) w->dlg->Tick();
    }
    std::unique_ptr<test::EscsimProcess> sim;
    std::unique_ptr<Window> w;
};

TEST(WindowEsc, PanelShowsTheSimulatorsValues) {
    for (int height : {700, 900}) {
        SCOPED_TRACE(height);
        SimWindow s(height);
        ASSERT_TRUE(s.sim->ok());
        CZT_KombaDlg& dlg = *s.w->dlg;
        s.TickUntilShown(3);
        CDlgscrollable& panel = *dlg.Panel();
        ASSERT_FALSE(panel.isHidden());
        EXPECT_TRUE(dlg.EscPresent());
        EXPECT_EQ(dlg.Link().monitor().viewState, ViewState::Shown);
        EXPECT_FALSE(dlg.Button(kCloseButton)->isHidden());
        // Every button from kHomeButton to kFirmwareButton is checked, so these ids are taken as
        // consecutive.
        for (int id = kHomeButton; id <= kFirmwareButton; ++id) {
            EXPECT_FALSE(dlg.Button(id)->isHidden()) << id;
        }
        EXPECT_FALSE(dlg.Button(kTeamSettingButton)->isHidden()) << "the team page, with any ESC";

        // Row 1 shows the program's own version and row 4 the one the simulator reports. The
        // temperature row gives both scales: 25.0 C is 25 * 9 / 5 + 32 = 77 F.
        EXPECT_EQ(panel.Value(1)->text(), QStringLiteral("V" KOMBA_VERSION));
        EXPECT_EQ(panel.Value(4)->text(), QStringLiteral("V4.1-0"));
        EXPECT_EQ(panel.Value(kTemperatureRow)->text(), QStringLiteral("25.0 C / 77 F"));
        EXPECT_EQ(panel.Value(kVoltageRow)->text(), QStringLiteral("7.4"));
        EXPECT_FALSE(panel.Caption(kFirstItemRow)->text().isEmpty());
        EXPECT_FALSE(panel.Value(kFirstItemRow)->text().isEmpty());
        EXPECT_TRUE(s.w->messages.empty());
    }
}

TEST(WindowEsc, LosingTheEscHidesThePanel) {
    SimWindow s(900);
    ASSERT_TRUE(s.sim->ok());
    CZT_KombaDlg& dlg = *s.w->dlg;
    s.TickUntilShown(3);
    ASSERT_FALSE(dlg.Panel()->isHidden());
    // After escsim stops, up to 12 ticks are allowed for the monitor to notice the ESC is gone,
    // ending early once the panel hides.
    s.sim->Stop();
    for (int i = 0; i < 12 && !dlg.Panel()->isHidden(); ++i) dlg.Tick();
    EXPECT_TRUE(dlg.Panel()->isHidden());
    EXPECT_FALSE(dlg.EscPresent());
    EXPECT_TRUE(dlg.Button(kHomeButton)->isHidden());
}

}  // namespace
}  // namespace komba
