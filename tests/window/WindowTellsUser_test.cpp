// What the window tells the user against escsim: why the port cannot be opened,
// the progress bar after a flash, TEAM SETTING only after a finished update, the
// question before unsent changes are lost, and the panel after a flash.
#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

#include <QKeyEvent>
#include <QApplication>
#include <QComboBox>
#include <QImage>
#include <QTimer>
#include <algorithm>
#include <cerrno>

#include "app/controller/MainWindowController.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "app/progressview.h"
#include "link/EscPort.h"
#ifndef _WIN32
#include "link/PortSystem_posix.h"
#endif
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "sim/TestFirmware.h"
#include "tests/window/SimWindow.h"

namespace komba {
namespace {

using test::SimWindow;
using test::SimWindowOptions;

constexpr int kDragBrake = 6;
const QColor kPink(255, 85, 180);

// Pixels of the splash notice's amber frame along its top edge.
int AmberPixelsOnTroubleFrame(CZT_KombaDlg& dlg) {
    const QImage shot = dlg.grab().toImage();
    const QRect box = dlg.SplashNoticeRect();
    const int y = box.top();
    int n = 0;
    for (int x = box.left(); x < box.right(); ++x) {
        const QColor c = shot.pixelColor(x, y);
        if (c.red() > 200 && c.green() > 130 && c.green() < 210 && c.blue() < 70) ++n;
    }
    return n;
}

#ifndef _WIN32
// The port troubles of a pseudo-terminal: a link to it, its mode bits and its lock.
// The real port calls, except that a device nobody may read or write is refused as
// the system refuses a user outside its group (a test run as root is never refused).
class ModeCheckingSystem : public PortSystem {
public:
    int Open(const char* path, int flags) override {
        struct stat st {};
        if (::stat(path, &st) == 0 && (st.st_mode & 0777) == 0) {
            errno = EACCES;
            return -1;
        }
        return real_->Open(path, flags);
    }
    int Close(int fd) override { return real_->Close(fd); }
    int Ioctl(int fd, unsigned long request) override { return real_->Ioctl(fd, request); }
    int Flock(int fd, int operation) override { return real_->Flock(fd, operation); }
    int TcGetAttr(int fd, termios* t) override { return real_->TcGetAttr(fd, t); }
    int TcSetAttr(int fd, int when, const termios* t) override {
        return real_->TcSetAttr(fd, when, t);
    }
    int TcFlush(int fd, int queue) override { return real_->TcFlush(fd, queue); }
    int TcDrain(int fd) override { return real_->TcDrain(fd); }
    ssize_t Read(int fd, void* buf, size_t n) override { return real_->Read(fd, buf, n); }
    ssize_t Write(int fd, const void* buf, size_t n) override { return real_->Write(fd, buf, n); }
    int Poll(pollfd* fds, nfds_t n, int timeoutMs) override {
        return real_->Poll(fds, n, timeoutMs);
    }

private:
    std::shared_ptr<PortSystem> real_ = RealPortSystem();
};

TEST(WindowTellsUser, SplashSaysWhyThePortCannotBeOpenedAndWhatToDo) {
    struct Case {
        const char* name;
        PortErrorKind kind;
        // Sets the fault up before the window starts; the cure (null: none) ends it.
        std::function<void(SimWindowOptions&, SimWindow*)> setUp;
        std::function<void(SimWindow&)> cure;
    };
    std::unique_ptr<CEscPort> holder;
    const std::string missingLink = "/tmp/komba-w2-esc-" + std::to_string(::getpid());
    ::unlink(missingLink.c_str());
    const Case cases[] = {
        {"no adapter", PortErrorKind::NoPort,
         [](SimWindowOptions& o, SimWindow*) { o.discover = true; }, nullptr},
        {"missing", PortErrorKind::NotFound,
         [&](SimWindowOptions& o, SimWindow*) { o.portPath = missingLink; },
         [&](SimWindow& s) {
             ASSERT_EQ(::symlink(s.sim->path().c_str(), missingLink.c_str()), 0);
         }},
        {"refused", PortErrorKind::PermissionDenied,
         [](SimWindowOptions& o, SimWindow* s) {
             if (s == nullptr) {
                 o.portSystem = std::make_shared<ModeCheckingSystem>();
             } else {
                 ASSERT_EQ(::chmod(s->sim->path().c_str(), 0), 0);
             }
         },
         [](SimWindow& s) { ASSERT_EQ(::chmod(s.sim->path().c_str(), 0660), 0); }},
        {"in use", PortErrorKind::Busy,
         [&](SimWindowOptions&, SimWindow* s) {
             if (s == nullptr) return;
             holder = std::make_unique<CEscPort>();
             ASSERT_TRUE(holder->OpenFlow(PortLocation{0, s->sim->path()}));
         },
         [&](SimWindow&) { holder.reset(); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindowOptions o;
        c.setUp(o, nullptr);
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        c.setUp(o, &s);
        // The window was built before the fault: its first ticks meet it.
        for (int tick = 0; tick < 3; ++tick) {
            s.dlg->Tick();
            const PaintPlan& plan = s.dlg->LastPaint();
            EXPECT_EQ(plan.splashPicture, 1106);
            PortError expected;
            expected.kind = c.kind;
            expected.path = c.kind == PortErrorKind::NoPort ? ""
                            : o.portPath.empty()            ? s.sim->path()
                                                            : o.portPath;
            EXPECT_EQ(plan.splash.reason, SplashReason::PortShut) << tick;
            EXPECT_EQ(plan.splash.text, DescribePortError(expected)) << tick;
        }
        EXPECT_FALSE(s.dlg->LastPaint().splash.text.empty());
        EXPECT_GT(AmberPixelsOnTroubleFrame(*s.dlg), s.dlg->width() / 2) << "painted";
        s.dlg->grab().save(
            QString::fromStdString("/tmp/komba-w2-trouble-" + std::string(c.name) + ".png"));
        if (c.cure) {
            c.cure(s);
            s.dlg->Tick();
            EXPECT_NE(s.dlg->LastPaint().splash.reason, SplashReason::PortShut)
                << "the next tick clears it";
            EXPECT_LT(AmberPixelsOnTroubleFrame(*s.dlg), s.dlg->width() / 10);
            EXPECT_TRUE(s.Connect());
            EXPECT_EQ(s.dlg->LastPaint().splashPicture, 0);
        }
        EXPECT_TRUE(s.messages.empty());
        ::unlink(missingLink.c_str());
    }
}
#endif

// Greys and whites (the splash's texts; its ring and rules are blue) in the bottom
// quarter of the window, outside `skip`.
int TextPixelsLowOnSplash(CZT_KombaDlg& dlg, const QRect& skip) {
    const QImage shot = dlg.grab().toImage();
    int n = 0;
    for (int y = shot.height() * 3 / 4; y < shot.height(); ++y) {
        for (int x = 0; x < shot.width(); ++x) {
            if (skip.contains(x, y)) continue;
            const QColor c = shot.pixelColor(x, y);
            const int low = std::min({c.red(), c.green(), c.blue()});
            const int high = std::max({c.red(), c.green(), c.blue()});
            if (low > 60 && high - low < 40) ++n;
        }
    }
    return n;
}

// Whites inside the box, inside its frame.
int WhitePixelsIn(CZT_KombaDlg& dlg, const QRect& box) {
    const QImage shot = dlg.grab().toImage();
    int n = 0;
    for (int y = box.top() + 4; y < box.bottom() - 3; ++y) {
        for (int x = box.left() + 4; x < box.right() - 3; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c.red() > 200 && c.green() > 200 && c.blue() > 200) ++n;
        }
    }
    return n;
}

// An ESC that answers its polls while its settings reply keeps arriving cut short:
// the splash says so, in both layouts, and not "connect the ESC" as if nothing
// answered; once the ESC stops answering, the splash is back to its own line.
TEST(WindowTellsUser, SplashSaysTheIdentificationArrivesDamaged) {
    constexpr int kAnsweredPolls = 3;
    // The settings reply is named first; on a slow machine (wine) other replies
    // may be named after it.
    const std::string damaged =
        "The ESC answers, but its identification arrives damaged: settings (no answer)";
    const std::string advice = "; check the adapter and cable.";
    auto saysDamaged = [&](const std::string& text) {
        return text.rfind(damaged, 0) == 0 && text.size() >= advice.size() &&
               text.compare(text.size() - advice.size(), advice.size(), advice) == 0;
    };
    for (const int screenHeight : {700, 1024}) {
        SCOPED_TRACE(screenHeight);
        SimWindowOptions o;
        o.screenHeight = screenHeight;
        o.simArgs = {"--short-reply", "216:5", "--stop-after-polls",
                     std::to_string(kAnsweredPolls)};
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        for (int tick = 0; tick < kAnsweredPolls; ++tick) {
            s.dlg->Tick();
            const PaintPlan& plan = s.dlg->LastPaint();
            EXPECT_NE(plan.splashPicture, 0) << tick;
            EXPECT_EQ(plan.splash.reason, SplashReason::IdentificationDamaged) << tick;
            EXPECT_TRUE(saysDamaged(plan.splash.text)) << tick << ": " << plan.splash.text;
            EXPECT_TRUE(s.dlg->Panel()->isHidden()) << tick;
        }
        const QRect box = s.dlg->SplashNoticeRect();
        EXPECT_TRUE(s.dlg->rect().contains(box));
        EXPECT_GT(AmberPixelsOnTroubleFrame(*s.dlg), s.dlg->width() / 2) << "its box is painted";
        EXPECT_GT(WhitePixelsIn(*s.dlg, box), 200) << "with its words in it";
        EXPECT_EQ(TextPixelsLowOnSplash(*s.dlg, box), 0) << "and nothing else under the ring";
        s.dlg->grab().save(QString::fromStdString("/tmp/komba-w2-damaged-identification-" +
                                                  std::to_string(s.dlg->width()) + ".png"));

        // The ESC goes: the first unanswered poll takes its reason away.
        s.dlg->Tick();
        const PaintPlan& plan = s.dlg->LastPaint();
        EXPECT_NE(plan.splashPicture, 0);
        EXPECT_EQ(plan.splash.reason, SplashReason::ConnectEsc);
        EXPECT_EQ(plan.splash.text, "Connect the ESC through its USB adapter and power it on");
        EXPECT_LT(AmberPixelsOnTroubleFrame(*s.dlg), s.dlg->width() / 10);
        EXPECT_GT(TextPixelsLowOnSplash(*s.dlg, QRect()), 100) << "the splash's line is painted";
        EXPECT_TRUE(s.messages.empty());
    }
}

// Accepts or cancels the firmware chooser the window runs modally.
class ChooserAnswerer {
public:
    explicit ChooserAnswerer(bool accept) : accept_(accept) {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Answer(); });
        timer_.start();
    }
    int shown = 0;

private:
    void Answer() {
        auto* dialog = qobject_cast<CFirmwareListDlg*>(QApplication::activeModalWidget());
        if (dialog == nullptr) return;
        ++shown;
        if (accept_) {
            dialog->accept();
        } else {
            dialog->reject();
        }
    }
    bool accept_;
    QTimer timer_;
};

constexpr const char* kImage = "r-mod1 V30.spg";

// A Solvanta-R ESC's update through UPDATE FIRMWARE, pressed with the pointer.
void Flash(SimWindow& s, bool acceptChooser = true, int blocks = 40) {
    sim::SpgRequest request;
    request.blocks = blocks;
    sim::SpgFile image;
    std::string error;
    ASSERT_TRUE(sim::BuildSpg(request, image, error)) << error;
    std::ofstream(s.dir.File(kImage), std::ios::binary) << image.text;
    ChooserAnswerer chooser(acceptChooser);
    s.ClickButton(kFirmwareButton);
    EXPECT_EQ(chooser.shown, 1);
}

SimWindowOptions RaceEsc(std::vector<std::string> simArgs = {}) {
    SimWindowOptions o;
    o.profile = "race.esc";
    o.simArgs = std::move(simArgs);
    return o;
}

// The green of the bar's fill inside the bar's place (the button there has white
// text of its own).
int BarPixels(CZT_KombaDlg& dlg) {
    const QImage shot = dlg.grab().toImage();
    Rect r;
    ControlRect(kProgressBar, false, dlg.width(), dlg.height(), DisplayStyle::Dial, r);
    int n = 0;
    for (int y = r.y; y < r.y + r.height; ++y) {
        for (int x = r.x; x < r.x + r.width; ++x) {
            const QColor c = shot.pixelColor(x, y);
            if (c == QColor(0, 205, 0)) ++n;
        }
    }
    return n;
}

// The bar belongs to its transfer: neither the splash of an ESC lost during the
// flash nor the menu of the ESC back after it shows a bar left over.
TEST(WindowTellsUser, ProgressBarDoesNotOutliveItsFlash) {
    struct Case {
        const char* name;
        std::vector<std::string> simArgs;
        bool escBack;
    };
    const Case cases[] = {
        {"ESC lost at the check", {"--exit-on", "208:3"}, false},
        {"ESC back after the flash", {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindow s(RaceEsc(c.simArgs));
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        bool barSeen = false;
        int barPixelsSeen = 0;
        // Looked at during the transfer: the bar is gone before the flash's last
        // message.
        QTimer watch;
        watch.setInterval(20);
        QObject::connect(&watch, &QTimer::timeout, [&] {
            if (barPixelsSeen > 0 || !s.dlg->Progress().isVisible()) return;
            barSeen = true;
            barPixelsSeen = std::max(barPixelsSeen, BarPixels(*s.dlg));
        });
        watch.start();
        Flash(s);
        watch.stop();
        EXPECT_TRUE(barSeen) << "the bar shows while its flash reports";
        EXPECT_GT(barPixelsSeen, 0) << "the bar's fill is green";
        for (int tick = 0; tick < 12; ++tick) {
            s.dlg->Tick();
            if (s.dlg->Panel()->isHidden() != c.escBack) break;
        }
        ASSERT_EQ(s.dlg->Panel()->isHidden(), !c.escBack);
        s.dlg->Redraw();
        EXPECT_EQ(s.dlg->LastPaint().splashPicture != 0, !c.escBack);
        EXPECT_FALSE(s.dlg->Progress().isVisible());
        EXPECT_EQ(BarPixels(*s.dlg), 0);
        if (c.escBack) {
            EXPECT_TRUE(s.Shown(kFirmwareButton));
        }
        s.dlg->grab().save(QString::fromStdString("/tmp/komba-w2-after-flash-" +
                                                  std::to_string(c.escBack) + ".png"));
    }
}

// Whatever became of an update, TEAM SETTING stands in the menu exactly while
// the ESC's view is up.
TEST(WindowTellsUser, TeamSettingFollowsTheEscsViewAfterAnyUpdate) {
    struct Case {
        const char* name;
        std::vector<std::string> simArgs;
        bool acceptChooser;
        bool finished;
    };
    const Case cases[] = {
        {"cancelled in the chooser", {}, false, false},
        {"loader stops answering", {"--loader-silent-from", "9"}, true, false},
        {"finished", {}, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindow s(RaceEsc(c.simArgs));
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        Flash(s, c.acceptChooser);
        EXPECT_EQ(s.Said("Download Success"), c.finished);
        EXPECT_EQ(s.Shown(kTeamSettingButton), !s.dlg->Panel()->isHidden()) << "right after";
        for (int tick = 0; tick < 6; ++tick) s.dlg->Tick();
        EXPECT_EQ(s.Shown(kTeamSettingButton), !s.dlg->Panel()->isHidden());
    }
}

// Turns drag brake to dial position 3 with a pointer press on the dial: a pink value.
void ChangeDragBrake(SimWindow& s) {
    s.ClickButton(kSetupButton);
    s.ClickButton(ItemButtonId(kDragBrake));
    s.Click(s.dlg->width() / 2 - 100, s.dlg->height() * 282 / 600);
    ASSERT_EQ(s.ColourOf(kDragBrake), kPink);
    ASSERT_EQ(s.dlg->Link().settings.edited[kDragBrake], 3);
}

constexpr const char* kLoseQuestionStart =
    "The changed values (pink) have not been sent to the ESC. ";

// Not a control: the Escape key, pressed on the window.
constexpr int kEscapeKey = -1;

TEST(WindowTellsUser, UnsentChangesAreNotLostWithoutAsking) {
    struct Case {
        const char* name;
        int button;
        bool changed;
        bool answer;
        const char* question;  // null: none asked
    };
    const Case cases[] = {
        {"read, kept", kReadButton, true, false, "Read the ESC's settings and lose them?"},
        {"read, given up", kReadButton, true, true, "Read the ESC's settings and lose them?"},
        {"read, nothing unsent", kReadButton, false, true, nullptr},
        {"close, kept", kCloseButton, true, false, "Close komba and lose them?"},
        {"close, given up", kCloseButton, true, true, "Close komba and lose them?"},
        {"close, nothing unsent", kCloseButton, false, true, nullptr},
        // Escape closes the window as the close button does.
        {"escape, kept", kEscapeKey, true, false, "Close komba and lose them?"},
        {"escape, given up", kEscapeKey, true, true, "Close komba and lose them?"},
        {"escape, nothing unsent", kEscapeKey, false, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindow s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        if (c.changed) ChangeDragBrake(s);
        const int before = s.dlg->Link().settings.edited[kDragBrake];
        s.answer = c.answer;

        if (c.button == kEscapeKey) {
            QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
            QCoreApplication::sendEvent(s.dlg.get(), &escape);
        } else {
            s.ClickButton(c.button);
        }

        if (c.question == nullptr) {
            EXPECT_TRUE(s.questions.empty());
        } else {
            ASSERT_EQ(s.questions.size(), 1u);
            EXPECT_EQ(s.questions[0].text, std::string(kLoseQuestionStart) + c.question);
        }
        const bool goesAhead = c.question == nullptr || c.answer;
        if (c.button == kReadButton) {
            EXPECT_EQ(s.Said("Read OK"), goesAhead);
            EXPECT_EQ(s.ColourOf(kDragBrake), goesAhead ? kPlainValueColor : kPink);
            if (!goesAhead) {
                EXPECT_EQ(s.dlg->Link().settings.edited[kDragBrake], before);
            }
        } else {
            EXPECT_EQ(s.dlg->isVisible(), !goesAhead);
        }
    }
}

// The flash's own question keeps its text; its box says which file is written, that
// the settings return to the factory defaults and that unsent changes go with them.
TEST(WindowTellsUser, ConfirmUpdateSaysWhatTheFlashDoes) {
    struct Case {
        const char* name;
        bool changed;
        bool answer;
    };
    const Case cases[] = {{"unsent changes, No", true, false},
                          {"unsent changes, Yes", true, true},
                          {"nothing unsent, Yes", false, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SimWindow s(RaceEsc());
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        if (c.changed) ChangeDragBrake(s);
        s.answer = c.answer;
        s.answers["Restore the settings from before the update?"] = false;
        Flash(s);
        // A finished update offers the settings kept before it back.
        ASSERT_EQ(s.questions.size(), c.answer ? 2u : 1u);
        EXPECT_EQ(s.questions[0].text, "Confirm Update?");
        const std::string& detail = s.questions[0].detail;
        EXPECT_NE(detail.find(std::string("\"") + kImage + "\" will be written"), std::string::npos)
            << detail;
        EXPECT_NE(detail.find("factory defaults"), std::string::npos) << detail;
        EXPECT_EQ(detail.find("not sent to the ESC are lost") != std::string::npos, c.changed)
            << detail;
        EXPECT_EQ(s.Said("Download Success"), c.answer);
        if (!c.answer) {
            EXPECT_EQ(s.ColourOf(kDragBrake), kPink) << "kept";
        }
    }
}

// After a flash the ESC holds its defaults, and so does what the window shows,
// before and after the next press that brings the item view in line.
TEST(WindowTellsUser, PanelShowsWhatTheFlashedEscHolds) {
    SimWindow s(RaceEsc());
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    ChangeDragBrake(s);
    sim::EscProfile held;
    ASSERT_TRUE(s.State(held));
    const int escOption =
        held.defaults[static_cast<size_t>(FindParameter(kDragBrake)->dumpByte)] + 1;
    ASSERT_NE(escOption, 3) << "the test needs a default other than the value turned to";

    Flash(s);
    ASSERT_TRUE(s.Said("Download Success"));
    ASSERT_TRUE(s.State(held));
    ASSERT_EQ(held.settings[static_cast<size_t>(FindParameter(kDragBrake)->dumpByte)] + 1,
              escOption);

    const EscSettings& settings = s.dlg->Link().settings;
    const QString shown = QString::fromStdString(ValueText(kDragBrake, escOption, settings));
    EXPECT_EQ(s.ValueOf(kDragBrake), shown);
    EXPECT_EQ(s.ColourOf(kDragBrake), kPlainValueColor);
    EXPECT_EQ(s.dlg->LastPaint().valueText, shown.toStdString());
    s.ClickButton(kDisplayStyleButton);
    EXPECT_EQ(settings.edited[kDragBrake], escOption);
    EXPECT_EQ(s.ValueOf(kDragBrake), shown);
    EXPECT_EQ(s.dlg->LastPaint().valueText, shown.toStdString());
    EXPECT_EQ(s.dlg->LastPaint().dialPosition,
              OptionToDial(escOption, settings.optionCount[kDragBrake]));
}

}  // namespace
}  // namespace komba
