// Takes the pictures of the program window that the screenshot script collects, in
// each layout: without an ESC and with each reason the port stays shut, connected,
// the setup page, an item on the dial and on the bar, brake strength's custom value
// reached by CUSTOM and one chosen from its list, the item opened again with its
// custom value, a changed panel, the question before unsent changes are dropped, the
// choosers and the confirmation of a flash, the window half way through the flash and
// after it with the question whether to restore the settings from before it, the
// team page (drivers, entries, a chosen one read, saving and comparing, the user's
// own setups), the online update page with an unreachable server, and a program
// card's transfer. The window and its boxes are worked only
// by pointer and key events, as a user works them. Run it on a real display server
// (Xvfb here) so the pictures are what the server drew.
#include "app/busyview.h"
#include "app/controller/DialGeometry.h"
#include "app/controller/WindowControls.h"
#include "app/dialogs/esctypedlg.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "app/panel/Dlgscrollable.h"
#include "app/skin/GdipButton.h"
#include "app/zt_komba.h"
#include "app/zt_kombadlg.h"
#include "link/EscPort.h"
#ifdef _WIN32
#include <windows.h>
#else
#include "link/PortSystem_posix.h"
#endif

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPixmap>
#include <QPointer>
#include <QPushButton>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QTreeWidget>
#include <QWheelEvent>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <functional>
#include <memory>
#include <string>

namespace komba {
namespace {

struct Layout {
    const char* name;
    int screenHeight;
};
constexpr Layout kLayouts[] = {{"large", 1024}, {"small", 700}};

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(10);
    }
}

// The screen's pixels under `area` where the platform has them, else the widget's own.
QPixmap Grab(QWidget& window, const QRect& area) {
    QPixmap shot;
    if (QScreen* screen = window.screen()) {
        shot = screen->grabWindow(0, area.x(), area.y(), area.width(), area.height());
    }
    if (shot.isNull() || shot.size() != area.size()) shot = window.grab();
    return shot;
}

class Shooter {
public:
    Shooter(QString folder, std::string prefix) : folder_(std::move(folder)), prefix_(prefix) {}

    bool Save(QWidget& window, const std::string& name, bool settle = true) {
        if (settle) {
            window.repaint();
            Settle(250);
        }
        return SaveArea(window, window.frameGeometry(), name);
    }
    // The screen under the window and `other` together: a box with the window
    // behind it.
    bool SaveWith(QWidget& window, const QWidget& other, const std::string& name) {
        return SaveArea(window, window.frameGeometry().united(other.frameGeometry()), name);
    }
    void Fail(const std::string& what) {
        std::fprintf(stderr, "%s%s\n", prefix_.c_str(), what.c_str());
        ++failures;
    }
    int failures = 0;

private:
    bool SaveArea(QWidget& window, const QRect& area, const std::string& name) {
        const QPixmap shot = Grab(window, area);
        const QString path = folder_ + QStringLiteral("/") + QString::fromStdString(prefix_ + name) +
                             QStringLiteral(".png");
        if (!shot.save(path)) {
            Fail("could not write " + path.toStdString());
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }

    QString folder_;
    std::string prefix_;
};

// A left press and release on `target` at `local`, delivered as the display server
// delivers them to the widget under the pointer.
void ClickOn(QWidget& target, QPoint local) {
    const QPointF at(local);
    const QPointF global = target.mapToGlobal(at);
    // The pointer leaves the widget it was over and enters this one, so that no
    // control is left lit as if the pointer still hovered there.
    static QPointer<QWidget> under;
    if (under != &target) {
        if (under != nullptr) {
            QEvent leave(QEvent::Leave);
            QCoreApplication::sendEvent(under, &leave);
        }
        QEnterEvent enter(at, at, global);
        QCoreApplication::sendEvent(&target, &enter);
        under = &target;
    }
    QMouseEvent move(QEvent::MouseMove, at, global, Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &move);
    QMouseEvent press(QEvent::MouseButtonPress, at, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, Qt::NoButton,
                        Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &release);
}

// A click at `at` (window coordinates): to the control under the pointer, or the
// window where none is.
void ClickAt(CZT_KombaDlg& window, QPoint at) {
    QWidget* target = window.childAt(at);
    if (target == nullptr) target = &window;
    ClickOn(*target, target->mapFrom(&window, at));
    Settle(50);
}

// A click in the middle of a shown button; false when it is not there to click.
bool ClickButton(CZT_KombaDlg& window, int id, Shooter& shooter) {
    QWidget* button = window.Button(id);
    if (button == nullptr || button->isHidden()) {
        shooter.Fail("button " + std::to_string(id) + " is not shown");
        return false;
    }
    ClickAt(window, button->geometry().center());
    return true;
}

void PressKey(QWidget& to, Qt::Key key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&to, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QCoreApplication::sendEvent(&to, &release);
    Settle(50);
}

// A press and release on the dial, up and to the right of its centre.
void TurnDial(CZT_KombaDlg& window) {
    const Point centre = PressCentre(window.Controller().width(), window.Controller().height());
    ClickAt(window, QPoint(centre.x + 60, centre.y - 80));
}

// The wheel over the settings panel, one way (down: -1) as far as it goes.
void ScrollPanel(CZT_KombaDlg& window, int direction) {
    QWidget& panel = *window.Panel();
    const QPointF over(panel.width() / 2, panel.height() / 2);
    for (int i = 0; i < 60; ++i) {
        QWheelEvent wheel(over, panel.mapToGlobal(over), QPoint(), QPoint(0, 120 * direction),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(&panel, &wheel);
    }
    Settle(100);
}

// The button a box is answered with: `wanted` where the box has it, else its default.
QAbstractButton* AnswerButton(QWidget& box, QDialogButtonBox::StandardButton wanted) {
    if (auto* message = qobject_cast<QMessageBox*>(&box)) {
        if (QAbstractButton* b = message->button(static_cast<QMessageBox::StandardButton>(wanted))) {
            return b;
        }
        for (auto fallback : {QMessageBox::Ok, QMessageBox::Yes}) {
            if (QAbstractButton* b = message->button(fallback)) return b;
        }
        return nullptr;
    }
    auto* buttons = box.findChild<QDialogButtonBox*>();
    if (buttons == nullptr) return nullptr;
    for (auto b : {wanted, QDialogButtonBox::Ok}) {
        if (QPushButton* button = buttons->button(b)) return button;
    }
    return nullptr;
}

// Answers the modal boxes as a user would: each box is left up a moment (so the
// server has drawn it), shown to `onBox` (which may take its picture and says which
// button answers it), then that button is clicked. `onTick` looks at the window while
// nothing modal is up, as during a transfer; the timer runs inside every nested loop
// (the boxes' and the operation's own waits).
class Answerer {
public:
    using OnBox = std::function<QDialogButtonBox::StandardButton(QWidget& box, const QString& text)>;

    Answerer() {
        timer_.setInterval(100);
        QObject::connect(&timer_, &QTimer::timeout, [this] { Look(); });
        timer_.start();
    }
    OnBox onBox;
    std::function<void()> onTick;

private:
    void Look() {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal == nullptr || !modal->isVisible()) {
            current_ = nullptr;
            if (onTick) onTick();
            return;
        }
        if (modal != current_) {
            current_ = modal;
            answered_ = false;
            shown_.start();
            return;
        }
        if (answered_ || shown_.elapsed() < 600) return;
        answered_ = true;
        QString text;
        if (auto* message = qobject_cast<QMessageBox*>(modal)) {
            text = message->text();
            if (!message->informativeText().isEmpty()) text += "\n" + message->informativeText();
        }
        const auto wanted = onBox ? onBox(*modal, text) : QDialogButtonBox::Ok;
        QAbstractButton* button = AnswerButton(*modal, wanted);
        std::printf("box \"%s\": %s\n", qPrintable(text.isEmpty() ? modal->windowTitle() : text),
                    button != nullptr ? qPrintable(button->text()) : "(no button, Escape)");
        if (button != nullptr) {
            ClickOn(*button, button->rect().center());
        } else {
            PressKey(*modal, Qt::Key_Escape);
        }
    }

    QTimer timer_;
    QPointer<QWidget> current_;
    QElapsedTimer shown_;
    bool answered_ = false;
};

std::unique_ptr<CZT_KombaDlg> Open(const Layout& layout, WindowOptions options,
                                   const QString& assets) {
    options.assetFolder = assets;
    options.screenHeight = layout.screenHeight;
    auto window = std::make_unique<CZT_KombaDlg>(options);
    window->move(0, 0);
    window->show();
    return window;
}

std::unique_ptr<CZT_KombaDlg> OpenOn(const Layout& layout, const std::string& port,
                                     const QString& assets) {
    WindowOptions options;
    options.portPath = port;
    return Open(layout, options, assets);
}

bool WaitFor(const std::function<bool()>& done, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!done() && clock.elapsed() < ms) Settle(50);
    return done();
}

bool WaitConnected(CZT_KombaDlg& window, int ms) {
    const bool connected = WaitFor([&] { return window.EscPresent(); }, ms);
    // One more tick so the live values have come in.
    Settle(700);
    return connected;
}

#ifndef _WIN32
// The real port calls, except that opening `refused` fails as the system fails a
// user outside the port's group: the pictures are taken as root, whom it never refuses.
class RefusingSystem : public PortSystem {
public:
    explicit RefusingSystem(std::string refused) : refused_(std::move(refused)) {}
    int Open(const char* path, int flags) override {
        if (refused_ == path) {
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
    std::string refused_;
    std::shared_ptr<PortSystem> real_ = RealPortSystem();
};
#endif

// The splash with each reason the port stays shut: no adapter found, a port that does
// not exist, one held by another program and one the system refuses this user.
void ShootConnectionTrouble(const Layout& layout, const std::string& port,
                            const QString& assets, Shooter& shooter) {
    auto shoot = [&](const char* name, const WindowOptions& options) {
        auto window = Open(layout, options, assets);
        Settle(1200);  // the monitor's first ticks
        if (window->LastPaint().splash.reason != SplashReason::PortShut) {
            shooter.Fail(std::string(name) + ": the splash gives no reason");
        }
        shooter.Save(*window, name);
    };
    WindowOptions noAdapter;
    noAdapter.sysfsRoot = "/nonexistent/sys";
    noAdapter.devRoot = "/nonexistent/dev";
    shoot("splash-no-adapter", noAdapter);
    WindowOptions missing;
    missing.portPath = "/nonexistent/komba-screenshot";
    shoot("splash-missing", missing);
    if (port.empty()) return;
    WindowOptions given;
    given.portPath = port;
#ifdef _WIN32
    // wine lets a second open of a COM port it serves from a pseudo-terminal through,
    // where Windows refuses it: the picture would show the ESC connected.
    HMODULE ntdll = GetModuleHandleA("ntdll.dll");
    if (ntdll != nullptr && GetProcAddress(ntdll, "wine_get_version") != nullptr) {
        std::printf("splash-in-use: not taken under wine, which shares a held port\n");
        return;
    }
#endif
    {
        CEscPort holder;
        if (holder.OpenFlow(PortLocation{0, port})) {
            shoot("splash-in-use", given);
        } else {
            shooter.Fail("splash-in-use: could not hold " + port);
        }
    }
#ifndef _WIN32
    WindowOptions refused = given;
    refused.portSystem = std::make_shared<RefusingSystem>(port);
    shoot("splash-refused", refused);
#endif
}

// The picture of a box, named after what it says; the rest go unpictured.
std::string BoxPicture(const QString& text) {
    struct Named {
        const char* words;
        const char* picture;
    };
    static const Named kNamed[] = {
        {"Read the ESC's settings and lose them", "question-unsent-read"},
        {"have not been sent", "question-unsent"},
        {"Confirm Update?", "confirm-update"},
        {"Restore the settings from before the update?", "question-restore"},
    };
    for (const Named& n : kNamed) {
        if (text.contains(QLatin1String(n.words))) return n.picture;
    }
    return {};
}

// UPDATE FIRMWARE clicked and every box on the way answered by clicks: the choosers
// with their preselected file, the questions with Yes. Pictures of the choosers, the
// questions, the window half way through the transfer, and the window after it.
void ShootFlash(CZT_KombaDlg& window, Answerer& answerer, Shooter& shooter, const char* what) {
    const std::string prefix = std::string(what) + "-";
    bool chooserSeen = false;
    bool confirmSeen = false;
    bool halfTaken = false;
    answerer.onBox = [&](QWidget& box, const QString& text) {
        if (qobject_cast<CFirmwareListDlg*>(&box) != nullptr) {
            chooserSeen = true;
            shooter.SaveWith(window, box, prefix + "chooser");
        } else if (qobject_cast<CEscType*>(&box) != nullptr) {
            shooter.SaveWith(window, box, prefix + "model-chooser");
        } else if (const std::string name = BoxPicture(text); !name.empty()) {
            confirmSeen = confirmSeen || name == "confirm-update";
            shooter.SaveWith(window, box, prefix + name);
        } else if (!text.isEmpty()) {
            shooter.SaveWith(window, box, prefix + "message");
        }
        return QDialogButtonBox::Yes;
    };
    // Half way through, once the status strip has a time left to give (or well past
    // half way without one, which the picture then shows).
    // After the transfer, a flash's strip names its check and then the ESC's set-up.
    bool checkingTaken = false;
    bool settingUpTaken = false;
    answerer.onTick = [&] {
        if (!window.Busy()->isVisible()) return;
        const QString strip = window.Busy()->Text();
        if (!checkingTaken && strip.contains(QLatin1String("checking the new firmware"))) {
            checkingTaken = true;
            shooter.Save(window, prefix + "checking", false);
        }
        if (!settingUpTaken && strip.contains(QLatin1String("setting up the ESC"))) {
            settingUpTaken = true;
            shooter.Save(window, prefix + "setting-up", false);
        }
        if (halfTaken) return;
        const int percent = window.LastPaint().progressPercent;
        // A card's counter runs past 100 (the strip then gives no number): the
        // picture is taken while it still shows one.
        if (percent >= 50 && percent <= 100 &&
            (window.Busy()->Text().contains(QLatin1String("left")) || percent >= 70)) {
            halfTaken = true;
            std::printf("%s: %s\n", what, qPrintable(window.Busy()->Text()));
            shooter.Save(window, prefix + "progress", false);
        }
    };
    ClickButton(window, kFirmwareButton, shooter);
    answerer.onBox = nullptr;
    answerer.onTick = nullptr;
    if (!chooserSeen) shooter.Fail(prefix + "chooser: no chooser came up");
    if (!confirmSeen) shooter.Fail(prefix + "confirm-update: no confirmation was asked");
    if (!halfTaken) shooter.Fail(prefix + "progress: the transfer did not reach half way");
    if (std::string(what) == "flash" && (!checkingTaken || !settingUpTaken)) {
        shooter.Fail(prefix + "checking, setting-up: the strip did not name both phases");
    }
    Settle(1500);  // the monitor finds the ESC (or the card) again
    shooter.Save(window, prefix + "done");
}

// A click in the middle of a shown text button (the team page's own).
bool ClickText(CZT_KombaDlg& window, int id, Shooter& shooter) {
    QWidget* button = window.TextButton(id);
    if (button == nullptr || button->isHidden()) {
        shooter.Fail("text button " + std::to_string(id) + " is not shown");
        return false;
    }
    ClickAt(window, button->geometry().center());
    return true;
}

// Clicks into a line of text, selects what it holds with Ctrl+A and types `text`
// over it, as a user does; false when the line does not then hold `text`, so that
// a picture never shows a field the user could not have filled that way.
bool TypeInto(QLineEdit& field, const QString& text) {
    ClickOn(field, field.rect().center());
    Settle(50);
    QKeyEvent all(QEvent::KeyPress, Qt::Key_A, Qt::ControlModifier);
    QCoreApplication::sendEvent(&field, &all);
    for (const QChar c : text) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&field, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
        QCoreApplication::sendEvent(&field, &release);
    }
    return field.text() == text;
}

// The team page: the drivers, a driver's entries with one chosen, its values taken
// by Read Setting, the current setup saved under a name typed into the name box,
// the user's own setups, and Compare.
void ShootTeamPage(CZT_KombaDlg& w, Answerer& answerer, Shooter& shooter) {
    if (!ClickButton(w, kTeamSettingButton, shooter)) return;
    shooter.Save(w, "team-drivers");
    ClickButton(w, kTeamDriver0, shooter);
    QTreeWidget& list = *w.TeamList();
    if (list.topLevelItemCount() == 0) {
        shooter.Fail("team-entry: the driver has no entries (no db.sqlite rows?)");
    } else {
        const int row = std::min(1, list.topLevelItemCount() - 1);
        const QRect r = list.visualItemRect(list.topLevelItem(row));
        ClickOn(*list.viewport(), r.center());
        Settle(100);
        if (list.currentItem() != list.topLevelItem(row)) shooter.Fail("team-entry: not chosen");
    }
    shooter.Save(w, "team-entry");
    ClickButton(w, kReadTeamSetupButton, shooter);
    shooter.Save(w, "team-read");
    bool named = false;
    answerer.onBox = [&](QWidget& box, const QString& text) {
        if (auto* field = box.findChild<QLineEdit*>()) {
            if (!TypeInto(*field, QStringLiteral("Club race, dry"))) {
                shooter.Fail("team-save-name: the name box holds " + field->text().toStdString());
            }
            Settle(100);
            shooter.SaveWith(w, box, "team-save-name");
            named = true;
        } else if (!text.isEmpty()) {
            shooter.SaveWith(w, box, "team-saved");
        }
        return QDialogButtonBox::Ok;
    };
    ClickText(w, kSaveSetupButton, shooter);
    if (!named) shooter.Fail("team-save-name: no name was asked");
    answerer.onBox = [&](QWidget& box, const QString&) {
        shooter.SaveWith(w, box, "team-compare");
        return QDialogButtonBox::Ok;
    };
    ClickText(w, kCompareSetupButton, shooter);
    answerer.onBox = nullptr;
    ClickButton(w, kTeamSettingButton, shooter);
    ClickText(w, kMySetupsButton, shooter);
    if (list.topLevelItemCount() > 0) {
        ClickOn(*list.viewport(), list.visualItemRect(list.topLevelItem(0)).center());
    } else {
        shooter.Fail("team-my-setups: the saved setup is not listed");
    }
    shooter.Save(w, "team-my-setups");
}

// The online update page from HOME, then a check against a host nobody serves:
// "HERE" and the words that say which host and why.
void ShootOnlineUpdate(CZT_KombaDlg& w, Answerer& answerer, Shooter& shooter) {
    ClickButton(w, kHomeButton, shooter);
    if (!ClickButton(w, kOnlineUpdateButton, shooter)) return;
    shooter.Save(w, "online-update");
    if (!TypeInto(*w.HostField(), QStringLiteral("127.0.0.1:9"))) {
        shooter.Fail("online-update: the host field holds " + w.HostField()->text().toStdString());
    }
    int boxes = 0;
    answerer.onBox = [&](QWidget& box, const QString&) {
        shooter.SaveWith(w, box, ++boxes == 1 ? "online-update-here" : "online-update-unreachable");
        return QDialogButtonBox::Ok;
    };
    ClickButton(w, kCheckFirmwareUpdateButton, shooter);
    answerer.onBox = nullptr;
    if (boxes != 2) shooter.Fail("online-update-unreachable: " + std::to_string(boxes) + " boxes");
}

void RunLayout(const Layout& layout, const std::string& port, const std::string& cardPort,
               const QString& assets, Shooter& shooter) {
    Answerer answerer;
    {
        auto window = OpenOn(layout, "/nonexistent/komba-screenshot", assets);
        Settle(300);
        shooter.Save(*window, "disconnected");
    }
    ShootConnectionTrouble(layout, port, assets, shooter);
    if (!port.empty()) {
        auto window = OpenOn(layout, port, assets);
        if (!WaitConnected(*window, 15000)) {
            shooter.Fail("the ESC on " + port + " did not connect");
            return;
        }
        CZT_KombaDlg& w = *window;
        shooter.Save(w, "connected");
        ClickButton(w, kSetupButton, shooter);
        shooter.Save(w, "setup");
        ClickButton(w, kBrakeStrengthButton, shooter);
        TurnDial(w);
        shooter.Save(w, "item-dial");
        ClickButton(w, kDisplayStyleButton, shooter);
        shooter.Save(w, "item-bar");
        // Brake strength's twelfth option, out of the dial's reach, by CUSTOM; then a
        // value from its list, opened and chosen with the pointer.
        ClickButton(w, kCustomButton, shooter);
        shooter.Save(w, "custom-value");
        QComboBox& list = *w.CustomList();
        if (list.isHidden() || list.count() < 3) {
            shooter.Fail("custom-value: no custom list came with CUSTOM");
        } else {
            ClickOn(list, list.rect().center());
            Settle(800);  // past the time in which a release only closes the list
            QAbstractItemView& view = *list.view();
            shooter.SaveWith(w, *view.window(), "custom-list");
            const int choice = list.currentIndex() >= 2 ? list.currentIndex() - 2 : 2;
            const QString wanted = list.itemText(choice);
            const QRect row = view.visualRect(view.model()->index(choice, 0));
            ClickOn(*view.viewport(), row.center());
            Settle(200);
            if (list.currentText() != wanted || list.view()->isVisible()) {
                shooter.Fail("custom-list: \"" + wanted.toStdString() + "\" was not chosen");
            }
        }
        ClickButton(w, kDisplayStyleButton, shooter);
        shooter.Save(w, "custom-chosen");
        // The item opened again holds its custom value: its list comes with it.
        ClickButton(w, kHomeButton, shooter);
        ClickButton(w, kSetupButton, shooter);
        ClickButton(w, kBrakeStrengthButton, shooter);
        if (list.isHidden()) shooter.Fail("custom-open: the custom value's list is not shown");
        shooter.Save(w, "custom-open");
        // A value changed by a click, then READ SETTING: the question comes first.
        // Answered No: the changes stay.
        ClickButton(w, kSetupButton, shooter);
        ClickButton(w, kDragBrakeButton, shooter);
        TurnDial(w);
        bool asked = false;
        answerer.onBox = [&](QWidget& box, const QString& text) {
            const std::string name = BoxPicture(text);
            asked = asked || !name.empty();
            if (!name.empty()) shooter.SaveWith(w, box, name);
            return QDialogButtonBox::No;
        };
        ClickButton(w, kReadButton, shooter);
        answerer.onBox = nullptr;
        if (!asked) shooter.Fail("question-unsent-read: READ SETTING asked nothing");
        shooter.Save(w, "changes-kept");
        ClickButton(w, kDefaultButton, shooter);  // DEFAULT SETTING marks every value changed
        ClickButton(w, kSetupButton, shooter);
        shooter.Save(w, "changed-panel");
        // The panel's last rows and its legend, by the wheel over it; then back up.
        ScrollPanel(w, -1);
        shooter.Save(w, "panel-end");
        ScrollPanel(w, 1);
        ShootTeamPage(w, answerer, shooter);
        ShootOnlineUpdate(w, answerer, shooter);
        ClickButton(w, kSetupButton, shooter);
        ShootFlash(w, answerer, shooter, "flash");
        // The flash gave the ESC a new identity: a second one finds no file for it,
        // and the box says where it looked and for which model.
        bool toldWhere = false;
        answerer.onBox = [&](QWidget& box, const QString& text) {
            if (text.startsWith(QLatin1String("No Related File\nLooked in "))) {
                toldWhere = true;
                shooter.SaveWith(w, box, "flash-again-no-file");
            }
            return qobject_cast<CFirmwareListDlg*>(&box) != nullptr ? QDialogButtonBox::Cancel
                                                                    : QDialogButtonBox::Ok;
        };
        ClickButton(w, kFirmwareButton, shooter);
        answerer.onBox = nullptr;
        if (!toldWhere) shooter.Fail("flash-again-no-file: no box said where it looked");
    }
    if (!cardPort.empty()) {
        auto window = OpenOn(layout, cardPort, assets);
        CZT_KombaDlg& w = *window;
        if (!WaitFor([&] { return w.ControlShown(kFirmwareButton); }, 15000)) {
            shooter.Fail("the card on " + cardPort + " was not offered an update");
            return;
        }
        Settle(700);
        shooter.Save(w, "card-attached");
        ShootFlash(w, answerer, shooter, "card");
    }
}

}  // namespace
}  // namespace komba

int main(int argc, char** argv) {
    komba::PrepareWindowPlatform();
    QApplication app(argc, argv);
    komba::ApplyDarkLook();
    komba::UseWindowFont();
    if (argc < 2) {
        std::fprintf(stderr, "usage: komba-screenshots FOLDER [--port PATH] [--card-port PATH]"
                             " [--assets DIR] [--layout large|small]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::string port;
    std::string cardPort;
    QString assets = komba::AssetFolder();
    std::string only;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            port = argv[i + 1];
        } else if (std::strcmp(argv[i], "--card-port") == 0) {
            cardPort = argv[i + 1];
        } else if (std::strcmp(argv[i], "--assets") == 0) {
            assets = QString::fromLocal8Bit(argv[i + 1]) + QStringLiteral("/");
        } else if (std::strcmp(argv[i], "--layout") == 0) {
            only = argv[i + 1];
        }
    }
    QDir().mkpath(folder);
    int failures = 0;
    for (const komba::Layout& layout : komba::kLayouts) {
        if (!only.empty() && only != layout.name) continue;
        komba::Shooter shooter(folder, std::string(layout.name) + "-");
        komba::RunLayout(layout, port, cardPort, assets, shooter);
        failures += shooter.failures;
    }
    return failures == 0 ? 0 : 1;
}
