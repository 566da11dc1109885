/*
 * Paints the button-like pictures: command and menu buttons, item captions, team driver tiles and
 * the close and layout icons. The three button painters take fill, border and text colours from
 * the entry's face through ColoursFor. Each draws a rounded panel and fits the label inside its
 * own inset body. The two icons draw a dark disc and a mark scaled to the entry's width.
 */
#include "app/art/ButtonArt.h"

#include <QPainter>
#include <QPainterPath>

#include "app/art/ArtStyle.h"

namespace komba {

namespace {

struct FaceColours {
    QColor fill;
    QColor border;
    QColor text;
};

// Idle buttons are dark with a quiet accent edge; the highlighted face is lit with the
// accent, so the pointer's button stands out at a glance.
FaceColours ColoursFor(ArtFace face) {
    switch (face) {
        case ArtFace::Alternate:
            // Both highlighted faces switch the text to the ground colour so it reads on the
            // bright fill.
            return {palette::Accent(), palette::Text(), palette::Ground()};
        case ArtFace::AlternateProfile6:
            return {palette::Warm(), palette::Text(), palette::Ground()};
        case ArtFace::Normal:
            break;
    }
    return {palette::Surface(), palette::AccentDark(), palette::Text()};
}

}  // namespace

QImage DrawButton(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const FaceColours c = ColoursFor(entry.face);
    const QRectF all(0, 0, entry.width, entry.height);
    const QRectF body = all.adjusted(2, 2, -2, -2);
    DrawPanel(p, body, 6, c.fill, c.border, 2);
    // A short accent mark on the left gives the menu its rhythm.
    const QColor mark = entry.face == ArtFace::Normal ? palette::Accent() : palette::Ground();
    p.fillRect(QRectF(body.left() + 8, body.top() + body.height() * 0.25, 4, body.height() * 0.5),
               mark);
    // The text starts 18 pixels into the body, clear of the 4 pixel mark that ends 12 pixels in.
    const QRectF textRect = body.adjusted(18, 4, -10, -4);
    // The largest font is 40% of the height, truncated: 48 gives 19, 44 gives 17 and 52 gives 20.
    DrawFittedText(p, textRect, QString::fromLatin1(entry.label),
                   static_cast<int>(entry.height * 0.40), c.text);
    return image;
}

QImage DrawItemCaption(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const FaceColours c = ColoursFor(entry.face);
    // The caption also fills the item view's narrower caption strip: keep the drawing
    // inside the middle rows.
    const QRectF body(3, 6, entry.width - 6, entry.height - 12);
    // At 266 by 84 the body is 260 by 72, starting 6 pixels down.
    DrawPanel(p, body, 10, c.fill, c.border, 2);
    const QColor underline = entry.face == ArtFace::Normal ? palette::Accent() : c.text;
    p.fillRect(QRectF(body.center().x() - 30, body.bottom() - 9, 60, 3), underline);
    // The text rectangle keeps 12 pixels free at the bottom so the label stays above the
    // underline.
    DrawFittedText(p, body.adjusted(12, 4, -12, -12), QString::fromLatin1(entry.label), 26, c.text);
    return image;
}

QImage DrawTeamDriver(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const FaceColours c = ColoursFor(entry.face);
    const QRectF body(3, 3, entry.width - 6, entry.height - 6);
    DrawPanel(p, body, 12, c.fill, c.border, 2);
    // A helmet-like head and shoulders stand for the driver.
    const QColor figure = entry.face == ArtFace::Normal ? palette::Accent() : c.text;
    p.setPen(Qt::NoPen);
    p.setBrush(figure);
    const double cx = body.center().x();
    // On the 204 by 188 tile the body runs from 3 to 185 down. The head is centred at 55, the
    // shoulders span 89 to 129 and the name strip 137 to 177, so figure and name do not overlap at
    // this size.
    p.drawEllipse(QPointF(cx, body.top() + 52), 28, 28);
    QPainterPath shoulders;
    shoulders.addRoundedRect(QRectF(cx - 50, body.top() + 86, 100, 40), 20, 20);
    p.drawPath(shoulders);
    DrawFittedText(p, QRectF(body.left() + 8, body.bottom() - 48, body.width() - 16, 40),
                   QString::fromLatin1(entry.label), 24, c.text);
    return image;
}

QImage DrawCloseIcon(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, entry.width, entry.height);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::SurfaceHigh());
    // Insetting by half a pixel keeps the antialiased disc edge inside the picture.
    p.drawEllipse(all.adjusted(0.5, 0.5, -0.5, -0.5));
    // On the 16 pixel icon the cross runs from 4.8 to 11.2 each way, drawn with a 2 pixel pen.
    const double m = entry.width * 0.3;
    p.setPen(QPen(palette::Text(), entry.width / 8.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(m, m), QPointF(entry.width - m, entry.height - m));
    p.drawLine(QPointF(entry.width - m, m), QPointF(m, entry.height - m));
    return image;
}

QImage DrawLayoutIcon(const ArtEntry& entry) {
    QImage image = BlankImage(entry.width, entry.height);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF all(0, 0, entry.width, entry.height);
    p.setPen(Qt::NoPen);
    p.setBrush(palette::SurfaceHigh());
    p.drawEllipse(all.adjusted(0.5, 0.5, -0.5, -0.5));
    // The large layout offers the small window (a small frame); the small one the large.
    const double inset = entry.detail != 0 ? entry.width * 0.34 : entry.width * 0.22;
    p.setPen(QPen(palette::Accent(), entry.width / 10.0));
    p.setBrush(Qt::NoBrush);
    // On the 16 pixel large-layout icon the inset is 5.44, leaving a 5.12 wide square; on the 12
    // pixel small-layout icon it is 2.64, leaving 6.72.
    p.drawRect(all.adjusted(inset, inset, -inset, -inset));
    return image;
}

}  // namespace komba
