/*
 * Tests for CMemoryDC, an off-screen surface that stands in for a QPainter's target while drawing.
 * Drawing goes to the surface in the target's own coordinates and is clipped to the chosen
 * rectangle. It reaches the target only when the CMemoryDC is destroyed. The surface starts either
 * as a copy of the target or as transparent pixels. An empty rectangle takes the painter's clip
 * rectangle, or the whole target when no clip is set. An inactive or null painter is handed back
 * as it is, with no surface.
 */
#include "app/skin/memorydc.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>
#include <QPainter>

namespace komba {
namespace {

// A 20x10 target small enough that every pixel just inside and just outside the rectangle can be
// probed.
QImage Filled(const QColor& c) {
    QImage img(20, 10, QImage::Format_ARGB32_Premultiplied);
    img.fill(c);
    return img;
}

TEST(MemoryDC, CopiesToTheTargetOnlyWhenItEnds) {
    QImage target = Filled(Qt::white);
    QPainter p(&target);
    {
        // The rectangle covers x 5 to 14 and y 2 to 7.
        CMemoryDC dc(&p, QRect(5, 2, 10, 6));
        ASSERT_TRUE(dc.IsOffScreen());
        // Target coordinates: the surface is moved to the rectangle's corner.
        dc->fillRect(QRect(5, 2, 10, 6), Qt::blue);
        // Only the 10x6 rectangle keeps this fill, so red covers all of the blue.
        dc->fillRect(QRect(0, 0, 20, 10), Qt::red);  // clipped to the surface
        // The painter is ended so the image can be read while dc is still alive; white here shows
        // nothing has been copied yet. It begins again before the scope ends, so dc ends with its
        // painter active, as it started.
        p.end();
        EXPECT_EQ(target.pixelColor(7, 4), QColor(Qt::white));
        p.begin(&target);
    }
    p.end();
    EXPECT_EQ(target.pixelColor(5, 2), QColor(Qt::red));
    EXPECT_EQ(target.pixelColor(14, 7), QColor(Qt::red));
    // (4,2) and (15,7) lie one pixel left and right of the rectangle; (5,8) lies one row below its
    // bottom, 2 + 6 = 8.
    EXPECT_EQ(target.pixelColor(4, 2), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(15, 7), QColor(Qt::white));
    EXPECT_EQ(target.pixelColor(5, 8), QColor(Qt::white));
}

TEST(MemoryDC, StartsFromTheTargetWhenAsked) {
    for (const bool copy : {true, false}) {
        QImage target = Filled(Qt::green);
        {
            QPainter p(&target);
            CMemoryDC dc(&p, QRect(0, 0, 10, 10), copy);
            dc->fillRect(QRect(0, 0, 5, 10), Qt::blue);
        }
        EXPECT_EQ(target.pixelColor(2, 5), QColor(Qt::blue)) << copy;
        // The untouched half is a plain copy of the surface: the target's own
        // content, or nothing at all.
        EXPECT_EQ(target.pixelColor(7, 5), copy ? QColor(Qt::green) : QColor(0, 0, 0, 0))
            << copy;
        // x = 12 lies outside the 10-pixel-wide rectangle, so the target keeps its green there
        // either way.
        EXPECT_EQ(target.pixelColor(12, 5), QColor(Qt::green)) << copy;
    }
}

TEST(MemoryDC, EmptyRectTakesTheClipBoxOrTheWholeTarget) {
    QImage target = Filled(Qt::white);
    QPainter p(&target);
    {
        // No clip is set yet, so the empty rectangle becomes the full 20x10 target.
        CMemoryDC whole(&p, QRect(), true);
        EXPECT_EQ(whole.Rect(), QRect(0, 0, 20, 10));
    }
    p.setClipRect(QRect(3, 1, 4, 5));
    {
        CMemoryDC clipped(&p);
        EXPECT_EQ(clipped.Rect(), QRect(3, 1, 4, 5));
        // Only the clip rectangle, x 3 to 6 and y 1 to 5, is copied back, so (7,1) just to its
        // right stays white.
        clipped->fillRect(QRect(0, 0, 20, 10), Qt::black);
    }
    p.end();
    EXPECT_EQ(target.pixelColor(3, 1), QColor(Qt::black));
    EXPECT_EQ(target.pixelColor(7, 1), QColor(Qt::white));
}

TEST(MemoryDC, InactiveTargetIsNeverDrawnOffScreen) {
    // A painter with no device is inactive, so dc draws straight through it.
    QPainter idle;
    CMemoryDC dc(&idle);
    EXPECT_EQ(dc.Painter(), &idle);
    EXPECT_FALSE(dc.IsOffScreen());
    CMemoryDC none(nullptr);
    EXPECT_EQ(none.Painter(), nullptr);
}

}  // namespace
}  // namespace komba
