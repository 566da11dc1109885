// How late the program window's event loop runs while a firmware update goes on:
// the real window against escsim at the wire speed (--pace), a flash started with
// a click on UPDATE FIRMWARE, and a timer armed for 10 ms again and again whose
// lateness is recorded from the confirmation until the update's last box. Run it
// on a display server (xvfb-run build/bench/window_busy_bench); without one it
// uses Qt's offscreen platform.
#include "app/controller/WindowControls.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "app/skin/GdipButton.h"
#include "app/zt_kombadlg.h"
#include "sim/TestFirmware.h"
#include "tests/support/EscsimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>
#include <QTimer>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

constexpr int kPeriodMs = 10;

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void Click(QWidget& widget) {
    const QPointF at = widget.rect().center();
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, widget.mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton,
                          Qt::NoModifier);
        QCoreApplication::sendEvent(&widget, &event);
    }
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

    // A Solvanta-R: its chooser lists the "r-" images without asking for the model.
    komba::test::TempDir assets;
    komba::test::EscsimProcess sim(
        KOMBA_ESCSIM_PATH,
        {"--pace", "--profile", std::string(KOMBA_SIM_PROFILES_DIR) + "/race.esc", "--state",
         assets.File("state")});
    if (!sim.ok()) {
        std::fprintf(stderr, "escsim did not start\n");
        return 1;
    }
    komba::sim::SpgRequest request;
    request.blocks = komba::sim::kMaxImageBlocks;
    komba::sim::SpgFile image;
    std::string error;
    if (!komba::sim::BuildSpg(request, image, error)) {
        std::fprintf(stderr, "no image: %s\n", error.c_str());
        return 1;
    }
    std::ofstream(assets.File("r-mod1 V30.spg"), std::ios::binary) << image.text;

    komba::WindowOptions options;
    options.assetFolder = QString::fromStdString(assets.path() + "/");
    options.portPath = sim.path();
    options.screenHeight = 1024;
    // The panel's pictures from the build, as the window finds them beside itself.
    options.panelFolder = QStringLiteral(KOMBA_RES_PARENT);
    komba::CZT_KombaDlg window(options);
    bool flashing = false;
    bool succeeded = false;
    QElapsedTimer flashClock;
    window.SetQuestionBox([&](const QString& text, const QString&) {
        // The question comes with what a Yes does under it.
        if (text.startsWith(QStringLiteral("Confirm Update?"))) {
            flashing = true;
            flashClock.start();
        }
        return true;
    });
    window.SetMessageBox([&](const QString& text, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
        if (text == QStringLiteral("Download Success")) succeeded = true;
        flashing = false;
    });
    window.move(0, 0);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.EscPresent() && waited.elapsed() < 15000) Settle(50);
    if (!window.EscPresent()) {
        std::fprintf(stderr, "the simulated ESC did not connect\n");
        return 1;
    }
    Settle(300);

    // The firmware chooser runs modally: accepted with its preselection.
    QTimer chooser;
    chooser.setInterval(20);
    QObject::connect(&chooser, &QTimer::timeout, [] {
        if (auto* d = qobject_cast<komba::CFirmwareListDlg*>(QApplication::activeModalWidget())) {
            d->accept();
        }
    });
    chooser.start();

    // A timer armed for 10 ms each time it fires: how late it fires is how long
    // the window's events waited.
    std::vector<double> delays;
    QElapsedTimer armed;
    QTimer probe;
    probe.setSingleShot(true);
    probe.setTimerType(Qt::PreciseTimer);
    QObject::connect(&probe, &QTimer::timeout, [&] {
        const double late = static_cast<double>(armed.nsecsElapsed()) / 1e6 - kPeriodMs;
        if (flashing) delays.push_back(std::max(0.0, late));
        armed.start();
        probe.start(kPeriodMs);
    });
    armed.start();
    probe.start(kPeriodMs);

    komba::CGdipButton* update = window.Button(komba::kFirmwareButton);
    if (update == nullptr || update->isHidden()) {
        std::fprintf(stderr, "UPDATE FIRMWARE is not offered\n");
        return 1;
    }
    Click(*update);
    probe.stop();
    chooser.stop();
    const double seconds = flashClock.isValid() ? flashClock.elapsed() / 1000.0 : 0.0;
    if (!succeeded || delays.empty()) {
        std::fprintf(stderr, "the flash did not complete\n");
        return 1;
    }
    std::printf("flash: %.1f s, %zu timer samples\n", seconds, delays.size());
    std::printf("event-loop delay during flash: p50 %.1f ms, p95 %.1f ms, max %.1f ms\n",
                Percentile(delays, 0.5), Percentile(delays, 0.95),
                *std::max_element(delays.begin(), delays.end()));
    return 0;
}
