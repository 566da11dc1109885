#include "app/panel/Dlgscrollable.h"

#include "app/panel/BitmapRegion.h"
#include "app/skin/ColorStatic.h"
#include "app/skin/PictureCtrl.h"

#include <QAbstractSlider>
#include <QDir>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QMouseEvent>
#include <QPainter>
#include <QScrollBar>
#include <QWheelEvent>

namespace komba {

const QColor kChangedValueColor(255, 85, 180);
const QColor kPlainValueColor(255, 255, 255);

namespace {

const QString kFace = QStringLiteral("Arial");
constexpr int kScrollBarWidth = 16;

QRect ToRect(const PanelRect& r) {
    return QRect(r.x, r.y, r.width, r.height);
}

void MakeWhiteOnBlack(CColorStatic* label) {
    label->SetBackgroundColor(Qt::black);
    label->SetTextColor(kPlainValueColor);
}

}  // namespace

CDlgscrollable::CDlgscrollable(QWidget* parent, bool large, const QString& folder)
    : QWidget(parent), large_(large), folder_(folder) {
    setFocusPolicy(Qt::ClickFocus);
    content_ = new QWidget(this);
    // Transparent: the panel's own background picture shows between the rows.
    contentBackground_ = new CColorStatic(content_);
    contentBackground_->setAutoFillBackground(false);
    CreateRows();
    legend_ = new CColorStatic(content_);
    legend_->setWordWrap(true);
    legend_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    legend_->setText(QString::fromLatin1(kLegendText));
    MakeWhiteOnBlack(legend_);

    scrollBar_ = new QScrollBar(Qt::Vertical, this);
    connect(scrollBar_, &QAbstractSlider::actionTriggered, this,
            &CDlgscrollable::OnScrollAction);

    for (int row = 1; row <= kPanelRows; ++row) {
        SetCaption(row, QString::fromLatin1(InitialCaption(row).c_str()));
    }
    LayOut();
    ApplyFonts();
}

CDlgscrollable::~CDlgscrollable() = default;

void CDlgscrollable::CreateRows() {
    const QString separatorPath = QDir(folder_).filePath(QStringLiteral("res/status_bar.png"));
    // Separators first, so that every caption and value lies over them.
    for (Row& row : rows_) {
        row.separator = new CPictureCtrl(content_);
        row.separator->Load(separatorPath);  // missing file: the separator stays empty
    }
    for (Row& row : rows_) {
        row.caption = new CColorStatic(content_);
        row.value = new CColorStatic(content_);
        // Long texts take a second line where the row has room for one.
        row.caption->setWordWrap(true);
        row.value->setWordWrap(true);
        MakeWhiteOnBlack(row.caption);
        MakeWhiteOnBlack(row.value);
    }
}

void CDlgscrollable::LayOut() {
    const PanelRect back = BackgroundRect(large_);
    contentHeight_ = PanelContentHeight(large_);
    content_->setGeometry(0, -pos_, back.width, contentHeight_);
    contentBackground_->setGeometry(ToRect(back));
    for (int row = 1; row <= kPanelRows; ++row) {
        const RowGeometry g = RowLayout(row, large_);
        const Row& r = rows_[row - 1];
        r.separator->setGeometry(ToRect(g.separator));
        r.caption->setGeometry(ToRect(g.caption));
        r.value->setGeometry(ToRect(g.value));
    }
    legend_->setGeometry(ToRect(LegendRect(large_)));
    scrollBar_->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    scrollBar_->raise();
}

void CDlgscrollable::ApplyFonts() {
    const int captionSize = large_ ? 70 : 60;
    const int valueSize = large_ ? 80 : 70;
    for (const Row& r : rows_) {
        r.caption->SetFont(kFace, captionSize);
        r.value->SetFont(kFace, valueSize);
        FitValue(r);
    }
    legend_->SetFont(kFace, 70);
}

void CDlgscrollable::SetLayout(int large) {
    large_ = large != 0;
    pos_ = 0;
    dragging_ = false;
    LayOut();
    ApplyFonts();
    UpdateScrollBar();
    update();
}

const CDlgscrollable::Row* CDlgscrollable::RowAt(int row) const {
    if (row < 1 || row > kPanelRows) {
        return nullptr;
    }
    return &rows_[row - 1];
}

CDlgscrollable::Row* CDlgscrollable::RowAt(int row) {
    if (row < 1 || row > kPanelRows) {
        return nullptr;
    }
    return &rows_[row - 1];
}

void CDlgscrollable::SetCaption(int row, const QString& text) {
    if (const Row* r = RowAt(row)) {
        r->caption->setText(text);
    }
}

void CDlgscrollable::SetValue(int row, const QString& text) {
    if (Row* r = RowAt(row)) {
        // The window writes every row on each redraw; most of them have not changed.
        if (r->text == text) return;
        r->text = text;
        FitValue(*r);
    }
}

namespace {

// The smallest size a value is shrunk to before its line breaks give way, in tenths
// of a point: below it the text can no longer be read.
constexpr int kReadableValueSize = 60;
// Room kept free at the value's right edge, where the row's frame line runs.
constexpr int kValueEdgeRoom = 3;

bool Fits(const QString& text, int tenths, const QRect& box) {
    // Measured as the value's label draws it: what the font does not say (its
    // hinting) comes from the application's font, as it does for the label.
    QFont f = QFont(kFace).resolve(QGuiApplication::font());
    f.setPointSizeF(tenths / 10.0);
    const QRect need = QFontMetrics(f).boundingRect(box, Qt::TextWordWrap, text);
    return need.width() <= box.width() - kValueEdgeRoom && need.height() <= box.height();
}

}  // namespace

void CDlgscrollable::FitValue(const Row& r) {
    // A long option text ("Forward With Brake 'No Reverse'") would be cut off at the
    // row's edge: it gets a smaller font until it fits. A text with its own line
    // breaks (the temperature read back after a firmware download) in a row of one
    // line keeps a readable size and has its lines joined instead; only what fits in
    // no way goes down to 5 points.
    const int normal = large_ ? 80 : 70;
    const QRect box(0, 0, r.value->width(), r.value->height());
    QString shown = r.text;
    int size = normal;
    while (size > kReadableValueSize && !Fits(shown, size, box)) size -= 5;
    if (!Fits(shown, size, box) && shown.contains(QLatin1Char('\n'))) {
        QString joined = shown;
        joined.replace(QLatin1Char('\n'), QLatin1Char(' '));
        joined = joined.simplified();
        int joinedSize = normal;
        while (joinedSize > kReadableValueSize && !Fits(joined, joinedSize, box)) joinedSize -= 5;
        if (Fits(joined, joinedSize, box)) {
            shown = joined;
            size = joinedSize;
        }
    }
    while (size > 50 && !Fits(shown, size, box)) size -= 5;
    if (r.value->text() != shown) r.value->setText(shown);
    if (r.value->FontSize() != size) r.value->SetFont(kFace, size);
}

void CDlgscrollable::SetValueColor(int row, const QColor& color) {
    if (const Row* r = RowAt(row)) {
        // Writing the colour repaints at once; skip it when nothing changes.
        if (r->value->TextColor() != color) {
            r->value->SetTextColor(color);
        }
    }
}

void CDlgscrollable::ShowRow(int row, bool show) {
    if (const Row* r = RowAt(row)) {
        r->caption->setVisible(show);
        r->value->setVisible(show);
    }
}

CColorStatic* CDlgscrollable::Caption(int row) const {
    const Row* r = RowAt(row);
    return r ? r->caption : nullptr;
}

CColorStatic* CDlgscrollable::Value(int row) const {
    const Row* r = RowAt(row);
    return r ? r->value : nullptr;
}

CPictureCtrl* CDlgscrollable::Separator(int row) const {
    const Row* r = RowAt(row);
    return r ? r->separator : nullptr;
}

int CDlgscrollable::ContentOffset() const {
    return content_->y();
}

void CDlgscrollable::ScrollContentTo(int pos) {
    pos_ = pos;
    scrollBar_->setSliderPosition(pos);
    // The content moves opposite to the position.
    content_->move(0, -pos);
}

void CDlgscrollable::UpdateScrollBar() {
    const int range = Range();
    scrollBar_->setRange(0, range);
    scrollBar_->setPageStep(visibleHeight_);
    scrollBar_->setSingleStep(LineStep(range));
    scrollBar_->setEnabled(range > 0);
    ScrollContentTo(0);
}

void CDlgscrollable::OnVScroll(ScrollCode code, int thumb) {
    ScrollContentTo(ScrollTo(code, pos_, Range(), thumb));
}

void CDlgscrollable::OnWheel(int delta) {
    ScrollContentTo(WheelTo(pos_, Range(), delta));
}

void CDlgscrollable::BeginDrag(int y) {
    dragging_ = true;
    lastY_ = y;
}

void CDlgscrollable::DragMove(int y) {
    if (!dragging_) {
        return;
    }
    ScrollContentTo(DragTo(pos_, Range(), lastY_, y));
    lastY_ = y;
}

void CDlgscrollable::EndDrag() {
    dragging_ = false;
}

void CDlgscrollable::OnScrollAction(int action) {
    ScrollCode code = ScrollCode::Other;
    switch (action) {
        case QAbstractSlider::SliderSingleStepSub:
            code = ScrollCode::LineUp;
            break;
        case QAbstractSlider::SliderSingleStepAdd:
            code = ScrollCode::LineDown;
            break;
        case QAbstractSlider::SliderPageStepSub:
            code = ScrollCode::PageUp;
            break;
        case QAbstractSlider::SliderPageStepAdd:
            code = ScrollCode::PageDown;
            break;
        case QAbstractSlider::SliderMove:
            code = ScrollCode::ThumbTrack;
            break;
        default:
            break;
    }
    // The bar has already moved its thumb by its own rule; ours replaces it.
    OnVScroll(code, scrollBar_->sliderPosition());
}

void CDlgscrollable::LoadBackground() {
    const QString name = large_ ? QStringLiteral("res/scroll_bg.bmp")
                                : QStringLiteral("res/scroll_bg800.bmp");
    QImage picture(QDir(folder_).filePath(name));
    if (picture.isNull()) {
        // No picture: the panel stays plain black and keeps its shape, and its owner
        // tells the user.
        emit backgroundMissing();
        return;
    }
    background_ = std::move(picture);
    // Pure black in the picture is cut out of the panel.
    setMask(RegionFromImage(background_));
}

void CDlgscrollable::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The main window places the panel; it is not moved from here.
    LoadBackground();
    visibleHeight_ = height();
    scrollBar_->setGeometry(width() - kScrollBarWidth, 0, kScrollBarWidth, height());
    UpdateScrollBar();
}

void CDlgscrollable::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    if (!background_.isNull()) {
        p.drawImage(QPoint(0, 0), background_);
    }
}

void CDlgscrollable::wheelEvent(QWheelEvent* event) {
    const int delta = event->angleDelta().y();
    if (delta != 0) {
        OnWheel(delta);
    }
    event->accept();
}

void CDlgscrollable::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    BeginDrag(static_cast<int>(event->position().y()));
    event->accept();
}

void CDlgscrollable::mouseMoveEvent(QMouseEvent* event) {
    if (!dragging_) {
        QWidget::mouseMoveEvent(event);
        return;
    }
    DragMove(static_cast<int>(event->position().y()));
    event->accept();
}

void CDlgscrollable::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) {
        EndDrag();
    }
    QWidget::mouseReleaseEvent(event);
}

void CDlgscrollable::focusOutEvent(QFocusEvent* event) {
    EndDrag();
    QWidget::focusOutEvent(event);
}

}  // namespace komba
