#pragma once
// The main window: a borderless, skinned window that carries the ESC link, drives
// the connection monitor from its timer and shows the settings panel while an ESC
// is connected.
#include "link/EscLink.h"
#include "link/EscPort.h"
#include "link/Host.h"

#include <QImage>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

namespace komba {

class CDlgscrollable;
class CGdipButton;
class CWave;
class PortFinder;

struct WindowOptions {
    QString assetFolder;      // where "data.data" is looked for
    std::string portPath;     // the user's port; empty: discovery finds it
    int screenHeight = -1;    // available height; negative: ask the primary screen
    QString panelFolder;      // the panel's "res/" pictures; empty: current directory
};

class CZT_KombaDlg : public QWidget, public Host {
    Q_OBJECT

public:
    using MessageFn = std::function<void(const QString& text, const QString& caption)>;
    using AskFn = std::function<bool(const QString& text, const QString& caption)>;

    explicit CZT_KombaDlg(const WindowOptions& options, QWidget* parent = nullptr);
    ~CZT_KombaDlg() override;

    // Heights above this get the large layout.
    static constexpr int kLargeLayoutMinHeight = 769;

    void SetMessageBox(MessageFn show) { message_ = std::move(show); }
    void SetQuestionBox(AskFn ask) { ask_ = std::move(ask); }

    // One monitor tick, as the timer runs it.
    void Tick();

    bool IsLarge() const { return large_; }
    bool InternalMode() const { return internalMode_; }
    const QString& SoftwareVersion() const { return version_; }
    bool HasBackground() const { return !background_.isNull(); }
    bool TimerActive() const { return timer_.isActive(); }
    bool EscPresent() const { return escPresent_; }
    CDlgscrollable* Panel() const { return panel_; }
    CGdipButton* Button(int id) const;
    EscLink& Link() { return *link_; }

    // Host
    void Message(const std::string& text, const std::string& caption) override;
    bool AskYesNo(const std::string& text, const std::string& caption) override;
    void ShowControl(int id, bool show) override;
    void ShowSettingsControls(bool show) override;
    void ShowProfileControls(int profile) override;
    void ApplyOptionCounts(const EscSettings& settings) override;
    void SetEscPresent(bool present) override;
    void LayoutForProfile(int profile) override;
    void SetPanelTexts(const std::string& temperature, const std::string& voltage) override;
    void SetProgress(int percent) override;
    void Redraw() override;
    void StartTimer() override;
    void StopTimer() override;
    void Trace(const std::string& line) override;
    void RunFirmwareChooser(FirmwareChooser& chooser) override;
    void RunEscTypeChooser(EscTypeChooser& chooser) override;

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    void CreateButtons();
    void ApplyLayout(int availableHeight);
    void PlaceButtons();
    void FillPanel();
    void OnClose();

    bool internalMode_ = false;
    QString version_;
    bool large_ = false;
    int width_ = 800;
    int height_ = 600;
    QImage background_;
    bool escPresent_ = false;
    bool trace_ = false;

    CEscPort port_;
    std::unique_ptr<PortFinder> finder_;
    std::unique_ptr<EscLink> link_;
    QTimer timer_;
    std::map<int, CGdipButton*> buttons_;
    CDlgscrollable* panel_ = nullptr;
    std::unique_ptr<CWave> click_;
    MessageFn message_;
    AskFn ask_;
};

}  // namespace komba
