#include "app/zt_kombadlg.h"

#include "app/panel/Dlgscrollable.h"
#include "app/panel/ValueRows.h"
#include "app/skin/GdiPlusBitmap.h"
#include "app/skin/GdipButton.h"
#include "app/sound/Wave.h"
#include "app/zt_komba.h"
#include "firmware/esctypedlg.h"
#include "firmware/firmwarelistdlg.h"
#include "link/ConnectionMonitor.h"
#include "link/discovery/PortDiscovery.h"

#include <QDebug>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QMessageBox>
#include <QPainter>
#include <QScreen>

#include <array>
#include <cstdlib>

namespace komba {

namespace {

struct ButtonArt {
    int id;
    int normal;
    int alternate;
};

constexpr ButtonArt kCloseArt{kCloseButton, 549, 549};

// The left menu, top to bottom.
constexpr std::array<ButtonArt, 9> kMenuArt{{
    {1003, 271, 272},
    {1004, 284, 285},
    {1005, 282, 283},
    {1006, 280, 281},
    {1007, 274, 275},
    {1008, 278, 279},
    {1009, 288, 289},
    {1010, 286, 287},
    {1011, 276, 277},
}};

constexpr int kLargeBackground = 267;
constexpr int kSmallBackground = 548;

QString Text(const std::string& s) { return QString::fromStdString(s); }

int AvailableScreenHeight() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    return screen != nullptr ? screen->availableGeometry().height() : 0;
}

}  // namespace

CZT_KombaDlg::CZT_KombaDlg(const WindowOptions& options, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::FramelessWindowHint) {
    setWindowTitle(QStringLiteral("komba"));
    trace_ = std::getenv("KOMBA_TRACE") != nullptr;
    message_ = [this](const QString& text, const QString& caption) {
        QMessageBox::information(this, caption, text);
    };
    ask_ = [this](const QString& text, const QString& caption) {
        return QMessageBox::question(this, caption, text, QMessageBox::Yes | QMessageBox::No) ==
               QMessageBox::Yes;
    };

    internalMode_ = InternalModeMarker(options.assetFolder);
    version_ = VersionText(internalMode_);

    // A port named by the user is used as it is and never searched for.
    if (options.portPath.empty()) finder_ = MakePlatformPortFinder();
    link_ = std::make_unique<EscLink>(port_, *this, finder_.get());
    link_->internalMode = internalMode_;
    link_->port.path = options.portPath;
    link_->DiscoverPort();

    timer_.setInterval(kMonitorPeriodMs);
    connect(&timer_, &QTimer::timeout, this, [this] { Tick(); });

    click_ = std::make_unique<CWave>();

    CreateButtons();
    panel_ = new CDlgscrollable(this, false, options.panelFolder);
    ApplyLayout(options.screenHeight >= 0 ? options.screenHeight : AvailableScreenHeight());
    panel_->hide();

    link_->StartMonitor();
}

CZT_KombaDlg::~CZT_KombaDlg() {
    timer_.stop();
    port_.Close();
}

CGdipButton* CZT_KombaDlg::Button(int id) const {
    auto it = buttons_.find(id);
    return it == buttons_.end() ? nullptr : it->second;
}

void CZT_KombaDlg::Tick() { OnMonitorTick(*link_); }

void CZT_KombaDlg::CreateButtons() {
    auto make = [this](const ButtonArt& art) {
        auto* button = new CGdipButton(this);
        if (!button->LoadNormalPicture(art.normal)) {
            message_(QStringLiteral("Failure loading image: %1").arg(art.normal), QString());
        }
        button->LoadAlternatePicture(art.alternate);
        buttons_[art.id] = button;
        return button;
    };
    CGdipButton* close = make(kCloseArt);
    connect(close, &CGdipButton::clicked, this, [this] { OnClose(); });
    for (const ButtonArt& art : kMenuArt) make(art)->hide();
}

void CZT_KombaDlg::ApplyLayout(int availableHeight) {
    large_ = availableHeight >= kLargeLayoutMinHeight;
    width_ = large_ ? 1024 : 800;
    height_ = large_ ? 768 : 600;

    CGdiPlusBitmapResource picture;
    background_ = picture.Load(large_ ? kLargeBackground : kSmallBackground)
                      ? picture.Image()
                      : QImage();
    setFixedSize(width_, height_);
    PlaceButtons();

    const int quarter = width_ / 4;
    panel_->SetLayout(large_ ? 1 : 0);
    if (large_) {
        panel_->setGeometry(width_ - quarter + 28, 58, quarter - 28, height_ - 146);
    } else {
        panel_->setGeometry(width_ - quarter + 20, 46, quarter - 20, height_ - 116);
    }
    update();
}

void CZT_KombaDlg::PlaceButtons() {
    if (large_) {
        Button(kCloseButton)->setGeometry(width_ - 36, 10, 16, 16);
    } else {
        Button(kCloseButton)->setGeometry(width_ - 28, 8, 12, 12);
    }
    for (size_t i = 0; i < kMenuArt.size(); ++i) {
        const int n = static_cast<int>(i);
        CGdipButton* button = Button(kMenuArt[i].id);
        if (large_) {
            button->setGeometry(0, 56 + 60 * n, 230, 48);
        } else {
            button->setGeometry(0, 44 + 48 * n, 180, 40);
        }
    }
    for (auto& entry : buttons_) entry.second->SetBackground(background_);
}

void CZT_KombaDlg::FillPanel() {
    WriteValueRows(*panel_, link_->settings, version_);
    ApplyAvailability(*panel_, link_->settings);
}

void CZT_KombaDlg::OnClose() {
    // The click is played on the way out; the player closes with the window.
    if (click_->Load("wav/sound32.wav")) click_->Play();
    timer_.stop();
    close();
}

void CZT_KombaDlg::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::black);
    if (!background_.isNull()) painter.drawImage(0, 0, background_);
}

void CZT_KombaDlg::keyPressEvent(QKeyEvent* event) {
    // Escape ends the window without the close button's steps.
    if (event->key() == Qt::Key_Escape) {
        timer_.stop();
        close();
        return;
    }
    QWidget::keyPressEvent(event);
}

void CZT_KombaDlg::Message(const std::string& text, const std::string& caption) {
    message_(Text(text), Text(caption));
}

bool CZT_KombaDlg::AskYesNo(const std::string& text, const std::string& caption) {
    return ask_(Text(text), Text(caption));
}

void CZT_KombaDlg::ShowControl(int id, bool show) {
    if (CGdipButton* button = Button(id)) button->setVisible(show);
}

void CZT_KombaDlg::ShowSettingsControls(bool show) {
    if (show) FillPanel();
    panel_->setVisible(show);
    // Without an ESC the menu goes too; the monitor shows what a card or a declined
    // question still allows after this.
    if (!show) {
        for (const ButtonArt& art : kMenuArt) Button(art.id)->hide();
    }
}

void CZT_KombaDlg::ShowProfileControls(int) {}

void CZT_KombaDlg::ApplyOptionCounts(const EscSettings& settings) {
    ApplyAvailability(*panel_, settings);
}

void CZT_KombaDlg::SetEscPresent(bool present) { escPresent_ = present; }

void CZT_KombaDlg::LayoutForProfile(int) {}

void CZT_KombaDlg::SetPanelTexts(const std::string& temperature, const std::string& voltage) {
    panel_->SetTemperature(Text(temperature));
    panel_->SetVoltage(Text(voltage));
}

void CZT_KombaDlg::SetProgress(int) {}

void CZT_KombaDlg::Redraw() {
    if (!panel_->isHidden()) FillPanel();
    update();
}

void CZT_KombaDlg::StartTimer() { timer_.start(); }

void CZT_KombaDlg::StopTimer() { timer_.stop(); }

void CZT_KombaDlg::Trace(const std::string& line) {
    if (trace_) qDebug().noquote() << Text(line);
}

void CZT_KombaDlg::RunFirmwareChooser(FirmwareChooser& chooser) {
    CFirmwareListDlg dialog(this);
    dialog.SetMessageBox(message_);
    dialog.SetChooser(&chooser);
    dialog.Run();
}

void CZT_KombaDlg::RunEscTypeChooser(EscTypeChooser& chooser) {
    CEscType dialog(this);
    dialog.SetChooser(&chooser);
    dialog.Run();
}

}  // namespace komba
