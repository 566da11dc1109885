/*
 * Paints the full-window pictures and the pieces of the main screen: backgrounds, splash, status
 * plate, drift switch and window icon. Backgrounds and splashes start from an opaque black image
 * and scale most positions by k, the width over 1024, so one drawing serves the 1024 and 800 pixel
 * windows. The smaller pieces draw at fixed pixel positions on a transparent image.
 */
#include "app/art/ScreenArt.h"

#include <QLinearGradient>
#include <QPainter>

#include "app/art/ArtStyle.h"

namespace komba {

namespace {

// Unlike BlankImage this fills with opaque ground colour, so full-window pictures have no
// transparent pixels.
QImage GroundImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(palette::Ground());
    return image;
}

// A line that fades out towards both ends.
void FadingLine(QPainter& p, double x1, double x2, double y, const QColor& colour) {
    // The gradient runs along the line, transparent at both ends and full colour at the middle;
    // the band is 2 pixels tall below y.
    QLinearGradient g(x1, y, x2, y);
    QColor clear = colour;
    clear.setAlpha(0);
    g.setColorAt(0, clear);
    g.setColorAt(0.5, colour);
    g.setColorAt(1, clear);
    p.fillRect(QRectF(x1, y, x2 - x1, 2), g);
}

}  // namespace

QImage DrawBackground(const ArtEntry& entry) {
    QImage image = GroundImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = entry.width;
    const double h = entry.height;
    // k is 1 for the 1024 wide picture and 0.78125 for the 800 wide one.
    const double k = w / 1024.0;
    const QColor accent = entry.profile6 ? palette::Warm() : palette::Accent();

    // Title strip along the top.
    p.fillRect(QRectF(0, 0, w, 3), accent);
    p.setFont(ArtFont(static_cast<int>(22 * k)));
    p.setPen(palette::Text());
    p.drawText(QRectF(16 * k, 8 * k, 300 * k, 34 * k), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("KOMBA"));
    p.setFont(ArtFont(static_cast<int>(12 * k), false));
    p.setPen(palette::DimText());
    p.drawText(QRectF(120 * k, 8 * k, 300 * k, 34 * k), Qt::AlignLeft | Qt::AlignVCenter,
               QStringLiteral("ESC CONFIGURATION"));
    FadingLine(p, 0, w, 46 * k, palette::SurfaceHigh());

    // The left menu's column and the right panel's column.
    p.fillRect(QRectF(0, 50 * k, 232 * k, h - 50 * k), palette::Surface());
    p.fillRect(QRectF(232 * k, 50 * k, 2, h - 50 * k), palette::SurfaceHigh());
    // The right divider sits a quarter of the width from the right edge, then 20k further right:
    // 788 at 1024 wide, 615.625 at 800.
    const double right = w - w / 4 + 20 * k;
    p.fillRect(QRectF(right, 50 * k, 2, h - 50 * k), palette::SurfaceHigh());

    // A faint ring behind the centre, where the dial appears.
    p.setPen(QPen(palette::Surface(), 2));
    p.setBrush(Qt::NoBrush);
    p.drawEllipse(QPointF(w / 2, h / 2), 250 * k, 250 * k);
    // The accent line spans the middle column between the dividers and sits 4 unscaled pixels
    // above the bottom.
    FadingLine(p, 240 * k, right - 8 * k, h - 4, accent);
    return image;
}

QImage DrawSplash(const ArtEntry& entry) {
    QImage image = GroundImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = entry.width;
    const double h = entry.height;
    const double k = w / 1024.0;
    p.setPen(QPen(palette::AccentDark(), 3));
    p.setBrush(Qt::NoBrush);
    // Ring and arc share the centre h/2 - 40k: the arc's square starts 290k above the middle and
    // is 500k wide.
    p.drawEllipse(QPointF(w / 2, h / 2 - 40 * k), 250 * k, 250 * k);
    p.setPen(QPen(palette::Accent(), 6));
    // Qt counts angles counter-clockwise from 3 o'clock in sixteenths of a degree, so 200 to 340
    // degrees is the lower part of the ring.
    p.drawArc(QRectF(w / 2 - 250 * k, h / 2 - 290 * k, 500 * k, 500 * k), 200 * 16, 140 * 16);

    p.setFont(ArtFont(static_cast<int>(96 * k)));
    p.setPen(palette::Text());
    p.drawText(QRectF(0, h / 2 - 120 * k, w, 120 * k), Qt::AlignCenter, QStringLiteral("KOMBA"));
    p.setFont(ArtFont(static_cast<int>(22 * k), false));
    p.setPen(palette::Accent());
    p.drawText(QRectF(0, h / 2, w, 36 * k), Qt::AlignCenter,
               QStringLiteral("BRUSHLESS ESC CONFIGURATION"));
    // The line above the rule is the window's: it says why no ESC is shown, which
    // the picture cannot know.
    FadingLine(p, w * 0.2, w * 0.8, h - 70 * k, palette::Accent());
    return image;
}

QImage DrawStatus(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = entry.width;
    const double h = entry.height;
    // At 232 by 136 the panel is 216 by 120; the text box starts at x 58, right of the lamp at x
    // 38, and is 160 wide and 96 tall.
    DrawPanel(p, QRectF(8, 8, w - 16, h - 16), 12, palette::Surface(), palette::AccentDark(), 2);
    // A lit lamp beside the words.
    p.setPen(Qt::NoPen);
    p.setBrush(palette::Accent());
    p.drawEllipse(QPointF(38, h / 2), 12, 12);
    p.setBrush(palette::Text());
    p.drawEllipse(QPointF(38, h / 2), 4, 4);
    DrawFittedText(p, QRectF(58, 20, w - 72, h - 40), QString::fromLatin1(entry.label), 22,
                   palette::Text());
    return image;
}

QImage DrawDriftBar(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = entry.width;
    const double h = entry.height;
    // A radius of half the body height makes both ends fully round: 27.5 for the 59 pixel bar.
    DrawPanel(p, QRectF(2, 2, w - 4, h - 4), h / 2 - 2, palette::Surface(), palette::AccentDark(),
              2);
    // The middle names the switch. The ends say where to press, dimly: the lit picture
    // of the current state lies over its own end.
    DrawFittedText(p, QRectF(150, 6, w - 300, h - 12), QString::fromLatin1(entry.label), 22,
                   palette::Text());
    // k scales only the end labels' x positions; at the table's 506 width it is 1, which puts ON
    // at 56 to 136 and OFF at 392 to 472.
    const double k = w / 506.0;
    DrawFittedText(p, QRectF(56 * k, 10, 80 * k, h - 20), QStringLiteral("ON"), 20,
                   palette::DimText());
    DrawFittedText(p, QRectF(392 * k, 10, 80 * k, h - 20), QStringLiteral("OFF"), 20,
                   palette::DimText());
    return image;
}

QImage DrawDriftEnd(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The kind chooses the lit accent face for ON or the dim surface face for OFF.
    const bool on = entry.kind == ArtKind::DriftOn;
    const QColor fill = on ? palette::Accent() : palette::SurfaceHigh();
    const QColor text = on ? palette::Ground() : palette::Text();
    const double w = entry.width;
    const double h = entry.height;
    DrawPanel(p, QRectF(3, 3, w - 6, h - 6), (h - 6) / 2, fill, palette::Text(), 2);
    DrawFittedText(p, QRectF(10, 6, w - 20, h - 12), QString::fromLatin1(entry.label), 24, text);
    return image;
}

// A dial ring with the program's initial: it has to read at 16 pixels in a task bar.
QImage DrawAppIcon(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = entry.width;
    // At 64 pixels the ring pen is 6.4 wide and the font 32; the ring's square is inset by one pen
    // width.
    const double ring = w / 10;
    p.setPen(Qt::NoPen);
    p.setBrush(palette::Ground());
    p.drawEllipse(QRectF(1, 1, w - 2, w - 2));
    p.setPen(QPen(palette::Accent(), ring));
    p.setBrush(Qt::NoBrush);
    // Starting at -60 degrees and sweeping 300 leaves a 60 degree gap around the bottom, between
    // 240 and 300.
    p.drawArc(QRectF(ring, ring, w - 2 * ring, w - 2 * ring), -60 * 16, 300 * 16);
    p.setPen(palette::Text());
    p.setFont(ArtFont(static_cast<int>(w * 0.5)));
    p.drawText(QRectF(0, 0, w, w), Qt::AlignCenter, QString::fromLatin1(entry.label));
    return image;
}

}  // namespace komba
