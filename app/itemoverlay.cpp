#include "app/itemoverlay.h"

#include "app/skin/GdiPlusBitmap.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <map>
#include <utility>

namespace komba {

namespace {

// The value text's width in the dial style: the numbers left and right of the plate
// stand about 100 pixels from its middle, and the text keeps clear of them.
constexpr int kDialTextWidth = 160;

// The two chevron pictures, decoded once: a drag repaints the bar many times.
const QImage& Chevron(int png) {
    static std::map<int, QImage> cache;
    auto it = cache.find(png);
    if (it == cache.end()) {
        CGdiPlusBitmapResource picture;
        it = cache.emplace(png, picture.Load(png) ? picture.Image() : QImage()).first;
    }
    return it->second;
}

}  // namespace

ItemOverlay::ItemOverlay(QWidget* parent) : QWidget(parent) {
    // Presses go through to the window, which owns the dial and the bar.
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    hide();
}

void ItemOverlay::Show(const PaintPlan& plan, int width, int height, bool changed) {
    if (plan.item == 0) {
        hide();
        return;
    }
    Rect view;
    ControlRect(kItemBackgroundPicture, width > kSmallWidth, width, height, plan.style, view);
    Rect plate;
    ControlRect(kStylePicture, width > kSmallWidth, width, height, plan.style, plate);
    const QRect area(view.x, view.y, view.width, view.height);
    const QString text = QString::fromStdString(plan.valueText);
    const QRect plateRect(plate.x - view.x, plate.y - view.y, plate.width, plate.height);
    const auto& chevrons = plan.style == DisplayStyle::Bar ? plan.chevrons : std::array<ChevronSlot, 10>{};
    // In the dial style the numbers ring the plate: the text keeps inside them.
    const QRect plateRoom = plateRect.adjusted(6, 4, -6, -4);
    QRect room = plateRoom;
    if (plan.style == DisplayStyle::Dial) {
        room.setWidth(std::min(plateRoom.width(), kDialTextWidth));
        room.moveCenter(plateRoom.center());
        // The custom list opens in the middle of the dial: the text stays above it.
        Rect list;
        if (plan.customEditorShown &&
            ControlRect(kCustomList, width > kSmallWidth, width, height, plan.style, list)) {
            room.setBottom(std::min(room.bottom(), list.y - view.y - 3));
        }
    }
    std::vector<DialMark> marks = plan.style == DisplayStyle::Dial ? plan.dialMarks
                                                                   : std::vector<DialMark>{};
    for (DialMark& m : marks) m.at = {m.at.x - view.x, m.at.y - view.y};
    bool sameMarks = marks.size() == marks_.size() && plan.dialPosition == dialPosition_;
    for (size_t i = 0; sameMarks && i < marks.size(); ++i) {
        sameMarks = marks[i].at == marks_[i].at && marks[i].option == marks_[i].option &&
                    marks[i].position == marks_[i].position;
    }
    const bool same = isVisible() && geometry() == area && text == text_ &&
                      plateRect == plate_ && room == room_ && sameMarks && changed == changed_;
    bool sameBar = true;
    for (size_t i = 0; i < chevrons.size(); ++i) {
        sameBar = sameBar && chevrons[i].picture == chevrons_[i].picture &&
                  chevrons[i].x == chevrons_[i].x && chevrons[i].y == chevrons_[i].y;
    }
    if (same && sameBar) return;
    setGeometry(area);
    text_ = text;
    plate_ = plateRect;
    room_ = room;
    marks_ = std::move(marks);
    dialPosition_ = plan.dialPosition;
    changed_ = changed;
    chevrons_ = chevrons;
    show();
    update();
}

void ItemOverlay::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    const QPoint origin = pos();
    for (const ChevronSlot& slot : chevrons_) {
        if (slot.picture == 0) continue;
        const QImage& image = Chevron(slot.picture);
        if (!image.isNull()) {
            painter.drawImage(QRect(slot.x - origin.x(), slot.y - origin.y(), 32, 50), image);
        }
    }
    // The numbers around the dial: those up to the knob bright, the rest dim.
    QFont markFont(QStringLiteral("DejaVu Sans"));
    markFont.setBold(true);
    markFont.setPixelSize(12);
    painter.setFont(markFont);
    for (const DialMark& m : marks_) {
        const bool reached = dialPosition_ >= 0 && m.position <= dialPosition_;
        painter.setPen(reached ? QColor(255, 255, 255) : QColor(150, 160, 175));
        painter.drawText(QRect(m.at.x - 14, m.at.y - 10, 28, 20), Qt::AlignCenter,
                         QString::number(m.option));
    }
    if (text_.isEmpty()) return;
    // The plate's size, shrunk for long custom texts so they stay in their room.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    const QRect room = room_;
    for (int px = plate_.height() / 3; px >= 9; --px) {
        font.setPixelSize(px);
        const QRect need = QFontMetrics(font).boundingRect(room, Qt::TextWordWrap, text_);
        if (need.width() <= room.width() && need.height() <= room.height()) break;
    }
    painter.setFont(font);
    painter.setPen(changed_ ? QColor(255, 85, 180) : QColor(255, 255, 255));
    painter.drawText(room, Qt::AlignCenter | Qt::TextWordWrap, text_);
}

}  // namespace komba
