// The main window while a long operation runs on the port, driven as a user does
// against escsim: it keeps painting and running its timers, refuses the commands
// given meanwhile, and a wait that may be abandoned ends at a press on Cancel.
#include "tests/window/SimWindow.h"

#include "app/dialogs/firmwarelistdlg.h"
#include "app/progressview.h"
#include "sim/TestFirmware.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QLabel>
#include <QPaintEvent>
#include <QPushButton>
#include <QTimer>

#include <algorithm>
#include <fstream>
#include <string>
#include <vector>

namespace komba {
namespace {

using test::SimWindow;
using test::SimWindowOptions;

// Accepts the firmware chooser, run modally by the window, with its preselection.
class ChooserAccepter {
public:
    ChooserAccepter() {
        timer_.setInterval(20);
        QObject::connect(&timer_, &QTimer::timeout, [] {
            if (auto* d = qobject_cast<CFirmwareListDlg*>(QApplication::activeModalWidget())) {
                d->accept();
            }
        });
        timer_.start();
    }

private:
    QTimer timer_;
};

// Counts the paints of one widget that cover its centre, where a message box sits
// (a paint of the progress bar alone does not).
class PaintCounter : public QObject {
public:
    explicit PaintCounter(QWidget* w) : w_(w) { w->installEventFilter(this); }
    int paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* e) override {
        if (e->type() == QEvent::Paint &&
            static_cast<QPaintEvent*>(e)->region().contains(w_->rect().center())) {
            ++paints;
        }
        return false;
    }

private:
    QWidget* w_;
};

std::vector<std::string> Lines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string l; std::getline(in, l);) lines.push_back(l);
    return lines;
}

QPoint CentreOf(const QWidget* w) { return w->geometry().center(); }

// The visible push button with this text among the window's children, if any.
QPushButton* VisibleButton(QWidget* window, const QString& text) {
    for (QPushButton* b : window->findChildren<QPushButton*>()) {
        if (b->text() == text && b->isVisible()) return b;
    }
    return nullptr;
}

// The texts of every visible label of the window.
std::string VisibleLabelTexts(QWidget* window) {
    std::string all;
    for (QLabel* l : window->findChildren<QLabel*>()) {
        if (l->isVisible()) all += l->text().toStdString() + "\n";
    }
    return all;
}

void SendKey(QWidget* to, Qt::Key key, const QString& text) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(to, &press);
}

// A firmware update of a Solvanta-R started with a press on UPDATE FIRMWARE: while it
// runs, a 10 ms timer keeps firing, the window paints again after the confirmation
// box closed, the status says the time left and not to unplug the ESC, and READ
// SETTING, key F, Escape and closing the window all do nothing.
TEST(WindowBusy, FlashKeepsTheWindowAliveAndRefusesCommands) {
    test::TempDir logDir;
    const std::string log = logDir.File("frames.log");
    SimWindowOptions o;
    o.profile = "race.esc";
    o.simArgs = {"--log", log};
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    sim::SpgRequest request;
    request.blocks = sim::kMaxImageBlocks;
    sim::SpgFile image;
    std::string error;
    ASSERT_TRUE(sim::BuildSpg(request, image, error)) << error;
    std::ofstream(s.dir.File("r-mod1 V30.spg"), std::ios::binary) << image.text;
    ASSERT_TRUE(s.Connect());

    PaintCounter painted(s.dlg.get());
    bool flashing = false;
    int paintsAtExpose = -1;
    int paintsAtEnd = -1;
    s.dlg->SetQuestionBox([&](const QString& text, const QString& caption) {
        s.questions.push_back({text.toStdString(), caption.toStdString(), {}});
        if (text.startsWith(QStringLiteral("Confirm Update?"))) {
            flashing = true;
            // The box goes: the window system asks for what it covered again,
            // through the window's event queue.
            QTimer::singleShot(0, s.dlg.get(), [&] {
                if (!flashing) return;
                paintsAtExpose = painted.paints;
                s.dlg->update();
            });
        }
        // No restore after the flash: nothing but the flash talks to the ESC.
        return !text.startsWith(QStringLiteral("Restore the settings from before the update?"));
    });
    s.dlg->SetMessageBox([&](const QString& text, const QString& caption) {
        s.messages.push_back({text.toStdString(), caption.toStdString(), {}});
        if (text == QStringLiteral("Download Success")) {
            flashing = false;
            paintsAtEnd = painted.paints;
        }
    });

    int firesDuringFlash = 0;
    bool commandsGiven = false;
    size_t framesAtClick = 0;
    std::string statusSeen;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (!flashing) return;
        ++firesDuringFlash;
        if (commandsGiven || s.dlg->Progress().Percent() < 30) return;
        commandsGiven = true;
        statusSeen = VisibleLabelTexts(s.dlg.get());
        framesAtClick = Lines(log).size();
        const QPoint read = CentreOf(s.dlg->Button(kReadButton));
        s.Click(read.x(), read.y());
        SendKey(s.dlg.get(), Qt::Key_F, QStringLiteral("f"));
        SendKey(s.dlg.get(), Qt::Key_Escape, QString());
        s.dlg->close();
    });
    ticker.start();

    ChooserAccepter chooser;
    const QPoint update = CentreOf(s.dlg->Button(kFirmwareButton));
    s.Click(update.x(), update.y());
    ticker.stop();

    ASSERT_TRUE(s.Said("Download Success"));
    EXPECT_GT(firesDuringFlash, 20) << "a 10 ms timer during the whole flash";
    EXPECT_GE(paintsAtExpose, 0) << "the window took the expose during the flash";
    EXPECT_GT(paintsAtEnd, paintsAtExpose) << "and painted what the box had covered";
    ASSERT_TRUE(commandsGiven) << "READ SETTING, F, Escape and close given during the flash";
    EXPECT_NE(statusSeen.find("s left"), std::string::npos) << statusSeen;
    EXPECT_NE(statusSeen.find("Do not unplug the ESC"), std::string::npos) << statusSeen;

    EXPECT_FALSE(s.Said("Read OK"));
    EXPECT_FALSE(s.Said("Download Failure !"));
    for (const test::ShownMessage& m : s.messages) {
        EXPECT_EQ(m.text.rfind("check sum", 0), std::string::npos) << "key F was refused";
    }
    EXPECT_TRUE(s.dlg->isVisible()) << "neither Escape nor closing ended the window";
    // From the click until the ESC left its loader (221), the ESC saw nothing but
    // loader records: no command of READ SETTING's came between them.
    const std::vector<std::string> frames = Lines(log);
    ASSERT_GT(frames.size(), framesAtClick);
    size_t records = 0;
    bool left = false;
    for (size_t i = framesAtClick; i < frames.size() && !left; ++i) {
        left = frames[i] == "221";
        if (left) break;
        const bool record = std::count(frames[i].begin(), frames[i].end(), ' ') > 8;
        EXPECT_TRUE(record) << "frame " << i << ": " << frames[i];
        records += record;
    }
    EXPECT_TRUE(left);
    EXPECT_GT(records, 10u);
    EXPECT_FALSE(s.dlg->Controller().busy());
}

// A program card that never answers its entry: the window offers Cancel while it
// waits, and a press on it ends the update at once with nothing written; the
// window then watches the port again.
TEST(WindowBusy, CancelEndsTheWaitForASilentCard) {
    SimWindowOptions o;
    o.simArgs = {"--card", "LCD", "--card-silent"};
    SimWindow s(o);
    ASSERT_TRUE(s.ok());
    sim::PgdRequest request;
    request.lines = 2;
    sim::PgdFile file;
    std::string error;
    ASSERT_TRUE(sim::BuildPgd(request, file, error)) << error;
    std::ofstream(s.dir.File("LCD KOMBA V12.pgd"), std::ios::binary) << file.text;
    for (int i = 0; i < 6 && !s.Shown(kFirmwareButton); ++i) s.dlg->Tick();
    ASSERT_TRUE(s.Shown(kFirmwareButton));

    QElapsedTimer clock;
    qint64 cancelledAt = -1;
    QTimer ticker;
    ticker.setInterval(10);
    QObject::connect(&ticker, &QTimer::timeout, [&] {
        if (cancelledAt >= 0 || s.questions.empty() || clock.elapsed() < 300) return;
        QPushButton* cancel = VisibleButton(s.dlg.get(), QStringLiteral("Cancel"));
        if (cancel == nullptr) return;
        cancelledAt = clock.elapsed();
        const QPoint at = cancel->mapTo(s.dlg.get(), cancel->rect().center());
        s.Click(at.x(), at.y());
    });
    ticker.start();

    ChooserAccepter chooser;
    clock.start();
    const QPoint update = CentreOf(s.dlg->Button(kFirmwareButton));
    s.Click(update.x(), update.y());
    const qint64 ended = clock.elapsed();
    ticker.stop();

    ASSERT_EQ(s.questions.size(), 1u);
    EXPECT_EQ(s.questions[0].text, "Confirm Update?");
    ASSERT_GE(cancelledAt, 0) << "Cancel was offered while the card was silent";
    EXPECT_LT(ended - cancelledAt, 500) << "the wait ended promptly after Cancel";
    EXPECT_FALSE(s.Said("Download success"));
    bool toldCancelled = false;
    for (const test::ShownMessage& m : s.messages) {
        toldCancelled |= m.text.find("cancelled") != std::string::npos;
    }
    EXPECT_TRUE(toldCancelled);
    EXPECT_EQ(VisibleButton(s.dlg.get(), QStringLiteral("Cancel")), nullptr)
        << "no Cancel once the wait is over";
    EXPECT_FALSE(s.dlg->Controller().busy());
    // The card was let go after the message and the monitor runs again: the card,
    // still on the port, is offered again without restarting the window.
    EXPECT_TRUE(s.dlg->TimerActive());
    for (int i = 0; i < 6 && !s.Shown(kFirmwareButton); ++i) s.dlg->Tick();
    EXPECT_TRUE(s.Shown(kFirmwareButton));
}

}  // namespace
}  // namespace komba
