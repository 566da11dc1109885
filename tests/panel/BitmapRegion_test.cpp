/*
 * Checks that RegionFromImage keeps every pixel that is not exactly black, even one unit of red or
 * blue, and drops the pure-black ones. It also checks that a null image gives an empty region.
 */
#include "app/panel/BitmapRegion.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

namespace komba {
namespace {

TEST(BitmapRegion, CutsOutOnlyPureBlack) {
    QImage img(6, 3, QImage::Format_RGB32);
    img.fill(Qt::black);
    img.setPixelColor(1, 0, QColor(1, 0, 0));  // nearly black still counts
    img.setPixelColor(2, 0, QColor(0, 0, 1));
    img.setPixelColor(5, 0, Qt::white);
    for (int x = 0; x < 6; ++x) {
        img.setPixelColor(x, 2, QColor(40, 40, 40));
    }
    const QRegion region = RegionFromImage(img);
    EXPECT_FALSE(region.contains(QPoint(0, 0)));
    EXPECT_TRUE(region.contains(QPoint(1, 0)));
    EXPECT_TRUE(region.contains(QPoint(2, 0)));
    EXPECT_FALSE(region.contains(QPoint(3, 0)));
    EXPECT_TRUE(region.contains(QPoint(5, 0)));
    for (int x = 0; x < 6; ++x) {
        EXPECT_FALSE(region.contains(QPoint(x, 1))) << x;
        EXPECT_TRUE(region.contains(QPoint(x, 2))) << x;
    }
    // Row 2 and column 5 reach the image's edges, so the region spans the full 6 by 3 image.
    EXPECT_EQ(region.boundingRect(), QRect(0, 0, 6, 3));
}

TEST(BitmapRegion, NullImageGivesNoRegion) {
    EXPECT_TRUE(RegionFromImage(QImage()).isEmpty());
}

}  // namespace
}  // namespace komba
