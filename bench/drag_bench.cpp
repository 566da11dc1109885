// Pointer move to repainted dial during a drag: the time from a move event reaching the
// program window until every paint it caused is done, over many moves around the dial
// of a connected (simulated) ESC, in both display styles. Run it on a display server
// (xvfb-run build/bench/drag_bench); without one it uses Qt's offscreen platform.
#include "app/controller/DialGeometry.h"
#include "app/zt_komba.h"
#include "app/zt_kombadlg.h"
#include "tests/support/EscsimProcess.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMouseEvent>
#include <QThread>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

void Settle(int ms) {
    QElapsedTimer clock;
    clock.start();
    while (clock.elapsed() < ms) {
        QApplication::processEvents(QEventLoop::AllEvents, 20);
        QThread::msleep(5);
    }
}

void Send(QWidget& window, QEvent::Type type, QPointF at, Qt::MouseButtons buttons) {
    QMouseEvent event(type, at, window.mapToGlobal(at), Qt::LeftButton, buttons,
                      Qt::NoModifier);
    QCoreApplication::sendEvent(&window, &event);
}

double Percentile(std::vector<double> v, double p) {
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, static_cast<size_t>(p * (v.size() - 1) + 0.5));
    return v[i];
}

// Drags round the dial (style 1) or along the bar (style 2); one sample per move, and
// the samples of the moves that turned the dial to another position in `changes`.
std::vector<double> Drag(komba::CZT_KombaDlg& window, int moves, int style,
                         std::vector<double>* changes = nullptr) {
    const int w = window.width();
    const int h = window.height();
    const komba::Point press = komba::PressCentre(w, h);
    std::vector<double> samples;
    QPointF start = style == 1 ? QPointF(press.x, press.y + 100) : QPointF(w / 2 - 120, h / 2);
    Send(window, QEvent::MouseButtonPress, start, Qt::LeftButton);
    QApplication::processEvents();
    for (int i = 0; i < moves; ++i) {
        QPointF at;
        if (style == 1) {
            const komba::Point c = komba::DragCentre(w, h);
            const double a = 2 * M_PI * i / 60.0;  // a full turn every 60 moves
            at = QPointF(c.x - 100 * std::sin(a), c.y + 100 * std::cos(a));
        } else {
            const int step = i % 60;
            const int x = step < 30 ? step : 60 - step;
            at = QPointF(w / 2 - 150 + x * 9.5, h / 2 + 10);
        }
        const int before = window.Controller().dialPosition();
        const auto t0 = Clock::now();
        Send(window, QEvent::MouseMove, at, Qt::LeftButton);
        // Every paint the move asked for, done before the clock stops.
        QApplication::processEvents();
        const double ms = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
        samples.push_back(ms);
        if (changes != nullptr && window.Controller().dialPosition() != before) {
            changes->push_back(ms);
        }
    }
    Send(window, QEvent::MouseButtonRelease, start, Qt::NoButton);
    QApplication::processEvents();
    return samples;
}

void Report(const char* name, const std::vector<double>& s) {
    std::printf("%s: %zu moves, p50 %.2f ms, p95 %.2f ms, p99 %.2f ms, max %.2f ms\n", name,
                s.size(), Percentile(s, 0.5), Percentile(s, 0.95), Percentile(s, 0.99),
                *std::max_element(s.begin(), s.end()));
}

}  // namespace

int main(int argc, char** argv) {
    if (std::getenv("DISPLAY") == nullptr) qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    std::printf("platform: %s\n", qPrintable(QGuiApplication::platformName()));

    komba::test::EscsimProcess sim(KOMBA_ESCSIM_PATH, {});
    if (!sim.ok()) {
        std::fprintf(stderr, "escsim did not start\n");
        return 1;
    }
    komba::WindowOptions options;
    options.assetFolder = komba::AssetFolder();
    options.portPath = sim.path();
    options.screenHeight = 1024;
    komba::CZT_KombaDlg window(options);
    window.SetMessageBox([](const QString& text, const QString&) {
        std::fprintf(stderr, "message: %s\n", qPrintable(text));
    });
    window.SetQuestionBox([](const QString&, const QString&) { return true; });
    window.move(0, 0);
    window.show();
    QElapsedTimer waited;
    waited.start();
    while (!window.EscPresent() && waited.elapsed() < 15000) Settle(50);
    if (!window.EscPresent()) {
        std::fprintf(stderr, "the simulated ESC did not connect\n");
        return 1;
    }
    Settle(600);
    window.Controller().OnButton(1016);  // brake strength: twelve values on the dial
    Settle(200);

    std::vector<double> all;
    std::vector<double> changes;
    for (int style : {1, 2}) {
        if (style == 2) {
            window.Controller().OnButton(1011);
            Settle(200);
        }
        Drag(window, 60, style);  // warm-up: pictures decoded, caches filled
        std::vector<double> turned;
        const std::vector<double> s = Drag(window, 600, style, &turned);
        Report(style == 1 ? "dial, every move" : "bar, every move", s);
        Report(style == 1 ? "dial, moves to another position" : "bar, moves to another position",
               turned);
        all.insert(all.end(), s.begin(), s.end());
        changes.insert(changes.end(), turned.begin(), turned.end());
    }
    const double p95 = Percentile(all, 0.95);
    const double p95Changes = Percentile(changes, 0.95);
    std::printf("p95 of every move %.2f ms, of the moves that repaint the dial %.2f ms\n", p95,
                p95Changes);
    std::printf("ratio to the 16 ms frame (below 1 meets it): %.2f (repainting moves %.2f)\n",
                p95 / 16.0, p95Changes / 16.0);
    return 0;
}
