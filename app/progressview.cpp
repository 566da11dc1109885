#include "app/progressview.h"

#include <QPainter>

namespace komba {

ProgressView::ProgressView(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    hide();
}

void ProgressView::Show(bool shown, int percent, int fill) {
    if (!shown) {
        hide();
        return;
    }
    const bool same = isVisible() && percent == percent_ && fill == fill_;
    percent_ = percent;
    fill_ = fill;
    if (same) return;
    show();
    raise();
    // A transfer runs on the window's thread: the bar is drawn now, not after it.
    repaint();
}

void ProgressView::paintEvent(QPaintEvent*) {
    // White ground, green fill and black text, the transfer's colours.
    QPainter painter(this);
    painter.fillRect(rect(), QColor(255, 255, 255));
    painter.fillRect(QRect(0, 0, fill_, height()), QColor(0, 205, 0));
    painter.setPen(QColor(0, 0, 0));
    painter.drawText(rect(), Qt::AlignCenter, QStringLiteral("%1%").arg(percent_));
}

}  // namespace komba
