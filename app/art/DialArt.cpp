#include "app/art/DialArt.h"

#include <QPainter>
#include <QPainterPath>
#include <cmath>

#include "app/art/ArtStyle.h"
#include "app/controller/DialGeometry.h"

namespace komba {

namespace {

constexpr double kPi = 3.14159265358979323846;

// The dial's centre in the picture: the press centre of the window, seen through the
// picture control's 800/1024 scaling.
constexpr double kDialCx = 233;
constexpr double kDialCy = 240;
constexpr double kRingRadius = 160;

QPointF OnDial(double angle, double radius) {
    // Angle 0 points down and grows clockwise on the screen (y grows downwards).
    const double a = angle + kPi / 2;
    return {kDialCx + radius * std::cos(a), kDialCy + radius * std::sin(a)};
}

QPainterPath ArrowPath(QPointF tip, double width, double height, bool up) {
    QPainterPath path;
    const double dy = up ? height : -height;
    path.moveTo(tip);
    path.lineTo(tip.x() + width / 2, tip.y() + dy);
    path.lineTo(tip.x() - width / 2, tip.y() + dy);
    path.closeSubpath();
    return path;
}

}  // namespace

double KnobAngle(int position) {
    // Where a press would choose it, and where the window prints its number.
    return PositionAngle(position);
}

QImage DrawItemBackground(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = entry.profile6 ? palette::Warm() : palette::AccentDark();
    // Inset from the picture's edges: in the small window the picture reaches from the
    // title strip down to the bottom edge, and the panel must leave both clear.
    DrawPanel(p, QRectF(20, 44, entry.width - 40, entry.height - 88), 18, palette::Surface(),
              edge, 2);
    // The two arrows that step through the items.
    const double cx = entry.width / 2.0;
    p.setPen(Qt::NoPen);
    p.setBrush(palette::Accent());
    p.drawPath(ArrowPath(QPointF(cx, 66), 48, 34, true));
    p.drawPath(ArrowPath(QPointF(cx, 672), 48, 34, false));
    if (entry.detail == 2) {
        // The groove the chevrons sit in.
        DrawPanel(p, QRectF(100, 296, entry.width - 200, 84), 12, palette::Ground(),
                  palette::SurfaceHigh(), 2);
    }
    return image;
}

QImage DrawStylePlate(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor edge = entry.profile6 ? palette::Warm() : palette::Accent();
    DrawPanel(p, QRectF(2, 2, entry.width - 4, entry.height - 4), 14, palette::Ground(), edge, 2);
    // The value text is written over the middle; the plate only names the style.
    p.setFont(ArtFont(14));
    p.setPen(palette::DimText());
    p.drawText(QRectF(14, 6, entry.width - 28, 20), Qt::AlignLeft | Qt::AlignVCenter,
               QString::fromLatin1(entry.label));
    return image;
}

QImage DrawKnob(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const int position = entry.detail;
    const bool custom = position < 0;
    const QColor lit = custom ? palette::Warm() : palette::Accent();

    // Face.
    p.setPen(QPen(palette::SurfaceHigh(), 3));
    p.setBrush(palette::Surface());
    p.drawEllipse(QPointF(kDialCx, kDialCy), kRingRadius + 30, kRingRadius + 30);

    // Track, and the lit part up to the knob.
    const QRectF ring(kDialCx - kRingRadius, kDialCy - kRingRadius, 2 * kRingRadius,
                      2 * kRingRadius);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(palette::SurfaceHigh(), 14, Qt::SolidLine, Qt::FlatCap));
    p.drawArc(ring, 0, 360 * 16);
    if (position != 0) {
        // Qt's arcs start at 3 o'clock and run counter-clockwise; the dial's 0 is at 6.
        const double sweep = custom ? 2 * kPi : KnobAngle(position);
        p.setPen(QPen(lit, 14, Qt::SolidLine, Qt::FlatCap));
        p.drawArc(ring, -90 * 16, -static_cast<int>(sweep * 180 / kPi * 16));
    }

    // Ticks of the ten positions. Their numbers depend on the item shown (what a
    // position selects differs with the option count), so the window prints them.
    for (int i = 1; i <= 10; ++i) {
        const double a = KnobAngle(i);
        const bool reached = !custom && position >= i;
        p.setPen(QPen(reached ? palette::Text() : palette::DimText(), 3));
        p.drawLine(OnDial(a, kRingRadius + 12), OnDial(a, kRingRadius + 22));
    }

    // The knob itself.
    if (position != 0) {
        const QPointF knob = OnDial(KnobAngle(position), kRingRadius);
        p.setPen(QPen(palette::Text(), 3));
        p.setBrush(lit);
        p.drawEllipse(knob, 15, 15);
    }
    return image;
}

QImage DrawChevron(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double w = entry.width;
    const double h = entry.height;
    QPainterPath path;
    path.moveTo(4, 4);
    path.lineTo(w * 0.55, 4);
    path.lineTo(w - 4, h / 2);
    path.lineTo(w * 0.55, h - 4);
    path.lineTo(4, h - 4);
    path.lineTo(w * 0.45, h / 2);
    path.closeSubpath();
    p.fillPath(path, entry.detail != 0 ? palette::Warm() : palette::Accent());
    return image;
}

}  // namespace komba
