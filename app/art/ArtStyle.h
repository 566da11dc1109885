#pragma once
// The one look every picture shares: colours, fonts and a few drawing helpers.
#include <QColor>
#include <QFont>
#include <QImage>
#include <QRectF>
#include <QString>

class QPainter;

namespace komba {

namespace palette {
inline QColor Ground() { return QColor(0, 0, 0); }
// Panels sit a shade above the ground so they read as surfaces.
inline QColor Surface() { return QColor(18, 22, 30); }
inline QColor SurfaceHigh() { return QColor(32, 38, 50); }
inline QColor Text() { return QColor(255, 255, 255); }
inline QColor DimText() { return QColor(150, 160, 175); }
inline QColor Accent() { return QColor(0, 170, 255); }
inline QColor AccentDark() { return QColor(0, 70, 120); }
// The top end of a range (last chevrons) and the profile with its own image set.
inline QColor Warm() { return QColor(255, 170, 0); }
}  // namespace palette

// A transparent picture of the given size, ready to paint on.
QImage BlankImage(int width, int height);
// Bold sans font of the given pixel size (DejaVu Sans where present).
QFont ArtFont(int pixelSize, bool bold = true);
// Text centred in the rectangle, the font shrunk until it fits; two words or more may
// break onto a second line when that lets the text be larger.
void DrawFittedText(QPainter& p, const QRectF& rect, const QString& text, int maxPixelSize,
                    const QColor& colour);
// Rounded panel with a border.
void DrawPanel(QPainter& p, const QRectF& rect, double radius, const QColor& fill,
               const QColor& border, double borderWidth);

}  // namespace komba
