/*
 * Holds the drawing helpers every picture shares. Pictures start from a transparent image, take
 * fonts from ArtFont and write labels through DrawFittedText. That helper tries the text on one
 * line and on two balanced lines, shrinking each until it fits, and keeps the split only when it
 * lets the text grow by more than a quarter.
 */
#include "app/art/ArtStyle.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QStringList>
#include <algorithm>
#include <cstdlib>

namespace komba {

QImage BlankImage(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

QFont ArtFont(int pixelSize, bool bold) {
    QFont font(QStringLiteral("DejaVu Sans"));
    // A pixel size below 1 is raised to 1, so scaled sizes that truncate to 0 still give a font.
    font.setPixelSize(pixelSize < 1 ? 1 : pixelSize);
    font.setBold(bold);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

namespace {

// The widest line of the text at this font, and its line count.
bool Fits(const QFont& font, const QStringList& lines, const QRectF& rect) {
    QFontMetricsF metrics(font);
    double widest = 0;
    for (const auto& line : lines) {
        widest = std::max(widest, metrics.horizontalAdvance(line));
    }
    // True only when the widest line fits across and all lines, stacked at the font's line height,
    // fit down the rectangle.
    return widest <= rect.width() && metrics.height() * lines.size() <= rect.height();
}

// Splits the words into two lines of about equal length.
QStringList TwoLines(const QString& text) {
    const QStringList words = text.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    if (words.size() < 2) return {text};
    int best = 1;
    int bestDiff = 1 << 30;
    // Tries every cut between words and keeps the first with the smallest length difference: CHECK
    // UPDATE TEAM SETTING gives 5/19, 12/12 and 17/7, so it splits after UPDATE.
    for (int cut = 1; cut < words.size(); ++cut) {
        const int left = words.mid(0, cut).join(QLatin1Char(' ')).size();
        const int right = words.mid(cut).join(QLatin1Char(' ')).size();
        const int diff = std::abs(left - right);
        if (diff < bestDiff) {
            bestDiff = diff;
            best = cut;
        }
    }
    return {words.mid(0, best).join(QLatin1Char(' ')), words.mid(best).join(QLatin1Char(' '))};
}

int LargestFit(const QStringList& lines, const QRectF& rect, int maxPixelSize) {
    int size = maxPixelSize;
    while (size > 6 && !Fits(ArtFont(size), lines, rect)) --size;
    return size;
}

}  // namespace

void DrawFittedText(QPainter& p, const QRectF& rect, const QString& text, int maxPixelSize,
                    const QColor& colour) {
    QStringList lines{text};
    int size = LargestFit(lines, rect, maxPixelSize);
    const QStringList split = TwoLines(text);
    if (split.size() == 2) {
        const int splitSize = LargestFit(split, rect, maxPixelSize);
        // A second line only pays off when the text grows clearly.
        if (splitSize > size + size / 4) {
            // With a one-line size of 16 the split needs 21 or more, as 16 + 16/4 is 20 in integer
            // arithmetic.
            lines = split;
            size = splitSize;
        }
    }
    p.save();
    p.setFont(ArtFont(size));
    p.setPen(colour);
    p.drawText(rect, Qt::AlignCenter, lines.join(QLatin1Char('\n')));
    p.restore();
}

void DrawPanel(QPainter& p, const QRectF& rect, double radius, const QColor& fill,
               const QColor& border, double borderWidth) {
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The stroke is centred on the path, so insetting by half the border width keeps it inside the
    // rectangle: a 2 pixel border moves the path 1 pixel in.
    const double half = borderWidth / 2;
    const QRectF inner = rect.adjusted(half, half, -half, -half);
    QPainterPath path;
    path.addRoundedRect(inner, radius, radius);
    p.fillPath(path, fill);
    if (borderWidth > 0) {
        p.setPen(QPen(border, borderWidth));
        p.setBrush(Qt::NoBrush);
        p.drawPath(path);
    }
    p.restore();
}

}  // namespace komba
