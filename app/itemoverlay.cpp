#include "app/itemoverlay.h"

#include "app/skin/GdiPlusBitmap.h"

#include <QFontMetrics>
#include <QPainter>

#include <map>

namespace komba {

namespace {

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
    const bool same = isVisible() && geometry() == area && text == text_ &&
                      plateRect == plate_ && changed == changed_;
    bool sameBar = true;
    for (size_t i = 0; i < chevrons.size(); ++i) {
        sameBar = sameBar && chevrons[i].picture == chevrons_[i].picture &&
                  chevrons[i].x == chevrons_[i].x && chevrons[i].y == chevrons_[i].y;
    }
    if (same && sameBar) return;
    setGeometry(area);
    text_ = text;
    plate_ = plateRect;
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
    if (text_.isEmpty()) return;
    // The plate's size, shrunk for long custom texts so they stay on the plate.
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setBold(true);
    const QRect room = plate_.adjusted(6, 4, -6, -4);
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
