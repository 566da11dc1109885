/*
 * Tests for CPictureCtrl, a child widget that shows a picture loaded from a buffer, a stream or a
 * file. The parent fills its background with kGround, and the control's own area is grabbed from
 * the parent. Any pixel the control leaves unpainted therefore shows kGround. The picture is
 * painted into PictureRect for the control's size. Each load first drops the previous picture, and
 * a failed or unreadable load leaves only the background.
 */
#include "app/skin/PictureCtrl.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QImage>
#include <QPainter>
#include <QTemporaryDir>
#include <QWidget>

namespace komba {
namespace {

// The parent's window colour, which shows wherever the control paints nothing.
const QColor kGround(0, 0, 255);
const QColor kLeft(200, 0, 0);
const QColor kRight(0, 200, 0);

// A picture of the large layout's size: red left half, green right half.
QByteArray LargePicturePng() {
    // A 1024x768 picture whose two colours meet at x = 512, so the seam shows where scaling puts
    // it.
    QImage img(1024, 768, QImage::Format_RGB32);
    QPainter p(&img);
    p.fillRect(0, 0, 512, 768, kLeft);
    p.fillRect(512, 0, 512, 768, kRight);
    p.end();
    QByteArray bytes;
    QBuffer buf(&bytes);
    buf.open(QIODevice::WriteOnly);
    img.save(&buf, "PNG");
    return bytes;
}

// The parent is 1100x800 and fills itself with kGround. ctrl_ is its Qt child, so the parent
// deletes it.
class PictureCtrlTest : public ::testing::Test {
protected:
    void SetUp() override {
        parent_.resize(1100, 800);
        QPalette pal = parent_.palette();
        pal.setColor(QPalette::Window, kGround);
        parent_.setPalette(pal);
        parent_.setAutoFillBackground(true);
        ctrl_ = new CPictureCtrl(&parent_);
    }

    // The parent is grabbed over the control's rectangle so its background shows through, with
    // coordinates relative to the control.
    QImage Shown() { return parent_.grab(ctrl_->geometry()).toImage(); }

    QWidget parent_;
    CPictureCtrl* ctrl_ = nullptr;
};

TEST_F(PictureCtrlTest, SmallLayoutSizeIsFilledExactly) {
    ctrl_->setGeometry(0, 0, 800, 600);
    const QByteArray png = LargePicturePng();
    ASSERT_TRUE(ctrl_->LoadFromBuffer(png.constData(), static_cast<std::size_t>(png.size())));
    EXPECT_TRUE(ctrl_->IsLoaded());
    // 800x600 has the picture's 4:3 shape (1024 x 0.78125 = 800, 768 x 0.78125 = 600), so the
    // picture fills the control with no margin.
    EXPECT_EQ(CPictureCtrl::PictureRect(QSize(800, 600), QSize(1024, 768)),
              QRectF(0, 0, 800, 600));
    const QImage shown = Shown();
    EXPECT_EQ(shown.pixelColor(0, 0), kLeft);
    EXPECT_EQ(shown.pixelColor(0, 599), kLeft);
    // The seam lands at 512 x 0.78125 = 400; probing two pixels to either side keeps clear of any
    // smoothing there.
    EXPECT_EQ(shown.pixelColor(398, 300), kLeft);
    EXPECT_EQ(shown.pixelColor(402, 300), kRight);
    EXPECT_EQ(shown.pixelColor(799, 599), kRight);
}

TEST_F(PictureCtrlTest, LargerControlCentresWithAMargin) {
    ctrl_->setGeometry(0, 0, 1000, 700);
    const QByteArray png = LargePicturePng();
    QBuffer stream;
    stream.setData(png);
    ASSERT_TRUE(stream.open(QIODevice::ReadOnly));
    ASSERT_TRUE(ctrl_->LoadFromStream(stream));
    // The picture keeps the 800x600 size and is centred: (1000 - 800) / 2 = 100 and (700 - 600) /
    // 2 = 50.
    EXPECT_EQ(CPictureCtrl::PictureRect(QSize(1000, 700), QSize(1024, 768)),
              QRectF(100, 50, 800, 600));
    const QImage shown = Shown();
    // 99 and 101 sit either side of the left edge at 100. y = 49 sits above the top edge at 50.
    // The seam sits at 100 + 400 = 500. 898,648 lies inside the bottom-right corner and 900,650
    // just past it.
    EXPECT_EQ(shown.pixelColor(99, 350), kGround);
    EXPECT_EQ(shown.pixelColor(101, 350), kLeft);
    EXPECT_EQ(shown.pixelColor(500, 49), kGround);
    EXPECT_EQ(shown.pixelColor(500 - 3, 51), kLeft);
    EXPECT_EQ(shown.pixelColor(500 + 3, 51), kRight);
    EXPECT_EQ(shown.pixelColor(898, 648), kRight);
    EXPECT_EQ(shown.pixelColor(900, 650), kGround);
}

TEST_F(PictureCtrlTest, FileLoadsAndFailuresLeaveItEmpty) {
    ctrl_->setGeometry(0, 0, 800, 600);
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("splash.png"));
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        const QByteArray png = LargePicturePng();
        ASSERT_GT(png.size(), 1024) << "the read loop must see several blocks";
        f.write(png);
    }
    ASSERT_TRUE(ctrl_->Load(path));
    // Data() holds the file's bytes exactly as they were read.
    EXPECT_EQ(ctrl_->Data(), LargePicturePng());
    EXPECT_EQ(Shown().pixelColor(10, 10), kLeft);

    // A second load releases the first picture, also when it fails.
    EXPECT_FALSE(ctrl_->Load(dir.filePath(QStringLiteral("missing.png"))));
    // The failed load dropped the first picture, so the control is empty and the background shows
    // again.
    EXPECT_FALSE(ctrl_->IsLoaded());
    EXPECT_TRUE(ctrl_->Data().isEmpty());
    EXPECT_EQ(Shown().pixelColor(10, 10), kGround);

    // A null pointer with a size and a pointer with zero size are both refused. A QBuffer that was
    // never opened is refused as a stream.
    EXPECT_FALSE(ctrl_->LoadFromBuffer(nullptr, 10));
    EXPECT_FALSE(ctrl_->LoadFromBuffer("x", 0));
    QBuffer closed;
    EXPECT_FALSE(ctrl_->LoadFromStream(closed));
    EXPECT_FALSE(ctrl_->IsLoaded());
}

TEST_F(PictureCtrlTest, BytesThatAreNoPictureDrawNothing) {
    ctrl_->setGeometry(0, 0, 800, 600);
    const char junk[] = "not a picture";
    // The 14 bytes, with the terminating NUL, are accepted as data even though they decode to no
    // picture, so nothing is painted.
    ASSERT_TRUE(ctrl_->LoadFromBuffer(junk, sizeof junk));
    EXPECT_EQ(Shown().pixelColor(400, 300), kGround);
    const QByteArray png = LargePicturePng();
    ASSERT_TRUE(ctrl_->LoadFromBuffer(png.constData(), static_cast<std::size_t>(png.size())));
    EXPECT_EQ(Shown().pixelColor(400 - 3, 300), kLeft);
    // FreeData drops a good picture and the background shows again.
    ctrl_->FreeData();
    EXPECT_EQ(Shown().pixelColor(400 - 3, 300), kGround);
}

}  // namespace
}  // namespace komba
