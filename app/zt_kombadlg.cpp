#include "app/zt_kombadlg.h"

#include "app/busyview.h"
#include "app/controller/OperationStatus.h"
#include "link/WhileWaiting.h"

#include "app/controller/ButtonPictures.h"
#include "app/controller/WindowControlTable.h"
#include "app/itemoverlay.h"
#include "app/progressview.h"
#include "app/panel/Dlgscrollable.h"
#include "app/panel/ValueRows.h"
#include "app/skin/GdiPlusBitmap.h"
#include "app/skin/GdipButton.h"
#include "app/skin/PictureCtrl.h"
#include "app/sound/DriftSound.h"
#include "app/sound/SoundPlayers.h"
#include "app/zt_komba.h"
#include "app/dialogs/esctypedlg.h"
#include "app/dialogs/firmwarelistdlg.h"
#include "link/ConnectionMonitor.h"
#include "link/discovery/PortDiscovery.h"
#include "setups/SetupStore.h"
#include "setups/StoreSnapshotKeeper.h"
#include "teamsettings/CDbSQLite.h"
#include "update/UpdateCheck.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QCoreApplication>
#include <QDebug>
#include <QFile>
#include <QFontMetrics>
#include <QEventLoop>
#include <QFileDialog>
#include <QGuiApplication>
#include <QHeaderView>
#include <QIcon>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QKeyEvent>
#include <QListWidget>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QScreen>
#include <QWindow>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <thread>

namespace komba {

namespace {

constexpr int kCustomListLineHeight = 28;

// Visible from the start: everything else waits for an ESC.
bool ShownAtStart(int id) {
    const WindowControl* c = FindWindowControl(id);
    return c != nullptr && c->shownAtStart;
}

QString Text(const std::string& s) { return QString::fromStdString(s); }

int AvailableScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().height() : 0;
}

}  // namespace

CZT_KombaDlg::CZT_KombaDlg(const WindowOptions& options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint),
      port_(DefaultClock(), options.portSystem) {
    setWindowTitle(QStringLiteral("komba"));
    setWindowIcon(QIcon(QStringLiteral(":/res/7.png")));
    trace_ = std::getenv("KOMBA_TRACE") != nullptr;
    message_ = [this](const QString& text, const QString& caption) {
        QMessageBox::information(this, caption, text);
    };
    UseOwnQuestionBoxes();

    askText_ = [this](const QString& prompt, const QString& caption, QString& text) {
        bool ok = false;
        const QString given =
            QInputDialog::getText(this, caption, prompt, QLineEdit::Normal, text, &ok);
        if (ok) text = given;
        return ok;
    };
    askFile_ = [this](const QString& caption, bool save, QString& path) {
        // The question about a file that exists is the controller's, once.
        const QString given =
            save ? QFileDialog::getSaveFileName(this, caption, path,
                                                QStringLiteral("Setups (*.json);;All files (*)"),
                                                nullptr, QFileDialog::DontConfirmOverwrite)
                 : QFileDialog::getOpenFileName(this, caption, path,
                                                QStringLiteral("Setups (*.json);;All files (*)"));
        if (given.isEmpty()) return false;
        path = given;
        return true;
    };
    assetFolder_ = options.assetFolder;

    internalMode_ = InternalModeMarker(options.assetFolder);
    version_ = VersionText(internalMode_);

    // A port named by the user is used as it is and never searched for.
    if (options.portPath.empty()) {
        finder_ = MakePlatformPortFinder(options.sysfsRoot, options.devRoot);
    }
    link_ = std::make_unique<EscLink>(port_, host_, finder_.get());
    link_->internalMode = internalMode_;
    link_->port.path = options.portPath;
    link_->DiscoverPort();
    // Nothing is written to the ESC before its settings are kept; when they cannot
    // be, the user decides.
    keeper_ = std::make_unique<StoreSnapshotKeeper>(
        UserDataFolder(""), [this](const std::string& problem) {
            // Writing anyway leaves nothing to go back to: Enter must not say so.
            return AskBeforeLoss(
                "The settings on the ESC could not be kept (" + problem + "). Write anyway?", "",
                "");
        });
    link_->keeper = keeper_.get();

    firmware_ = std::make_unique<FirmwareContext>(*link_, firmwareChooser_, escTypeChooser_,
                                                  options.assetFolder.toStdString());
    firmware_->shippedFolder = options.shippedFolder.toStdString();
    firmwareChooser_.SetInternalMode(internalMode_, link_->settings.productId);
    controller_ = std::make_unique<MainWindowController>(*link_, *this);
    controller_->SetFirmwareContext(firmware_.get());
    controller_->SetSnapshotKeeper(keeper_.get());
    controller_->SetSetupSources((options.assetFolder + QStringLiteral("db.sqlite")).toStdString(),
                                 UserDataFolder(""));

    auto output = options.soundOutput;
    if (!output) output = [] { return MakePlatformWaveOut(); };
    sounds_ = std::make_unique<SoundPlayers>(output, options.soundFolder);
    drift_ = std::make_unique<DriftSound>(output());
    driftSoundPath_ = options.driftSoundPath;
    milestones_ = options.milestones;
    screenshotPath_ = options.screenshotPath;

    timer_.setInterval(kMonitorPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });

    CreateControls();
    // Pictures that wear one picture for good (the drift switch's three) are loaded
    // once and wait hidden for a drift ESC.
    for (int id : ControlIdsOfKind(ControlKind::Picture)) {
        const WindowControl* c = FindWindowControl(id);
        if (c->normalPicture != 0) SetPicture(id, c->normalPicture);
    }
    panel_ = new CDlgscrollable(this, false, options.panelFolder);
    // Said after the resize that found no picture is over, not from inside it.
    connect(panel_, &CDlgscrollable::backgroundMissing, this,
            [this] { message_(QStringLiteral("Error loading bitmap"), QString()); },
            Qt::QueuedConnection);
    CreateTeamPanel();
    const int height = options.screenHeight >= 0 ? options.screenHeight : AvailableScreenHeight();
    const bool large = height >= kLargeLayoutMinHeight;
    screenWidth_ = options.screenWidth;
    screenHeight_ = options.screenHeight;
    systemMove_ = options.systemMove;
    if (!systemMove_) systemMove_ = [](QWindow& window) { return window.startSystemMove(); };
    controller_->Initialise(large);
    const QRect room = ScreenRoom();
    controller_->SetScreenRoom(room.width(), room.height());
    SetWindowLayout(large, controller_->width(), controller_->height(),
                    controller_->backgroundBitmap(), false);
    // Buttons above the item view and its overlay, so presses reach them.
    overlay_->raise();
    for (auto& entry : buttons_) entry.second->raise();
    customList_->raise();
    progress_->raise();

    if (!screenshotPath_.isEmpty()) {
        QTimer::singleShot(options.screenshotDelayMs, this, [this] { SaveScreenshot(); });
    }
    qApp->installEventFilter(this);
    link_->StartMonitor();
}

void CZT_KombaDlg::UseOwnQuestionBoxes() {
    const auto box = [this](const QString& text, const QString& detail, const QString& caption) {
        QMessageBox question(QMessageBox::Question, caption, text,
                             QMessageBox::Yes | QMessageBox::No, this);
        if (!detail.isEmpty()) question.setInformativeText(detail);
        // Enter presses the default button: where a Yes loses something, Enter
        // must not say it.
        question.setDefaultButton(noByDefault_ ? QMessageBox::No : QMessageBox::Yes);
        return question.exec() == QMessageBox::Yes;
    };
    askAbout_ = box;
    ask_ = [box](const QString& text, const QString& caption) { return box(text, QString(), caption); };
}

CZT_KombaDlg::~CZT_KombaDlg() {
    qApp->removeEventFilter(this);
    timer_.stop();
    port_.Close();
}

void CZT_KombaDlg::CreateControls() {
    // Image buttons, then the pictures back to front: the item view's background first
    // so the dial, style plate and caption lie on it.
    for (int id : ControlIdsOfKind(ControlKind::ImageButton)) {
        auto* button = new CGdipButton(this);
        buttons_[id] = button;
        button->setVisible(ShownAtStart(id));
        connect(button, &CGdipButton::clicked, this, [this, id] {
            if (!controller_->OnButton(id)) OnWindowButton(id);
        });
    }
    // Plain buttons with words where the artwork has none, in the look of the
    // custom value list.
    for (int id : ControlIdsOfKind(ControlKind::TextButton)) {
        auto* button = new QPushButton(QString::fromUtf8(FindWindowControl(id)->text), this);
        button->setStyleSheet(QStringLiteral(
            "QPushButton { background: rgb(18, 22, 30); color: white; border: 1px solid "
            "rgb(0, 170, 255); border-radius: 4px; font: bold 13px 'DejaVu Sans'; }"
            "QPushButton:hover { background: rgb(0, 70, 120); }"
            "QPushButton:disabled { color: rgb(110, 110, 110); border-color: rgb(60, 60, 60); }"));
        button->setFocusPolicy(Qt::NoFocus);
        button->hide();
        textButtons_[id] = button;
        connect(button, &QPushButton::clicked, this, [this, id] { controller_->OnButton(id); });
    }
    // No server is asked until the user names one (or KOMBA_UPDATE_HOST does):
    // a made-up default would only fail, or reach a server nobody chose.
    hostField_ = new QLineEdit(qEnvironmentVariable("KOMBA_UPDATE_HOST").trimmed(), this);
    hostField_->setPlaceholderText(QStringLiteral("e.g. updates.example.com"));
    hostField_->setToolTip(QStringLiteral("The update server the two checks ask"));
    hostField_->setStyleSheet(QStringLiteral(
        "QLineEdit { background: rgb(18, 22, 30); color: white; border: 1px solid rgb(0, 170, "
        "255); border-radius: 4px; padding: 2px 8px; font: 13px 'DejaVu Sans'; }"));
    hostField_->hide();
    // Says what the field is; it comes and goes with it.
    hostCaption_ = new QLabel(QStringLiteral("Update server"), this);
    hostCaption_->setStyleSheet(QStringLiteral(
        "QLabel { color: rgb(0, 170, 255); font: bold 12px 'DejaVu Sans'; background: transparent; }"));
    hostCaption_->hide();
    for (int id : ControlIdsOfKind(ControlKind::Picture)) {
        auto* picture = new CPictureCtrl(this);
        // Presses on a picture belong to the window: the dial and the bar live there.
        picture->setAttribute(Qt::WA_TransparentForMouseEvents);
        picture->hide();
        pictures_[id] = picture;
    }
    overlay_ = new ItemOverlay(this);
    progress_ = new ProgressView(this);
    busyView_ = new BusyView(this);
    connect(busyView_, &BusyView::cancelPressed, this, [this] { host_.RequestCancel(); });
    teamList_ = new QTreeWidget(this);
    teamList_->setRootIsDecorated(false);
    teamList_->setUniformRowHeights(false);
    teamList_->setWordWrap(true);
    teamList_->setTextElideMode(Qt::ElideNone);
    // The entries read on their own; a header naming four fields did not fit.
    teamList_->setHeaderHidden(true);
    teamList_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    teamList_->header()->setSectionResizeMode(QHeaderView::Stretch);
    teamList_->setAllColumnsShowFocus(true);
    teamList_->setSelectionMode(QAbstractItemView::SingleSelection);
    teamList_->header()->setMinimumSectionSize(24);
    teamList_->setStyleSheet(QStringLiteral(
        "QTreeWidget { background: rgb(18, 22, 30); color: white; border: 1px solid rgb(0, 170, "
        "255); font: 11px 'DejaVu Sans'; }"
        "QTreeWidget::item:selected, QTreeWidget::item:selected:!active { background: "
        "rgb(0, 120, 200); color: white; }"
        "QHeaderView::section { background: rgb(30, 36, 48); color: rgb(0, 170, 255); "
        "border: none; padding: 1px 3px; font: bold 11px 'DejaVu Sans'; }"));
    // What an empty list says about how to fill it, on the list itself.
    teamListHint_ = new QLabel(teamList_->viewport());
    teamListHint_->setWordWrap(true);
    teamListHint_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    teamListHint_->setStyleSheet(QStringLiteral(
        "QLabel { color: rgb(150, 200, 255); font: 11px 'DejaVu Sans'; background: transparent; }"));
    auto* hintLayout = new QVBoxLayout(teamList_->viewport());
    hintLayout->setContentsMargins(6, 6, 6, 6);
    hintLayout->addWidget(teamListHint_);
    teamListHint_->hide();
    teamList_->hide();
    connect(teamList_, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* item, QTreeWidgetItem*) {
                controller_->OnTeamListChoice(item != nullptr ? teamList_->indexOfTopLevelItem(item)
                                                              : -1);
            });
    customList_ = new QComboBox(this);
    customList_->setStyleSheet(QStringLiteral(
        "QComboBox { background: rgb(18, 22, 30); color: white; border: 1px solid rgb(0, 170, "
        "255); border-radius: 4px; padding: 2px 8px; font: bold 13px 'DejaVu Sans'; }"
        "QComboBox QAbstractItemView { background: rgb(18, 22, 30); color: white; "
        "selection-background-color: rgb(0, 70, 120); }"));
    customList_->hide();
    connect(customList_, &QComboBox::textActivated, this,
            [this](const QString& text) { controller_->OnCustomListChoice(text.toStdString()); });
}

CGdipButton* CZT_KombaDlg::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

QPushButton* CZT_KombaDlg::TextButton(int id) const {
    auto it = textButtons_.find(id);
    return it == textButtons_.end() ? nullptr : it->second;
}

CPictureCtrl* CZT_KombaDlg::Picture(int id) const {
    auto it = pictures_.find(id);
    return it == pictures_.end() ? nullptr : it->second;
}

int CZT_KombaDlg::PictureNumber(int id) const {
    auto it = pictureNumbers_.find(id);
    return it == pictureNumbers_.end() ? 0 : it->second;
}

QWidget* CZT_KombaDlg::Control(int id) const {
    if (CGdipButton* button = Button(id)) return button;
    if (QPushButton* button = TextButton(id)) return button;
    if (CPictureCtrl* picture = Picture(id)) return picture;
    switch (id) {
        case kSettingsPanelId:
            return panel_;
        case kTeamPanelId:
            return teamPanel_;
        case kTeamList:
            return teamList_;
        case kCustomList:
            return customList_;
        case kUpdateHostField:
            return hostField_;
        default:
            return nullptr;
    }
}

void CZT_KombaDlg::Tick() {
    // The monitor never runs inside an operation on the port, whatever starts
    // the timer meanwhile: its next tick comes after.
    if (controller_->busy()) return;
    OnMonitorTick(*link_);
}

void CZT_KombaDlg::Milestone(const char* what) {
    if (!milestones_) return;
    std::printf("%s\n", what);
    std::fflush(stdout);
}

void CZT_KombaDlg::SaveScreenshot() {
    // The screen's own pixels where the platform has them, so the picture shows what
    // the display server drew; the offscreen platform has none and renders the widget.
    QPixmap shot;
    if (QScreen* screen = this->screen()) shot = screen->grabWindow(winId());
    if (shot.isNull() || shot.size() != size()) shot = grab();
    if (!shot.save(screenshotPath_)) {
        std::fprintf(stderr, "could not write %s\n", qPrintable(screenshotPath_));
    }
    Milestone("screenshot");
    // A picture taken during an operation on the port closes the window after it.
    if (controller_->busy()) {
        closeWhenIdle_ = true;
        return;
    }
    controller_->OnButton(kCloseButton);
}

void CZT_KombaDlg::ReportMissingPicture(int png) {
    message_(QStringLiteral("Failure loading image: %1").arg(png), QString());
}

// ---- painting and input -------------------------------------------------------

void CZT_KombaDlg::Redraw() {
    // The plan's picture and panel changes redraw those controls at once, so they
    // happen here and never inside the window's own paint.
    const PaintPlan painted = plan_;
    plan_ = controller_->BuildPaintPlan();
    if (plan_.connected) {
        PlaceControl(kSettingsFramePicture, plan_.settingsFrameRect);
        if (plan_.panelRows) RefreshPanel();
    }
    if (plan_.item != 0) {
        SetPicture(kItemBackgroundPicture, plan_.itemBackground);
        SetPicture(kItemCaptionPicture, plan_.captionPicture);
        SetPicture(kStylePicture, plan_.stylePicture);
        if (plan_.style == DisplayStyle::Dial) SetPicture(kDialPicture, plan_.knobPicture);
    }
    // The window's own painting changes only with the connection and the splash;
    // everything else on it redraws itself.
    const bool windowChanged = !planned_ || plan_.splashPicture != painted.splashPicture ||
                               plan_.connected != painted.connected ||
                               plan_.connectionPicture != painted.connectionPicture ||
                               plan_.connectionRect != painted.connectionRect ||
                               plan_.splash != painted.splash;
    const Rect& bar = plan_.progressRect;
    progress_->setGeometry(bar.x, bar.y, bar.width, bar.height);
    // The window paints the bar before the splash, which covers the whole window: a
    // bar left from a transfer never shows over it.
    progress_->Show(plan_.progressShown && plan_.splashPicture == 0, plan_.progressPercent,
                    plan_.progressFill);
    // The controller fills and shows the custom list; a plan without it takes it away.
    if (!plan_.customEditorShown && !customList_->isHidden()) customList_->hide();
    const bool changed =
        plan_.item != 0 && link_->settings.changed[static_cast<size_t>(plan_.item)];
    overlay_->Show(plan_, controller_->width(), controller_->height(), changed);
    planned_ = true;
    if (windowChanged) update();
}

namespace {

// The notice box's title and body fonts for a layout.
QFont NoticeTitleFont(bool large) {
    QFont title(QStringLiteral("DejaVu Sans"));
    title.setPixelSize(large ? 20 : 16);
    title.setBold(true);
    return title;
}

QFont NoticeBodyFont(bool large) {
    QFont body = NoticeTitleFont(large);
    body.setPixelSize(large ? 16 : 13);
    body.setBold(false);
    return body;
}

constexpr int kNoticePadX = 16;
constexpr int kNoticePadY = 10;
const QColor kNoticeAmber(255, 170, 0);

int NoticeTitleHeight(const SplashNotice& notice, bool large) {
    return notice.title.empty() ? 0 : QFontMetrics(NoticeTitleFont(large)).height() + 6;
}

}  // namespace

QRect CZT_KombaDlg::SplashNoticeRect() const {
    const SplashNotice& notice = plan_.splash;
    const int w = width();
    const int h = height();
    const double k = w / 1024.0;  // the splash picture's scale
    if (notice.reason == SplashReason::ConnectEsc || notice.reason == SplashReason::CardAttached) {
        // The line under the splash's ring, over the picture's fading rule.
        return QRectF(0, h - 120 * k, w, 40 * k).toRect();
    }
    // A box under the splash's ring, as tall as its text. A long one (many damaged
    // replies) grows upwards rather than past the window's bottom, but never over
    // the splash's title.
    const int margin = w / 10;
    const int boxWidth = w - 2 * margin;
    const int textWidth = boxWidth - 2 * kNoticePadX;
    const int bodyHeight = QFontMetrics(NoticeBodyFont(IsLarge()))
                               .boundingRect(QRect(0, 0, textWidth, h),
                                             Qt::AlignLeft | Qt::TextWordWrap, Text(notice.text))
                               .height();
    const int wanted = 2 * kNoticePadY + NoticeTitleHeight(notice, IsLarge()) + bodyHeight + 4;
    const int bottom = h - 8;
    const int highest = static_cast<int>(h / 2 + 48 * k);
    const int top = std::max(highest, std::min(h * 78 / 100, bottom - wanted));
    return QRect(margin, top, boxWidth, std::min(wanted, bottom - top));
}

void CZT_KombaDlg::PaintSplashNotice(QPainter& painter) {
    const SplashNotice& notice = plan_.splash;
    const bool large = IsLarge();
    const QRect box = SplashNoticeRect();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (notice.reason == SplashReason::ConnectEsc || notice.reason == SplashReason::CardAttached) {
        // Nothing is wrong as far as the window knows: the quiet line of the splash.
        QFont line(QStringLiteral("DejaVu Sans"));
        line.setPixelSize(std::max(1, width() * 18 / 1024));
        painter.setFont(line);
        painter.setPen(QColor(150, 160, 175));
        painter.drawText(box, Qt::AlignCenter, Text(notice.text));
        painter.restore();
        return;
    }
    // What keeps the ESC from being shown and what to do about it, framed so it is
    // not taken for the splash's decoration.
    painter.setPen(QPen(kNoticeAmber, 2));
    painter.setBrush(QColor(10, 12, 18));
    painter.drawRoundedRect(box, 8, 8);
    const QRect inner = box.adjusted(kNoticePadX, kNoticePadY, -kNoticePadX, -kNoticePadY);
    const int titleHeight = NoticeTitleHeight(notice, large);
    if (titleHeight > 0) {
        painter.setFont(NoticeTitleFont(large));
        painter.setPen(kNoticeAmber);
        painter.drawText(QRect(inner.x(), inner.y(), inner.width(), titleHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, Text(notice.title));
    }
    painter.setFont(NoticeBodyFont(large));
    painter.setPen(Qt::white);
    painter.drawText(inner.adjusted(0, titleHeight, 0, 0),
                     Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, Text(notice.text));
    painter.restore();
}

const QImage& CZT_KombaDlg::Resource(int png) {
    auto it = resources_.find(png);
    if (it == resources_.end()) {
        CGdiPlusBitmapResource picture;
        it = resources_.emplace(png, picture.Load(png) ? picture.Image() : QImage()).first;
    }
    return it->second;
}

void CZT_KombaDlg::paintEvent(QPaintEvent*) {
    if (!planned_) plan_ = controller_->BuildPaintPlan();
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!background_.isNull()) painter.drawImage(0, 0, background_);

    if (plan_.splashPicture != 0) {
        const QImage& splash = Resource(plan_.splashPicture);
        if (!splash.isNull()) painter.drawImage(0, 0, splash);
        PaintSplashNotice(painter);
    }
    if (plan_.connected && plan_.connectionPicture != 0) {
        const QImage& status = Resource(plan_.connectionPicture);
        const Rect& r = plan_.connectionRect;
        if (!status.isNull()) painter.drawImage(QRect(r.x, r.y, r.width, r.height), status);
    }
    if (!painted_) {
        painted_ = true;
        Milestone("painted");
    }
}

void CZT_KombaDlg::keyPressEvent(QKeyEvent* event) {
    // Escape ends the window without the close button's steps, but never in the
    // middle of an operation on the port.
    if (event->key() == Qt::Key_Escape && controller_->busy()) return;
    if (event->key() == Qt::Key_Escape) {
        // Escape closes like the close button does: never over unsent values
        // without asking.
        if (!controller_->MayDiscardUnsent("Close komba")) return;
        timer_.stop();
        close();
        return;
    }
    const QString text = event->text().toUpper();
    if (!forwardingKey_ && text.size() == 1 && text[0].unicode() < 128 &&
        controller_->OnKey(static_cast<char>(text[0].unicode()))) {
        return;
    }
    QWidget::keyPressEvent(event);
}

namespace {

// The keys the firmware commands may take, upper case.
bool FirmwareKey(const QKeyEvent& event, char& key) {
    const QString text = event.text().toUpper();
    if (text.size() != 1) return false;
    const char16_t c = text[0].unicode();
    if (c != 'F' && c != 'K' && c != 'P' && c != 'U' && c != '1' && c != '2') return false;
    key = static_cast<char>(c);
    return true;
}

}  // namespace

bool CZT_KombaDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress || !watched->isWidgetType() || watched == this) {
        return QWidget::eventFilter(watched, event);
    }
    auto* child = static_cast<QWidget*>(watched);
    // Only the window's own controls; a dialog over the window keeps its keys.
    if (child->window() != this || !isAncestorOf(child)) return QWidget::eventFilter(watched, event);
    // A field the user types into keeps every key: an "f" or a "1" in a host name
    // is text, not a firmware command (which would also mark the window busy and
    // take the field's focus and selection away mid-typing).
    if (child->testAttribute(Qt::WA_InputMethodEnabled)) return QWidget::eventFilter(watched, event);
    auto* keyEvent = static_cast<QKeyEvent*>(event);
    char key = 0;
    if (forwardingKey_ || !FirmwareKey(*keyEvent, key)) {
        return QWidget::eventFilter(watched, event);
    }
    if (!controller_->OnKey(key)) {
        // Not taken: the control has the key as it would have had it. Should the
        // control pass it up, the window does not look at it a second time.
        forwardingKey_ = true;
        QKeyEvent copy(keyEvent->type(), keyEvent->key(), keyEvent->modifiers(),
                       keyEvent->text(), keyEvent->isAutoRepeat(),
                       static_cast<quint16>(keyEvent->count()));
        QCoreApplication::sendEvent(child, &copy);
        forwardingKey_ = false;
    }
    keyEvent->accept();
    return true;
}

void CZT_KombaDlg::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mousePressEvent(event);
    const QPoint at = event->position().toPoint();
    followingPointer_ = false;
    pressGlobal_ = event->globalPosition().toPoint();
    lastGlobal_ = pressGlobal_;
    pressWindowPos_ = pos();
    controller_->OnPress(at.x(), at.y());
}

void CZT_KombaDlg::mouseMoveEvent(QMouseEvent* event) {
    const bool held = (event->buttons() & Qt::LeftButton) != 0;
    lastGlobal_ = event->globalPosition().toPoint();
    if (followingPointer_) {
        // A move that finds the button up had its release go elsewhere: the window
        // stays where it is rather than cling to the pointer.
        if (held) {
            move(pressWindowPos_ + lastGlobal_ - pressGlobal_);
        } else {
            followingPointer_ = false;
        }
        return;
    }
    if (controller_->windowMovePending() && !held) {
        controller_->OnRelease();
        return;
    }
    if (!controller_->dragging() && !controller_->windowMovePending()) {
        return QWidget::mouseMoveEvent(event);
    }
    const QPoint at = event->position().toPoint();
    controller_->OnDrag(at.x(), at.y(), width(), height());
}

void CZT_KombaDlg::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) return QWidget::mouseReleaseEvent(event);
    followingPointer_ = false;
    controller_->OnRelease();
}

// ---- WindowSurface: dialogues and what the flows' intents turn into -----------

class CZT_KombaDlg::UserTurn {
public:
    explicit UserTurn(CZT_KombaDlg& w) : w_(w), stripShown_(!w.busyView_->isHidden()) {
        if (stripShown_) w_.busyView_->hide();
    }
    ~UserTurn() {
        // Back for the rest of the operation, if it goes on.
        if (!stripShown_ || !w_.controller_->busy()) return;
        w_.UpdateBusyText();
        w_.busyView_->show();
        w_.busyView_->raise();
    }
    UserTurn(const UserTurn&) = delete;
    UserTurn& operator=(const UserTurn&) = delete;

private:
    CZT_KombaDlg& w_;
    bool stripShown_;
};

void CZT_KombaDlg::Message(const std::string& text, const std::string& caption) {
    UserTurn turn(*this);
    message_(Text(text), Text(caption));
}

bool CZT_KombaDlg::AskYesNo(const std::string& text, const std::string& caption) {
    UserTurn turn(*this);
    return ask_(Text(text), Text(caption));
}

bool CZT_KombaDlg::AskBeforeLoss(const std::string& text, const std::string& detail,
                                 const std::string& caption) {
    UserTurn turn(*this);
    noByDefault_ = true;
    const bool yes = detail.empty() ? ask_(Text(text), Text(caption))
                                    : askAbout_(Text(text), Text(detail), Text(caption));
    noByDefault_ = false;
    return yes;
}

void CZT_KombaDlg::SetQuestionBox(AskFn ask) {
    ask_ = std::move(ask);
    // A replaced plain box takes the detailed questions too, detail under question.
    askAbout_ = [this](const QString& text, const QString& detail, const QString& caption) {
        return ask_(text + QStringLiteral("\n\n") + detail, caption);
    };
}

bool CZT_KombaDlg::AskYesNoAbout(const std::string& text, const std::string& detail,
                                 const std::string& caption) {
    UserTurn turn(*this);
    return askAbout_(Text(text), Text(detail), Text(caption));
}

void CZT_KombaDlg::ShowConnectionTrouble(const std::string& text) {
    // Said at every tick; the window is drawn again only when the reason changed.
    if (controller_->SetConnectionTrouble(text)) Redraw();
}

void CZT_KombaDlg::FirmwareUpdated() { controller_->OnFirmwareUpdated(); }

void CZT_KombaDlg::ShowControl(int id, bool show) {
    if (id == kProgressBar) {
        // The bar is painted by the window; hiding it ends the transfer's painting.
        progressShown_ = show;
        if (!show) controller_->SetProgress(ProgressMode::Hidden, 0);
        // The transfer is over: the strip no longer counts down what is written,
        // while the operation may go on (a question, the restore after an update).
        if (!show && controller_->busy() &&
            (transferPercent_ >= 0 || transferPhase_ != TransferPhase::Sending)) {
            transferFirstPercent_ = -1;
            transferPercent_ = -1;
            transferPhase_ = TransferPhase::Sending;
            UpdateBusyText();
        }
        Redraw();
        return;
    }
    if (QWidget* control = Control(id)) control->setVisible(show);
    if (id == kUpdateHostField) hostCaption_->setVisible(show);
}

void CZT_KombaDlg::ShowSettingsControls(bool show) {
    if (show) {
        RefreshPanel();
        if (panel_->isHidden()) Milestone("connected");
        panel_->show();
    }
    controller_->OnConnectionChanged();
}

void CZT_KombaDlg::ShowProfileControls(int) {
    // Profile 6 has pictures of its own; the drift switch follows the availability.
    controller_->LoadButtonPictures();
}

void CZT_KombaDlg::ApplyOptionCounts(const EscSettings& settings) {
    ApplyAvailability(*panel_, settings);
    // The controller's availability comes back here for the panel rows.
    if (inAvailability_) return;
    inAvailability_ = true;
    controller_->ApplyAvailability();
    inAvailability_ = false;
}

void CZT_KombaDlg::SetEscPresent(bool present) { escPresent_ = present; }

void CZT_KombaDlg::LayoutForProfile(int) {
    LoadBackground(controller_->backgroundBitmap());
    RecaptureButtonBackgrounds();
    Redraw();
}

void CZT_KombaDlg::SetPanelTexts(const std::string& temperature, const std::string& voltage) {
    panel_->SetTemperature(Text(temperature));
    panel_->SetVoltage(Text(voltage));
}

void CZT_KombaDlg::SetProgress(int percent) {
    controller_->SetProgress(ProgressMode::Transfer, percent);
    Redraw();
    if (controller_->busy()) {
        if (transferFirstPercent_ < 0) {
            transferFirstPercent_ = percent;
            transferClock_.start();
        }
        transferPercent_ = percent;
        UpdateBusyText();
    }
}

void CZT_KombaDlg::StartTimer() { timer_.start(); }

void CZT_KombaDlg::StopTimer() { timer_.stop(); }

void CZT_KombaDlg::Trace(const std::string& line) {
    if (trace_) qDebug().noquote() << Text(line);
}

void CZT_KombaDlg::RunFirmwareChooser(FirmwareChooser& chooser) {
    UserTurn turn(*this);
    CFirmwareListDlg dialog(this);
    dialog.SetMessageBox(message_);
    dialog.SetChooser(&chooser);
    dialog.Run();
}

void CZT_KombaDlg::RunEscTypeChooser(EscTypeChooser& chooser) {
    UserTurn turn(*this);
    CEscType dialog(this);
    dialog.SetChooser(&chooser);
    dialog.Run();
}

// ---- WindowSurface: controls, pictures, sounds ---------------------------------

bool CZT_KombaDlg::ControlShown(int id) const {
    if (id == kProgressBar) return progressShown_;
    const QWidget* control = Control(id);
    return control != nullptr && !control->isHidden();
}

void CZT_KombaDlg::PlaceControl(int id, const Rect& r) {
    if (id == kCustomList) {
        // The drop-down list's height is that of its open list; closed it is one line.
        customList_->setGeometry(r.x, r.y, r.width, kCustomListLineHeight);
        customList_->setMaxVisibleItems(std::max(1, r.height / kCustomListLineHeight));
        return;
    }
    QWidget* control = Control(id);
    const QRect to(r.x, r.y, r.width, r.height);
    if (control != nullptr && control->geometry() != to) {
        control->setGeometry(to);
        // A button draws the window's background under its own shape: moved, it
        // takes the piece of background of its new place.
        if (CGdipButton* button = Button(id)) button->SetBackground(background_);
    }
    if (id == kUpdateHostField) hostCaption_->setGeometry(r.x + 2, r.y - 20, r.width, 18);
}

void CZT_KombaDlg::LoadButtonPictures(int id, int normal, int alternate) {
    CGdipButton* button = Button(id);
    if (button == nullptr) return;
    if (!button->LoadNormalPicture(normal)) ReportMissingPicture(normal);
    if (alternate != 0 && !button->LoadAlternatePicture(alternate)) {
        ReportMissingPicture(alternate);
    }
}

void CZT_KombaDlg::ReleaseButtonPictures() {
    // Each button drops its pictures when the next ones are loaded; the looks drawn
    // for the old layout go with them.
}

void CZT_KombaDlg::RecaptureButtonBackgrounds() {
    for (auto& entry : buttons_) entry.second->SetBackground(background_);
}

void CZT_KombaDlg::SetPicture(int pictureControl, int png) {
    CPictureCtrl* picture = Picture(pictureControl);
    if (picture == nullptr) return;
    if (PictureNumber(pictureControl) == png && picture->IsLoaded()) return;
    pictureNumbers_[pictureControl] = png;
    if (png == 0) {
        picture->FreeData();
        return;
    }
    QFile file(CGdiPlusBitmapResource::ResourcePath(png));
    if (!file.open(QIODevice::ReadOnly) || !picture->LoadFromStream(file)) {
        picture->FreeData();
        ReportMissingPicture(png);
    }
}

void CZT_KombaDlg::LoadBackground(int bitmap) {
    backgroundBitmap_ = bitmap;
    CGdiPlusBitmapResource picture;
    // A background that does not load leaves the window without one; nothing is said.
    background_ = picture.Load(bitmap) ? picture.Image() : QImage();
}

void CZT_KombaDlg::SetWindowLayout(bool large, int width, int height, int backgroundBitmap,
                                   bool centre) {
    LoadBackground(backgroundBitmap);
    setFixedSize(width, height);
    if (centre) {
        const QRect room = ScreenRoom();
        if (!room.isEmpty()) {
            const Rect at =
                PlaceWindow(Rect{room.x(), room.y(), room.width(), room.height()}, width, height);
            move(at.x, at.y);
        }
    }
    panel_->SetLayout(large ? 1 : 0);
    RecaptureButtonBackgrounds();
    update();
}

void CZT_KombaDlg::PlayClick() { sounds_->PlayClick(); }

void CZT_KombaDlg::PlayTick() { sounds_->PlayTick(); }

void CZT_KombaDlg::StartDriftSound() { drift_->Play(driftSoundPath_); }

void CZT_KombaDlg::ResumeDriftSound() { drift_->Play(driftSoundPath_); }

void CZT_KombaDlg::PauseDriftSound() { drift_->Pause(); }

void CZT_KombaDlg::CapturePointer() { grabMouse(); }

void CZT_KombaDlg::ReleasePointer() { releaseMouse(); }

QRect CZT_KombaDlg::ScreenRoom() const {
    const QScreen* screen = this->screen();
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    QRect room = screen != nullptr ? screen->availableGeometry() : QRect();
    if (screenWidth_ >= 0) room.setWidth(screenWidth_);
    if (screenHeight_ >= 0) room.setHeight(screenHeight_);
    return room;
}

void CZT_KombaDlg::StartWindowMove() {
    // Asked for by the first move with the button held, so the display server's
    // move has a release to end it.
    QWindow* window = windowHandle();
    if (window != nullptr && systemMove_(*window)) return;
    followingPointer_ = true;
    move(pressWindowPos_ + lastGlobal_ - pressGlobal_);
}

void CZT_KombaDlg::ShowCustomEditor(const std::vector<std::string>& entries, int selected) {
    customList_->clear();
    for (const std::string& entry : entries) customList_->addItem(Text(entry));
    customList_->setCurrentIndex(selected);
    customList_->show();
    customList_->raise();
}

void CZT_KombaDlg::RefreshPanel() {
    WriteValueRows(*panel_, link_->settings, version_);
    ApplyAvailability(*panel_, link_->settings);
}

void CZT_KombaDlg::BusyChanged(bool busy) {
    for (auto& entry : buttons_) {
        CGdipButton* button = entry.second;
        button->SetButtonType(busy ? 2 : 0);
        button->setEnabled(!busy);
        button->SetOpacity(busy ? 0.35 : 1.0);
    }
    customList_->setEnabled(!busy);
    for (auto& entry : textButtons_) entry.second->setEnabled(!busy);
    hostField_->setEnabled(!busy);
    teamList_->setEnabled(!busy);
    if (busy) {
        transferFirstPercent_ = -1;
        transferPercent_ = -1;
        transferPhase_ = TransferPhase::Sending;
        // Right of the connection status picture, so it never covers it.
        const int left =
            ConnectionStatusRect(controller_->large(), width(), height()).width + 8;
        const int room = width() - left - 10;
        const int w = std::min(640, room);
        busyView_->setGeometry(left + (room - w) / 2, height() - 46, w, 32);
        busyView_->ShowCancel(host_.cancelOffered());
        UpdateBusyText();
        busyView_->show();
        busyView_->raise();
        // The operation's waits let the window's events through: it repaints,
        // moves and takes the Cancel. Every command meanwhile is refused by the
        // controller, so nothing started here can overlap the operation.
        whileWaiting_ = std::make_unique<ScopedWhileWaiting>([this] {
            QCoreApplication::processEvents(QEventLoop::AllEvents);
            return host_.CancelRequested();
        });
        return;
    }
    whileWaiting_.reset();
    busyView_->hide();
    if (closeWhenIdle_) {
        closeWhenIdle_ = false;
        QTimer::singleShot(0, this, [this] { controller_->OnButton(kCloseButton); });
    }
}

void CZT_KombaDlg::ShowCancel(bool shown) {
    busyView_->ShowCancel(shown);
    UpdateBusyText();
}

void CZT_KombaDlg::TransferPhaseChanged(TransferPhase phase) {
    transferPhase_ = phase;
    // Every record is in: the bar says so, whatever step the counter had reached
    // (it counts one per block of a short image).
    const bool barShown = controller_->progressMode() == ProgressMode::Transfer;
    if (phase == TransferPhase::Checking && barShown) {
        controller_->SetProgress(ProgressMode::Transfer, 100);
        Redraw();
    }
    if (controller_->busy()) UpdateBusyText();
}

void CZT_KombaDlg::UpdateBusyText() {
    OperationStatus status;
    status.percent = transferPercent_;
    status.secondsLeft =
        transferFirstPercent_ < 0
            ? -1
            : TransferSecondsLeft(transferFirstPercent_, transferPercent_, transferClock_.elapsed());
    status.cancelOffered = host_.cancelOffered();
    status.phase = transferPhase_;
    status.card = link_->monitor().attached == Attached::Card;
    busyView_->SetText(Text(OperationStatusText(status)));
}

void CZT_KombaDlg::closeEvent(QCloseEvent* event) {
    // Closing in the middle of a record would leave the ESC in its loader with
    // half an image: the window stays until the operation is over.
    if (controller_->busy()) {
        event->ignore();
        return;
    }
    QWidget::closeEvent(event);
}

void CZT_KombaDlg::CloseWindow() {
    timer_.stop();
    // Every player and its device are let go before the window ends.
    sounds_->CloseAll();
    drift_->Stop();
    close();
}

// ---- the team page ---------------------------------------------------------------

void CZT_KombaDlg::CreateTeamPanel() {
    // The team-settings panel: what the chosen entry is and its values as the
    // settings panel words them, so the two can be read side by side.
    teamPanel_ = new QWidget(this);
    teamPanel_->setObjectName(QStringLiteral("teamPanel"));
    teamPanel_->setAttribute(Qt::WA_StyledBackground);
    teamPanel_->setStyleSheet(QStringLiteral(
        "#teamPanel { background: rgba(10, 12, 18, 220); border: 1px solid rgb(0, 170, 255); "
        "border-radius: 6px; }"
        "QLabel { color: white; font: 12px 'DejaVu Sans'; background: transparent; }"));
    auto* layout = new QVBoxLayout(teamPanel_);
    layout->setContentsMargins(10, 8, 10, 8);
    layout->setSpacing(6);
    teamTitle_ = new QLabel(teamPanel_);
    teamTitle_->setWordWrap(true);
    teamTitle_->setStyleSheet(
        QStringLiteral("QLabel { color: rgb(255, 170, 0); font: bold 13px 'DejaVu Sans'; }"));
    teamValues_ = new QLabel(teamPanel_);
    teamValues_->setWordWrap(true);
    teamValues_->setTextFormat(Qt::RichText);
    teamValues_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    layout->addWidget(teamTitle_);
    layout->addWidget(teamValues_, 1);
    ShowTeamValues("", {}, "");
    teamPanel_->hide();
}

QString CZT_KombaDlg::TeamPanelText() const {
    return teamTitle_->text() + QLatin1Char('\n') + teamValues_->text();
}

void CZT_KombaDlg::ShowTeamEntries(const std::vector<std::string>& columns,
                                   const std::vector<std::vector<std::string>>& rows,
                                   int chosen) {
    // Filled without telling the controller: a new list chooses nothing.
    const QSignalBlocker quiet(teamList_);
    teamList_->clear();
    // One entry, two lines: its first field (the class or the name) above the rest.
    // Side by side, four fields need more room than the small layout's list has:
    // dates and names were cut and the list scrolled sideways.
    const auto twoLines = [](const std::vector<std::string>& fields, const char* between) {
        QString text = fields.empty() ? QString() : Text(fields[0]);
        QStringList rest;
        for (size_t i = 1; i < fields.size(); ++i) {
            if (!fields[i].empty()) rest << Text(fields[i]);
        }
        if (!rest.isEmpty()) text += QLatin1String(between) + rest.join(QStringLiteral(" \u00b7 "));
        return text;
    };
    teamList_->setColumnCount(1);
    teamList_->setHeaderLabels({twoLines(columns, " / ")});
    // The view does not grow a row for text it wraps: each row is given the height
    // its text takes at the list's width (less the item's own margins).
    const QFontMetrics metrics(teamList_->font());
    const int textWidth = std::max(40, teamList_->viewport()->width() - 10);
    for (const auto& row : rows) {
        const QString text = twoLines(row, "\n");
        auto* item = new QTreeWidgetItem(teamList_, QStringList{text});
        item->setToolTip(0, text);
        const QRect needed =
            metrics.boundingRect(QRect(0, 0, textWidth, 100000), Qt::TextWordWrap, text);
        item->setSizeHint(0, QSize(textWidth, needed.height() + 6));
    }
    if (chosen >= 0 && chosen < teamList_->topLevelItemCount()) {
        teamList_->setCurrentItem(teamList_->topLevelItem(chosen));
    }
}

void CZT_KombaDlg::ShowTeamValues(const std::string& title, const std::vector<TeamValueRow>& rows,
                                  const std::string& note) {
    if (rows.empty() && title.empty()) {
        teamTitle_->setText(QStringLiteral("Team settings"));
        teamValues_->setText(QStringLiteral("Choose an entry in the list to see its values."));
        return;
    }
    teamTitle_->setText(Text(title));
    // One line per item, label and value side by side, so all fifteen fit the
    // panel's height in the small layout too. A value Load setup leaves alone is
    // grey and says so.
    const int px = controller_->large() ? 12 : 11;
    QString html = QStringLiteral("<table cellspacing='0' cellpadding='1' style='font-size: %1px'>")
                       .arg(px);
    for (const TeamValueRow& row : rows) {
        QString value = row.value.empty() ? QStringLiteral("-") : Text(row.value).toHtmlEscaped();
        if (!row.loaded) {
            value = QStringLiteral("<span style='color: rgb(130, 130, 130)'>%1 (not loaded)</span>")
                        .arg(value);
        }
        html += QStringLiteral("<tr><td style='color: rgb(150, 200, 255); padding-right: 6px'>%1"
                               "</td><td>%2</td></tr>")
                    .arg(Text(row.label).toHtmlEscaped(), value);
    }
    html += QStringLiteral("</table>");
    if (!note.empty()) {
        html += QStringLiteral("<p style='color: rgb(180, 180, 180); font-size: %1px'>%2</p>")
                    .arg(px)
                    .arg(Text(note).toHtmlEscaped());
    }
    teamValues_->setText(html);
}

void CZT_KombaDlg::ShowTeamListHint(const std::string& hint) {
    teamListHint_->setText(Text(hint));
    teamListHint_->setVisible(!hint.empty());
}

void CZT_KombaDlg::SetControlText(int id, const std::string& text) {
    if (QPushButton* button = TextButton(id)) button->setText(Text(text));
}

bool CZT_KombaDlg::AskFilePath(const std::string& caption, bool save, std::string& path) {
    QString given = Text(path);
    if (!askFile_(Text(caption), save, given)) return false;
    path = given.toStdString();
    return true;
}

bool CZT_KombaDlg::AskText(const std::string& prompt, const std::string& caption,
                           std::string& text) {
    QString given = Text(text);
    UserTurn turn(*this);
    if (!askText_(Text(prompt), Text(caption), given)) return false;
    text = given.toStdString();
    return true;
}

// ---- the online update page ---------------------------------------------------------

void CZT_KombaDlg::OnWindowButton(int id) {
    if (id == kCheckTeamUpdateButton) RunUpdateCheck(true);
    if (id == kCheckFirmwareUpdateButton) RunUpdateCheck(false);
}

void CZT_KombaDlg::RunUpdateCheck(bool teamSettings) {
    // One check at a time, and none inside an operation on the port.
    if (checking_ || controller_->busy()) return;
    checking_ = true;
    const std::string host = hostField_->text().trimmed().toStdString();
    if (host.empty()) {
        checking_ = false;
        Message("No update server is named. Type its host (for example updates.example.com or "
                "192.168.1.20:8080) into the Update server field above the checks.",
                teamSettings ? "check update TeamSetting" : "check update Firmware");
        return;
    }
    CDbSQLite db;
    UpdateCheck check(host_, db, assetFolder_.toStdString(), UpdateDescriptionUrl(host));
    check.SetClickSound([this] { PlayClick(); });
    // Only the download waits on the network: it runs on a thread of its own
    // while the window keeps drawing and refuses commands; the questions and the
    // writes that follow are the window's, on its own thread.
    check.SetFetchRunner([this, &host](const std::function<void()>& download) {
        controller_->BeginWindowWork();
        busyView_->ShowCancel(false);
        busyView_->SetText(QStringLiteral("Checking %1 ...").arg(Text(host)));
        QEventLoop loop;
        std::thread worker([&download, &loop] {
            download();
            QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
        });
        loop.exec();
        worker.join();
        controller_->EndWindowWork();
    });
    const UpdateOutcome outcome =
        teamSettings ? check.CheckTeamSettingUpdate() : check.CheckFirmwareUpdate();
    if (outcome == UpdateOutcome::FetchFailed) {
        // "HERE" alone says nothing of what went wrong.
        std::string why = check.FetchStatus();
        if (why.empty()) why = "nothing arrived";
        Message("The update server " + host + " could not be reached (" + why +
                    "). Check the host in the field on this page and the network.",
                teamSettings ? "check update TeamSetting" : "check update Firmware");
    }
    checking_ = false;
}

}  // namespace komba
