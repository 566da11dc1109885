/*
 * Checks the CColorStatic label: the colours it starts with, that painting fills the whole widget
 * with its background and draws text only in its text colour, and that its font is set by face and
 * by size in tenths of a point. Zero and negative sizes are refused and leave the font as it was.
 */
#include "app/skin/ColorStatic.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QPalette>

namespace komba {
namespace {

// Counts the pixels of one exact colour.
int CountColor(const QImage& img, const QColor& c) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            // Only exact matches count, so anti-aliased edge pixels of a glyph are left out; this
            // is why the tests ask for more than 20 pixels rather than a precise number.
            n += img.pixelColor(x, y) == c ? 1 : 0;
        }
    }
    return n;
}

TEST(ColorStatic, StartsBlackOnButtonFace) {
    CColorStatic label;
    EXPECT_EQ(label.TextColor(), QColor(Qt::black));
    EXPECT_EQ(label.BackgroundColor(), QPalette().color(QPalette::Button));
}

TEST(ColorStatic, PaintsItsOwnColours) {
    CColorStatic label;
    label.resize(120, 40);
    label.setText(QStringLiteral("MMMM"));
    // 200 tenths of a point is 20 points.
    ASSERT_TRUE(label.SetFont(QStringLiteral("DejaVu Sans"), 200));
    const QColor ground(0, 0, 0);
    const QColor pink(255, 85, 180);
    label.SetBackgroundColor(ground);
    label.SetTextColor(pink);

    const QImage shown = label.grab().toImage();
    // Opposite corners both show the background, so the fill covers the whole widget.
    EXPECT_EQ(shown.pixelColor(0, 0), ground);
    EXPECT_EQ(shown.pixelColor(119, 39), ground);
    // Solid strokes of the letters carry the text colour itself.
    EXPECT_GT(CountColor(shown, pink), 20);
    // Nothing else of its own: no white anywhere.
    EXPECT_EQ(CountColor(shown, QColor(255, 255, 255)), 0);

    // After the text colour changes, a new grab must hold no pink at all, so nothing of the
    // earlier colour remains.
    label.SetTextColor(QColor(255, 255, 255));
    const QImage white = label.grab().toImage();
    EXPECT_EQ(CountColor(white, pink), 0);
    EXPECT_GT(CountColor(white, QColor(255, 255, 255)), 20);
}

TEST(ColorStatic, FontFaceAndTenthsOfAPoint) {
    CColorStatic label;
    ASSERT_TRUE(label.SetFont(QStringLiteral("DejaVu Serif"), 125));
    EXPECT_EQ(label.font().family(), QStringLiteral("DejaVu Serif"));
    // 125 tenths gives 12.5 points; SetFontSize below changes only the size and keeps the face.
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 12.5);
    ASSERT_TRUE(label.SetFontSize(90));
    EXPECT_EQ(label.font().family(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 9.0);
    EXPECT_EQ(label.FontSize(), 90);

    // Both refused calls leave the face and the 9-point size exactly as they were.
    EXPECT_FALSE(label.SetFontSize(0));
    EXPECT_FALSE(label.SetFont(QStringLiteral("DejaVu Sans"), -10));
    EXPECT_EQ(label.FontFace(), QStringLiteral("DejaVu Serif"));
    EXPECT_DOUBLE_EQ(label.font().pointSizeF(), 9.0);
}

}  // namespace
}  // namespace komba
