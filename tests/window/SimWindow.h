#pragma once
// A main window on the offscreen platform talking to escsim over a pseudo-terminal:
// the simulator's profile and state file, the window's asset folder, a recording sound
// device for every player, and the message boxes answered by the test.
#include "app/panel/Dlgscrollable.h"
#include "app/panel/PanelLayout.h"
#include "app/skin/ColorStatic.h"
#include "app/skin/GdipButton.h"
#include "app/zt_kombadlg.h"
#include "sim/EscProfile.h"
#include "sim/ProfileText.h"
#include "app/sound/SoundPlayers.h"
#include "tests/sound/FakeWaveOut.h"
#include "tests/sound/WavBytes.h"
#include "tests/support/EscsimProcess.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QMouseEvent>
#include <QPointer>

#include <sys/stat.h>

#include <cstdlib>

#include <deque>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace komba::test {

struct ShownMessage {
    std::string text;
    std::string caption;
    std::string detail;  // a question's account of what a Yes does
};

struct SimWindowOptions {
    std::string profile;  // file name under sim/profiles; empty: the simulator's default
    std::vector<std::string> simArgs;
    int screenHeight = 700;  // the small layout, 800 by 600
    int screenWidth = -1;    // negative: the platform screen's
    // The display server's window move as the window asks for it; empty: the
    // platform's own (none offscreen).
    std::function<bool(QWindow&)> systemMove;
    // Where the panel finds "res/"; empty: the build's own pictures.
    std::string panelFolder;
    bool internalMode = false;  // the asset folder holds the internal-mode marker
    // The port the window is given instead of the simulator's; with `discover` the
    // window is given none and looks for an adapter in an empty system folder.
    std::string portPath;
    bool discover = false;
    std::shared_ptr<PortSystem> portSystem;  // null: the real calls
    // The window's own question boxes, answered by the test with keys; the
    // messages are still recorded.
    bool ownQuestionBoxes = false;
};

class SimWindow {
public:
    explicit SimWindow(const SimWindowOptions& o = {}) {
        std::vector<std::string> args = {"--state", dir.File("state")};
        if (!o.profile.empty()) {
            args.push_back("--profile");
            args.push_back(std::string(KOMBA_PROFILE_DIR) + "/" + o.profile);
        }
        args.insert(args.end(), o.simArgs.begin(), o.simArgs.end());
        sim = std::make_unique<EscsimProcess>(KOMBA_ESCSIM_PATH, args);
        if (!sim->ok()) return;

        WriteSounds();
        // The user's own setups and the snapshots before writes go to this test's
        // folder, never to the home of whoever runs the tests.
        qputenv("KOMBA_DATA", QByteArray::fromStdString(dir.File("data")));
        if (o.internalMode) std::ofstream(dir.File("data.data")) << "x";
        WindowOptions options;
        options.panelFolder = QString::fromStdString(
            o.panelFolder.empty() ? std::string(KOMBA_RES_PARENT) : o.panelFolder);
        options.assetFolder = QString::fromStdString(dir.path() + "/");
        options.portPath = o.portPath.empty() ? sim->path() : o.portPath;
        if (o.discover) {
            options.portPath.clear();
            options.sysfsRoot = dir.path() + "/no-sys";
            options.devRoot = dir.path() + "/no-dev";
        }
        options.portSystem = o.portSystem;
        options.screenHeight = o.screenHeight;
        options.screenWidth = o.screenWidth;
        options.systemMove = o.systemMove;
        options.soundFolder = dir.path();
        options.driftSoundPath = std::string(KOMBA_WAV_DIR) + "/aggressive_drifting_sounds.mp3";
        options.soundOutput = [this] {
            devices.emplace_back();
            return std::make_unique<FakeWaveOut>(devices.back());
        };
        dlg = std::make_unique<CZT_KombaDlg>(options);
        dlg->SetMessageBox([this](const QString& text, const QString& caption) {
            messages.push_back({text.toStdString(), caption.toStdString(), {}});
            if (onMessage) onMessage(messages.back());
        });
        if (o.ownQuestionBoxes) {
            dlg->show();
            return;
        }
        dlg->SetQuestionBox([this](const QString& text, const QString& caption) {
            questions.push_back({text.toStdString(), caption.toStdString(), {}});
            return AnswerTo(questions.back());
        });
        dlg->SetDetailedQuestionBox(
            [this](const QString& text, const QString& detail, const QString& caption) {
                questions.push_back(
                    {text.toStdString(), caption.toStdString(), detail.toStdString()});
                return AnswerTo(questions.back());
            });
        dlg->show();
    }

    bool ok() const { return dlg != nullptr; }

    // Everything written to the click and tick players' devices so far.
    int SoundWrites() const {
        int n = 0;
        for (size_t i = 0; i + 1 < devices.size(); ++i) {
            n += static_cast<int>(devices[i].written.size());
        }
        return n;
    }

    // Ticks until the settings view is up, at most `n` times.
    bool Connect(int n = 6) {
        for (int i = 0; i < n && dlg->Panel()->isHidden(); ++i) dlg->Tick();
        return !dlg->Panel()->isHidden();
    }

    // Pointer events at window coordinates, delivered as the display server would: to
    // the control under the pointer (the window where none takes it), which keeps
    // them from the press to the release.
    void Press(int x, int y) {
        grab_ = Target(x, y);
        Deliver(grab_, QEvent::MouseButtonPress, x, y, Qt::LeftButton);
    }
    void Move(int x, int y) {
        Deliver(grab_ ? grab_.data() : Target(x, y), QEvent::MouseMove, x, y, Qt::LeftButton);
    }
    void Release(int x, int y) {
        Deliver(grab_ ? grab_.data() : Target(x, y), QEvent::MouseButtonRelease, x, y,
                Qt::NoButton);
        grab_ = nullptr;
    }
    void Click(int x, int y) {
        Press(x, y);
        Release(x, y);
    }

    void Button(int id) { dlg->Button(id)->click(); }
    // A pointer click on the middle of button `id`, as the user gives it.
    void ClickButton(int id) {
        const QPoint at = dlg->Button(id)->geometry().center();
        Click(at.x(), at.y());
    }
    bool Shown(int id) const { return dlg->ControlShown(id); }

    // The settings panel's value row of an item.
    QString ValueOf(int item) const { return dlg->Panel()->Value(RowOfItem(item))->text(); }
    QColor ColourOf(int item) const {
        return dlg->Panel()->Value(RowOfItem(item))->TextColor();
    }
    bool RowShown(int item) const {
        return !dlg->Panel()->Value(RowOfItem(item))->isHidden();
    }

    // The settings the simulator holds now.
    bool State(sim::EscProfile& out) const {
        std::ifstream in(dir.File("state"));
        std::stringstream text;
        text << in.rdbuf();
        out = sim::DefaultProfile();
        std::string error;
        const bool parsed = !text.str().empty() && sim::ParseProfile(text.str(), out, error);
        EXPECT_TRUE(parsed) << error;
        return parsed;
    }

    // The answer to a question: its own where the test gave one, else `answer`.
    bool AnswerTo(const ShownMessage& question) const {
        const auto own = answers.find(question.text);
        return own != answers.end() ? own->second : answer;
    }

    bool Said(const std::string& text) const {
        for (const ShownMessage& m : messages) {
            if (m.text == text) return true;
        }
        return false;
    }

private:
    QWidget* Target(int x, int y) const {
        QWidget* child = dlg->childAt(x, y);  // skips controls transparent to the pointer
        return child != nullptr ? child : dlg.get();
    }
    void Deliver(QWidget* to, QEvent::Type type, int x, int y, Qt::MouseButtons held) {
        const QPointF at(x, y);
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        QMouseEvent e(type, to->mapFrom(dlg.get(), at), dlg->mapToGlobal(at), button, held,
                      Qt::NoModifier);
        // Unaccepted, the event goes on to the parents up to the window.
        QCoreApplication::sendEvent(to, &e);
    }

    QPointer<QWidget> grab_;

    // Short click and tick files, so the players reach their devices.
    void WriteSounds() {
        std::error_code error;
        if (!std::filesystem::create_directory(dir.File("wav"), error)) {
            ADD_FAILURE() << "no wav folder";
        }
        WavLayout layout;
        layout.chunks = {{"data", Bytes(64, 3)}};
        const auto bytes = MakeWav(layout);
        for (const char* name : {SoundPlayers::kClickFile, SoundPlayers::kTickFile}) {
            std::ofstream(dir.File(name), std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()),
                       static_cast<std::streamsize>(bytes.size()));
        }
    }

public:
    TempDir dir;
    std::unique_ptr<EscsimProcess> sim;
    std::deque<FakeDeviceLog> devices;  // stable addresses; the drift sound's is the last
    std::unique_ptr<CZT_KombaDlg> dlg;
    std::vector<ShownMessage> messages;
    std::vector<ShownMessage> questions;
    std::function<void(const ShownMessage&)> onMessage;
    bool answer = true;
    std::map<std::string, bool> answers;  // by the question's text
};

}  // namespace komba::test
