// Takes the pictures of the program window that the screenshot script collects, in
// each layout: without an ESC (and with each reason the port stays shut), connected,
// the setup page, an item on the dial and on the bar, brake strength's custom value
// reached by CUSTOM and one chosen from its list, the item opened again with its
// custom value, a changed panel, the firmware chooser and the progress bar in the
// middle of a flash. Run it on a real display server (Xvfb here) so the pictures are
// what the server drew.
#include "app/controller/DialGeometry.h"
#include "app/zt_komba.h"
#include "app/zt_kombadlg.h"
#include "app/dialogs/esctypedlg.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "app/skin/GdipButton.h"
#include "link/EscPort.h"

#include <QComboBox>

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPixmap>
#include <QScreen>
#include <QThread>
#include <QTimer>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>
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
        const QPixmap shot = Grab(window, window.frameGeometry());
        const QString path = folder_ + QStringLiteral("/") + QString::fromStdString(prefix_ + name) +
                             QStringLiteral(".png");
        if (!shot.save(path)) {
            std::fprintf(stderr, "could not write %s\n", qPrintable(path));
            ++failures;
            return false;
        }
        std::printf("%s\n", qPrintable(path));
        return true;
    }
    int failures = 0;

private:
    QString folder_;
    std::string prefix_;
};

// The window, with a picture taken when a flash passes half way.
class ShotWindow : public CZT_KombaDlg {
public:
    ShotWindow(const WindowOptions& options, Shooter& shooter)
        : CZT_KombaDlg(options), shooter_(shooter) {}
    void SetProgress(int percent) override {
        CZT_KombaDlg::SetProgress(percent);
        if (percent >= 50 && !progressTaken_) {
            progressTaken_ = true;
            shooter_.Save(*this, "flash-progress", false);
        }
    }
    bool progressTaken_ = false;

private:
    Shooter& shooter_;
};

std::unique_ptr<ShotWindow> Open(const Layout& layout, const std::string& port,
                                 const QString& assets, Shooter& shooter) {
    WindowOptions options;
    options.assetFolder = assets;
    options.portPath = port;
    options.screenHeight = layout.screenHeight;
    auto window = std::make_unique<ShotWindow>(options, shooter);
    // Nobody is there to answer: every question gets "yes", messages are printed.
    window->SetQuestionBox([](const QString& text, const QString&) {
        std::printf("question: %s -> yes\n", qPrintable(text));
        return true;
    });
    window->SetMessageBox([](const QString& text, const QString& caption) {
        std::printf("message: %s: %s\n", qPrintable(caption), qPrintable(text));
    });
    window->move(0, 0);
    window->show();
    return window;
}

bool WaitConnected(CZT_KombaDlg& window, int ms) {
    QElapsedTimer clock;
    clock.start();
    while (!window.EscPresent() && clock.elapsed() < ms) Settle(50);
    // One more tick so the live values have come in.
    Settle(700);
    return window.EscPresent();
}

// A left press and release at `at` (window coordinates), delivered as the display
// server would: to the control under the pointer, or the window where none is.
void ClickAt(CZT_KombaDlg& window, QPoint at) {
    QWidget* target = window.childAt(at);
    if (target == nullptr) target = &window;
    const QPointF local = target->mapFrom(&window, QPointF(at));
    const QPointF global = window.mapToGlobal(QPointF(at));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(target, &press);
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, Qt::LeftButton,
                        Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(target, &release);
    Settle(50);
}

// A click in the middle of a shown button; false when it is not there to click.
bool ClickButton(CZT_KombaDlg& window, int id) {
    QWidget* button = window.Button(id);
    if (button == nullptr || button->isHidden()) {
        std::fprintf(stderr, "button %d is not shown\n", id);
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
void TurnDial(ShotWindow& window) {
    const Point centre = PressCentre(window.Controller().width(), window.Controller().height());
    ClickAt(window, QPoint(centre.x + 60, centre.y - 80));
}

// The splash with each reason the port stays shut: no adapter found, a port that does
// not exist, one held by another program and one the system refuses this user.
void ShootConnectionTrouble(const Layout& layout, const std::string& port,
                            const QString& assets, Shooter& shooter) {
    auto shoot = [&](const char* name, WindowOptions options) {
        options.assetFolder = assets;
        options.screenHeight = layout.screenHeight;
        ShotWindow window(options, shooter);
        window.move(0, 0);
        window.show();
        Settle(1200);  // the monitor's first ticks
        shooter.Save(window, name);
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
    {
        CEscPort holder;
        if (holder.OpenFlow(PortLocation{0, port})) shoot("splash-in-use", given);
    }
    struct stat st {};
    if (::geteuid() == 0 || ::stat(port.c_str(), &st) != 0) {
        std::printf("splash-refused: not taken, the system refuses no port to root\n");
        return;
    }
    if (::chmod(port.c_str(), 0) == 0) {
        shoot("splash-refused", given);
        ::chmod(port.c_str(), st.st_mode & 07777);
    }
}

void RunLayout(const Layout& layout, const std::string& port, const QString& assets,
               Shooter& shooter) {
    {
        auto window = Open(layout, "/nonexistent/komba-screenshot", assets, shooter);
        Settle(300);
        shooter.Save(*window, "disconnected");
    }
    ShootConnectionTrouble(layout, port, assets, shooter);
    if (port.empty()) return;
    auto window = Open(layout, port, assets, shooter);
    if (!WaitConnected(*window, 15000)) {
        std::fprintf(stderr, "%s layout: the ESC on %s did not connect\n", layout.name,
                     port.c_str());
        ++shooter.failures;
        return;
    }
    shooter.Save(*window, "connected");
    // From here on the window is worked as a user works it: pointer and keys only.
    bool clicked = ClickButton(*window, 1004);  // SETUP
    shooter.Save(*window, "setup");
    clicked = clicked && ClickButton(*window, 1016);  // brake strength
    TurnDial(*window);
    shooter.Save(*window, "item-dial");
    clicked = clicked && ClickButton(*window, 1011);  // DISPLAY STYLE
    shooter.Save(*window, "item-bar");
    // Brake strength's twelfth option, out of the dial's reach, by CUSTOM; then a
    // value from its list, chosen with the keys.
    clicked = clicked && ClickButton(*window, 1104);  // CUSTOM
    shooter.Save(*window, "custom-value");
    PressKey(*window->CustomList(), Qt::Key_Up);
    PressKey(*window->CustomList(), Qt::Key_Up);
    clicked = clicked && ClickButton(*window, 1011);
    shooter.Save(*window, "custom-chosen");
    // The item opened again holds its custom value: its list comes with it.
    clicked = clicked && ClickButton(*window, 1003);  // HOME
    clicked = clicked && ClickButton(*window, 1004);
    clicked = clicked && ClickButton(*window, 1016);
    shooter.Save(*window, "custom-open");
    clicked = clicked && ClickButton(*window, 1007);  // DEFAULT SETTING marks every value changed
    clicked = clicked && ClickButton(*window, 1004);
    shooter.Save(*window, "changed-panel");
    if (!clicked) ++shooter.failures;
    MainWindowController& c = window->Controller();

    // The choosers are modal: they are answered from inside their own loops. The
    // model chooser comes first for a model that shares its family; then the firmware
    // chooser has its picture taken and is confirmed with its preselected file.
    QTimer answer;
    answer.setInterval(400);
    bool chooserSeen = false;
    QObject::connect(&answer, &QTimer::timeout, window.get(), [&] {
        QWidget* dialog = QApplication::activeModalWidget();
        if (auto* model = qobject_cast<CEscType*>(dialog)) {
            model->accept();
        } else if (auto* chooser = qobject_cast<CFirmwareListDlg*>(dialog)) {
            chooserSeen = true;
            shooter.Save(*window, "firmware-chooser", false);
            chooser->accept();
            answer.stop();
        }
    });
    answer.start();
    c.OnButton(1009);  // UPDATE FIRMWARE
    answer.stop();
    if (!chooserSeen) {
        std::fprintf(stderr, "%s layout: no firmware chooser came up\n", layout.name);
        ++shooter.failures;
    }
    if (!window->progressTaken_) {
        std::fprintf(stderr, "%s layout: the flash did not reach half way\n", layout.name);
        ++shooter.failures;
    }
}

}  // namespace
}  // namespace komba

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    komba::ApplyDarkLook();
    if (argc < 2) {
        std::fprintf(stderr, "usage: komba-screenshots FOLDER [--port PATH] [--assets DIR]"
                             " [--layout large|small]\n");
        return 2;
    }
    const QString folder = QString::fromLocal8Bit(argv[1]);
    std::string port;
    QString assets = komba::AssetFolder();
    std::string only;
    for (int i = 2; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--port") == 0) {
            port = argv[i + 1];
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
        komba::RunLayout(layout, port, assets, shooter);
        failures += shooter.failures;
    }
    return failures == 0 ? 0 : 1;
}
