#pragma once
// The main window: a borderless, skinned window that carries the ESC link, drives
// the connection monitor from its timer and carries out what the main window
// controller decides. It only draws and routes events.
#include "app/controller/MainWindowController.h"
#include "app/controller/WindowHost.h"
#include "app/controller/WindowSurface.h"
#include "firmware/flows/FirmwareContext.h"
#include "link/EscLink.h"
#include "link/EscPort.h"

#include <QElapsedTimer>
#include <QImage>
#include <QRect>
#include <QString>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <map>
#include <memory>
#include <string>

class QComboBox;
class QLabel;
class QLineEdit;
class QPainter;
class QPushButton;
class QTreeWidget;
class QWindow;

namespace komba {

class BusyView;
class CDlgscrollable;
class CGdipButton;
class CPictureCtrl;
class DriftSound;
class ItemOverlay;
class PortFinder;
class PortSystem;
class ProgressView;
class ScopedWhileWaiting;
class SoundPlayers;
class StoreSnapshotKeeper;
class WaveOut;

struct WindowOptions {
    QString assetFolder;      // where "data.data" and the firmware files are looked for
    QString shippedFolder;    // installed: the read-only shipped asset folder; empty: none
    std::string portPath;     // the user's port; empty: discovery finds it
    int screenHeight = -1;    // available height; negative: ask the primary screen
    int screenWidth = -1;     // available width; negative: ask the primary screen
    QString panelFolder;      // the panel's "res/" pictures; empty: current directory
    std::string soundFolder;  // the click and tick "wav/" files; empty: current directory
    std::string driftSoundPath;  // the drift profile's MP3
    // The sound device of every player; empty: the system's default output.
    std::function<std::unique_ptr<WaveOut>()> soundOutput;
    // Where discovery looks for the adapter, and the port's system calls (null: the
    // real ones); tests point them elsewhere.
    std::string sysfsRoot = "/sys";
    std::string devRoot = "/dev";
    std::shared_ptr<PortSystem> portSystem;
    // Hands a window move to the display server; false where it has none. Empty:
    // the platform's own (tests record it instead).
    std::function<bool(QWindow&)> systemMove;

    // Tools for the screenshot script and the bench: print "painted" at the first
    // paint and "connected" when an ESC is shown; save the window's picture into
    // `screenshotPath` after `screenshotDelayMs` and close.
    bool milestones = false;
    QString screenshotPath;
    int screenshotDelayMs = 0;
};

class CZT_KombaDlg : public QWidget, public WindowSurface {
    Q_OBJECT

public:
    using MessageFn = std::function<void(const QString& text, const QString& caption)>;
    using AskFn = std::function<bool(const QString& text, const QString& caption)>;
    using AskAboutFn =
        std::function<bool(const QString& text, const QString& detail, const QString& caption)>;

    explicit CZT_KombaDlg(const WindowOptions& options, QWidget* parent = nullptr);
    ~CZT_KombaDlg() override;

    // Heights above this get the large layout.
    static constexpr int kLargeLayoutMinHeight = 769;

    using TextFn = std::function<bool(const QString& prompt, const QString& caption, QString& text)>;

    void SetMessageBox(MessageFn show) { message_ = std::move(show); }
    // The small dialog that asks a line of text (a setup's name).
    void SetTextBox(TextFn ask) { askText_ = std::move(ask); }
    void SetQuestionBox(AskFn ask);
    // The question box that shows what a Yes will do under the question.
    void SetDetailedQuestionBox(AskAboutFn ask) { askAbout_ = std::move(ask); }

    // One monitor tick, as the timer runs it.
    void Tick();

    bool IsLarge() const { return controller_->large(); }
    bool InternalMode() const { return internalMode_; }
    const QString& SoftwareVersion() const { return version_; }
    bool HasBackground() const { return !background_.isNull(); }
    bool TimerActive() const { return timer_.isActive(); }
    bool EscPresent() const { return escPresent_; }
    const SoundPlayers& Sounds() const { return *sounds_; }
    const DriftSound& Drift() const { return *drift_; }
    CDlgscrollable* Panel() const { return panel_; }
    CGdipButton* Button(int id) const;
    CPictureCtrl* Picture(int id) const;
    QComboBox* CustomList() const { return customList_; }
    // The team page's list of entries and its panel's title and values.
    QTreeWidget* TeamList() const { return teamList_; }
    QWidget* TeamPanel() const { return teamPanel_; }
    QString TeamPanelText() const;
    // The update server field of the online update page.
    QLineEdit* HostField() const { return hostField_; }
    // A plain button with words (My setups, Save current setup, Compare).
    QPushButton* TextButton(int id) const;
    // An update check runs (its download on a thread of its own).
    bool UpdateChecking() const { return checking_; }
    // The PNG number a picture control shows (0 when empty).
    int PictureNumber(int id) const;
    EscLink& Link() { return *link_; }
    MainWindowController& Controller() { return *controller_; }
    FirmwareContext& Firmware() { return *firmware_; }
    // What the last paint drew.
    const PaintPlan& LastPaint() const { return plan_; }
    const ProgressView& Progress() const { return *progress_; }
    // Where the splash says what it says (LastPaint().splash): its line, or the
    // framed box of a reason no ESC is shown.
    QRect SplashNoticeRect() const;
    // The status strip of a running port operation, with its Cancel.
    BusyView* Busy() const { return busyView_; }

    // WindowSurface: the dialogues and what the flows' intents turn into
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

    // WindowSurface: controls, pictures, sounds
    bool ControlShown(int id) const override;
    void PlaceControl(int id, const Rect& rect) override;
    void LoadButtonPictures(int id, int normal, int alternate) override;
    void ReleaseButtonPictures() override;
    void RecaptureButtonBackgrounds() override;
    void SetPicture(int pictureControl, int png) override;
    void SetWindowLayout(bool large, int width, int height, int backgroundBitmap,
                         bool centre) override;
    void PlayClick() override;
    void PlayTick() override;
    void StartDriftSound() override;
    void ResumeDriftSound() override;
    void PauseDriftSound() override;
    void CapturePointer() override;
    void ReleasePointer() override;
    void StartWindowMove() override;
    void ShowCustomEditor(const std::vector<std::string>& entries, int selected) override;
    void RefreshPanel() override;
    void CloseWindow() override;
    void ShowConnectionTrouble(const std::string& text) override;
    void FirmwareUpdated() override;
    bool AskYesNoAbout(const std::string& text, const std::string& detail,
                       const std::string& caption) override;
    bool AskBeforeLoss(const std::string& text, const std::string& detail,
                       const std::string& caption) override;
    void TransferPhaseChanged(TransferPhase phase) override;
    void BusyChanged(bool busy) override;
    void ShowCancel(bool shown) override;
    void ShowTeamEntries(const std::vector<std::string>& columns,
                         const std::vector<std::vector<std::string>>& rows, int chosen) override;
    void ShowTeamValues(const std::string& title,
                        const std::vector<std::pair<std::string, std::string>>& rows) override;
    bool AskText(const std::string& prompt, const std::string& caption,
                 std::string& text) override;

protected:
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Key-downs meant for the window's children pass here first: the firmware keys
    // are the window's whichever control has the focus.
    bool eventFilter(QObject* watched, QEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    // The window's own question boxes: a box whose Yes loses something has No as
    // its default button.
    void UseOwnQuestionBoxes();
    void CreateControls();
    void CreateTeamPanel();
    // The buttons the controller leaves to the window: the two update checks.
    void OnWindowButton(int id);
    void RunUpdateCheck(bool teamSettings);
    QWidget* Control(int id) const;
    void LoadBackground(int bitmap);
    void SaveScreenshot();
    void Milestone(const char* what);
    void ReportMissingPicture(int png);
    void PaintSplashNotice(QPainter& painter);
    // The screen's free area, as the options may narrow it.
    QRect ScreenRoom() const;
    // A picture the window paints itself, decoded once.
    const QImage& Resource(int png);

    bool internalMode_ = false;
    QString version_;
    QImage background_;
    int backgroundBitmap_ = 0;
    bool escPresent_ = false;
    bool trace_ = false;
    bool inAvailability_ = false;
    bool progressShown_ = false;
    bool planned_ = false;
    bool forwardingKey_ = false;  // a key the firmware commands left, on its way to a control
    int screenWidth_ = -1;
    int screenHeight_ = -1;
    std::function<bool(QWindow&)> systemMove_;
    // Without the display server's move the window follows the pointer itself from
    // the press that asked for it until the release.
    bool followingPointer_ = false;
    QPoint pressGlobal_;
    QPoint pressWindowPos_;
    QPoint lastGlobal_;

    CEscPort port_;
    WindowHost host_{*this};
    std::unique_ptr<PortFinder> finder_;
    std::unique_ptr<EscLink> link_;
    // Keeps the ESC's settings in the user's setups before every write.
    std::unique_ptr<StoreSnapshotKeeper> keeper_;
    FirmwareChooser firmwareChooser_;
    EscTypeChooser escTypeChooser_;
    std::unique_ptr<FirmwareContext> firmware_;
    std::unique_ptr<MainWindowController> controller_;
    PaintPlan plan_;
    QTimer timer_;

    std::map<int, CGdipButton*> buttons_;
    std::map<int, CPictureCtrl*> pictures_;
    std::map<int, int> pictureNumbers_;
    std::map<int, QImage> resources_;
    CDlgscrollable* panel_ = nullptr;
    QWidget* teamPanel_ = nullptr;
    QLabel* teamTitle_ = nullptr;
    QLabel* teamValues_ = nullptr;
    QTreeWidget* teamList_ = nullptr;
    QLineEdit* hostField_ = nullptr;
    QLabel* hostCaption_ = nullptr;
    std::map<int, QPushButton*> textButtons_;
    bool checking_ = false;
    QString assetFolder_;
    QComboBox* customList_ = nullptr;
    ItemOverlay* overlay_ = nullptr;
    ProgressView* progress_ = nullptr;
    BusyView* busyView_ = nullptr;
    // While a port operation runs: the window's events during its waits, and
    // what the status strip says about the transfer.
    std::unique_ptr<ScopedWhileWaiting> whileWaiting_;
    QElapsedTimer transferClock_;
    int transferFirstPercent_ = -1;
    int transferPercent_ = -1;
    TransferPhase transferPhase_ = TransferPhase::Sending;
    bool closeWhenIdle_ = false;
    void UpdateBusyText();
    // While a box or a chooser waits for the user, the busy strip steps aside:
    // the port is not in use then, and unplugging is no harm.
    class UserTurn;
    // The next question's box defaults to No.
    bool noByDefault_ = false;

    std::unique_ptr<SoundPlayers> sounds_;
    std::unique_ptr<DriftSound> drift_;
    std::string driftSoundPath_;
    bool milestones_ = false;
    bool painted_ = false;
    QString screenshotPath_;
    MessageFn message_;
    AskFn ask_;
    AskAboutFn askAbout_;
    TextFn askText_;
};

}  // namespace komba
