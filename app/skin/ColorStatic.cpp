/*
 * A label that keeps its own background colour, text colour, font face and size in tenths of a
 * point, writing the colours into its palette and the font onto the widget.
 */
#include "app/skin/ColorStatic.h"

#include <QFont>
#include <QPalette>

namespace komba {

CColorStatic::CColorStatic(QWidget* parent) : QLabel(parent) {
    background_ = palette().color(QPalette::Button);
    face_ = font().family();
    // A font sized in pixels has no point size to report.
    const double points = font().pointSizeF();
    // Rounded to the nearest tenth: 9 points gives 90, 8.25 gives 83.
    tenths_ = points > 0 ? static_cast<int>(points * 10.0 + 0.5) : 0;
    // Needed for the Window colour set in ApplyColors to fill the label's background.
    setAutoFillBackground(true);
    ApplyColors();
}

void CColorStatic::ApplyColors() {
    QPalette pal = palette();
    // Window is what the automatic fill paints; Base and Text get the same colours as Window and
    // WindowText.
    for (auto role : {QPalette::Window, QPalette::Base}) {
        pal.setColor(role, background_);
    }
    for (auto role : {QPalette::WindowText, QPalette::Text}) {
        pal.setColor(role, text_);
    }
    setPalette(pal);
}

void CColorStatic::SetBackgroundColor(const QColor& color) {
    // The window rewrites every row on each redraw: only a real change repaints.
    if (color == background_) return;
    background_ = color;
    ApplyColors();
    repaint();
}

void CColorStatic::SetTextColor(const QColor& color) {
    if (color == text_) return;
    text_ = color;
    ApplyColors();
    repaint();
}

bool CColorStatic::SetFont(const QString& face, int tenthsOfPoint) {
    if (tenthsOfPoint <= 0) {
        return false;
    }
    QFont f(face);
    // A size of 85 becomes 8.5 points; face_ and tenths_ change only once the size has been
    // accepted.
    f.setPointSizeF(tenthsOfPoint / 10.0);
    face_ = face;
    tenths_ = tenthsOfPoint;
    setFont(f);
    return true;
}

bool CColorStatic::SetFontSize(int tenthsOfPoint) {
    // Keeps the current face, so only the size changes.
    return SetFont(face_, tenthsOfPoint);
}

}  // namespace komba
