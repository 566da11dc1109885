/*
 * Tests CGdipButton, a button drawn from loaded pictures over a ground taken from its parent or
 * from SetBackground. A fixture places a 20x10 button at (5,5) inside a 40x30 parent filled with
 * kGround, and offers helpers that grab one pixel and send mouse moves, presses and leave events
 * straight to the button. The tests follow which look is shown as hover, press, toggle mode,
 * button type and opacity change: idle shows the normal picture brightened, hover the alternate
 * brightened, type 2 the normal picture in grey, and the pressed surfaces are shifted by one
 * pixel.
 */
#include "app/skin/GdipButton.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

namespace komba {
namespace {

// Pictures 101 (100,150,210) and 102 (200,60,40) are opaque; 103 is transparent
// on its left half and (20,200,20) on its right half.
const QColor kGround(10, 20, 30);
// Brightened values follow c * 1.05 + 12.75, rounded: 150 gives 170.25, so 170; 210 gives 233.25,
// so 233.
const QColor kNormalHot(118, 170, 233);   // 101 brightened
const QColor kNormalPlain(100, 150, 210);
const QColor kAltHot(223, 76, 55);        // 102 brightened
const QColor kAltPlain(200, 60, 40);
// 0.3 * 100 + 0.59 * 150 + 0.11 * 210 = 141.6, rounded to 142.
const QColor kNormalGrey(142, 142, 142);  // 101 through the grey weights
const QColor kHalfHot(34, 223, 34);       // 103's right half brightened

class GdipButtonTest : public ::testing::Test {
protected:
    // With autoFillBackground the parent paints kGround, which is the ground seen through
    // transparent parts of the button; the button is a Qt child of parent_, so parent_ deletes it.
    void SetUp() override {
        parent_.resize(40, 30);
        QPalette pal = parent_.palette();
        pal.setColor(QPalette::Window, kGround);
        parent_.setPalette(pal);
        parent_.setAutoFillBackground(true);
        button_ = new CGdipButton(&parent_);
        button_->setGeometry(5, 5, 20, 10);
    }

    // grab renders the button alone, so coordinates are button-local, from (0,0) to (19,9).
    QColor Shown(int x, int y) { return button_->grab().toImage().pixelColor(x, y); }

    void Mouse(QEvent::Type type, Qt::MouseButton button = Qt::NoButton) {
        // Each event lands at the button's centre (10,5); a release carries no held buttons, while
        // the other types hold the button that caused them, as real mouse events do.
        const QPointF at(10, 5);
        QMouseEvent ev(type, at, button_->mapToGlobal(at), button,
                       type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(button),
                       Qt::NoModifier);
        QApplication::sendEvent(button_, &ev);
    }

    void Leave() {
        QEvent ev(QEvent::Leave);
        QApplication::sendEvent(button_, &ev);
    }

    QWidget parent_;
    CGdipButton* button_ = nullptr;
};

// Before any pointer event the idle look is the brightened normal picture; hover brings in the
// brightened alternate across the whole face, and a leave event restores the idle look.
TEST_F(GdipButtonTest, IdleShowsNormalBrightenedAndHoverTheAlternate) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    ASSERT_TRUE(button_->LoadAlternatePicture(102));
    EXPECT_EQ(Shown(10, 5), kNormalHot);

    Mouse(QEvent::MouseMove);
    EXPECT_TRUE(button_->IsHovering());
    EXPECT_EQ(Shown(10, 5), kAltHot);
    EXPECT_EQ(Shown(0, 0), kAltHot);
    EXPECT_EQ(Shown(19, 9), kAltHot);

    Leave();
    EXPECT_FALSE(button_->IsHovering());
    EXPECT_EQ(Shown(10, 5), kNormalHot);
}

TEST_F(GdipButtonTest, HoverWithoutAlternateKeepsTheNormalPicture) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    // With no alternate loaded, hover keeps showing the brightened normal picture.
    Mouse(QEvent::MouseMove);
    EXPECT_EQ(Shown(10, 5), kNormalHot);
}

TEST_F(GdipButtonTest, EveryLookIsDrawnOnceOnTheGround) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    ASSERT_TRUE(button_->LoadAlternatePicture(102));
    // The grab comes first so that the surfaces read below have been drawn.
    button_->grab();
    using S = CGdipButton::Surface;
    struct Case {
        S surface;
        QColor corner;  // (0, 0)
        QColor inside;  // (10, 5)
    };
    // The pressed looks sit one pixel right and down, over the ground.
    const Case cases[] = {
        {S::Normal, kNormalPlain, kNormalPlain},   {S::Pressed, kGround, kNormalPlain},
        {S::Hot, kNormalHot, kNormalHot},          {S::Disabled, kNormalGrey, kNormalGrey},
        {S::AltNormal, kAltPlain, kAltPlain},      {S::AltPressed, kGround, kAltPlain},
        {S::AltHot, kAltHot, kAltHot},             {S::Background, kGround, kGround},
    };
    // Every surface is full size. The pressed ones show the ground in row 0 and column 0 and the
    // picture from (1,1) on, clipped at (19,9); Background holds only the ground.
    for (const Case& c : cases) {
        const QImage& img = button_->SurfaceImage(c.surface);
        ASSERT_EQ(img.size(), QSize(20, 10)) << static_cast<int>(c.surface);
        EXPECT_EQ(img.pixelColor(0, 0), c.corner) << static_cast<int>(c.surface);
        EXPECT_EQ(img.pixelColor(10, 5), c.inside) << static_cast<int>(c.surface);
    }
    const QImage& pressed = button_->SurfaceImage(S::Pressed);
    EXPECT_EQ(pressed.pixelColor(10, 0), kGround);
    EXPECT_EQ(pressed.pixelColor(0, 5), kGround);
    EXPECT_EQ(pressed.pixelColor(2, 2), kNormalPlain);
    EXPECT_EQ(pressed.pixelColor(19, 9), kNormalPlain);
}

TEST_F(GdipButtonTest, TransparentPartsShowTheGround) {
    ASSERT_TRUE(button_->LoadNormalPicture(103));
    // The left half of 103 is transparent, so x = 2 shows the parent's ground and x = 17 the
    // brightened right half.
    EXPECT_EQ(Shown(2, 5), kGround);
    EXPECT_EQ(Shown(17, 5), kHalfHot);

    // A ground handed over by the window wins over the parent's own colour.
    QImage window(40, 30, QImage::Format_RGB32);
    window.fill(QColor(90, 0, 90));
    button_->SetBackground(window);
    EXPECT_EQ(Shown(2, 5), QColor(90, 0, 90));
    EXPECT_EQ(Shown(17, 5), kHalfHot);
    // A new picture keeps that ground.
    ASSERT_TRUE(button_->LoadNormalPicture(103));
    EXPECT_EQ(Shown(2, 5), QColor(90, 0, 90));
}

// In the shown parent, button pixels sit at parent coordinates offset by (5,5); (30,5) lies beyond
// the button and shows the parent's own fill.
TEST_F(GdipButtonTest, PaintsInsideAShownWindow) {
    ASSERT_TRUE(button_->LoadNormalPicture(103));
    parent_.show();
    QApplication::processEvents();
    const QImage window = parent_.grab().toImage();
    EXPECT_EQ(window.pixelColor(5 + 2, 5 + 5), kGround);
    EXPECT_EQ(window.pixelColor(5 + 17, 5 + 5), kHalfHot);
    EXPECT_EQ(window.pixelColor(30, 5), kGround);
}

TEST_F(GdipButtonTest, TypeTwoIsGreyWhateverThePointerDoes) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    ASSERT_TRUE(button_->LoadAlternatePicture(102));
    button_->SetButtonType(2);
    EXPECT_EQ(Shown(10, 5), kNormalGrey);
    Mouse(QEvent::MouseMove);
    EXPECT_EQ(Shown(10, 5), kNormalGrey);
    button_->setDown(true);
    EXPECT_EQ(Shown(10, 5), kNormalGrey);
    button_->setDown(false);
    // Back at type 0 the pointer still counts as inside from the earlier move, so the hovered
    // alternate shows.
    button_->SetButtonType(0);
    EXPECT_EQ(Shown(10, 5), kAltHot);
}

TEST_F(GdipButtonTest, AFadedButtonShowsTheGroundThroughItsLook) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    button_->SetButtonType(2);
    button_->SetOpacity(0.35);
    // At opacity 0.35 the look is mixed 35 to 65 with the ground; for red, 0.35 * 142 + 0.65 * 10
    // = 56.2, and the shown value must be within 2 of it.
    auto mix = [](int look, int ground) { return 0.35 * look + 0.65 * ground; };
    const QColor faded = Shown(10, 5);
    EXPECT_NEAR(faded.red(), mix(kNormalGrey.red(), kGround.red()), 2);
    EXPECT_NEAR(faded.green(), mix(kNormalGrey.green(), kGround.green()), 2);
    EXPECT_NEAR(faded.blue(), mix(kNormalGrey.blue(), kGround.blue()), 2);
    button_->SetOpacity(1.0);
    EXPECT_EQ(Shown(10, 5), kNormalGrey);
}

TEST_F(GdipButtonTest, APressKeepsTheLookItHad) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    ASSERT_TRUE(button_->LoadAlternatePicture(102));
    Mouse(QEvent::MouseMove);
    EXPECT_EQ(Shown(10, 5), kAltHot);
    // A press while hovering keeps the hot alternate rather than switching to a pressed surface;
    // the release clears the down state.
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    ASSERT_TRUE(button_->isDown());
    EXPECT_EQ(Shown(10, 5), kAltHot);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(button_->isDown());
}

TEST_F(GdipButtonTest, TogglePressesFlipTheFlag) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    ASSERT_TRUE(button_->LoadAlternatePicture(102));
    // Three clicks are expected: the press before toggle mode, which leaves the flag off, then two
    // in toggle mode, where the first flips it on and the double click with its release flips it
    // back.
    int clicks = 0;
    QObject::connect(button_, &QAbstractButton::clicked, [&clicks] { ++clicks; });

    Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(button_->IsToggled()) << "no toggle mode yet";

    button_->EnableToggle(true);
    EXPECT_TRUE(button_->IsToggleMode());
    Mouse(QEvent::MouseButtonPress, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_TRUE(button_->IsToggled());
    // A double click counts as one more press.
    Mouse(QEvent::MouseButtonDblClick, Qt::LeftButton);
    Mouse(QEvent::MouseButtonRelease, Qt::LeftButton);
    EXPECT_FALSE(button_->IsToggled());
    EXPECT_EQ(clicks, 3);

    // SetButtonType(1) sets the toggled flag and type 0 clears it.
    button_->SetButtonType(1);
    EXPECT_TRUE(button_->IsToggled());
    button_->SetButtonType(0);
    EXPECT_FALSE(button_->IsToggled());
}

TEST_F(GdipButtonTest, EnableToggleShowsThePlainPictureUntilTheNextRelease) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    ASSERT_TRUE(button_->LoadAlternatePicture(102));
    button_->grab();
    // In toggle mode a held-down button shows the alternate picture plain, not brightened;
    // releasing brings back the brightened normal. With toggle mode off, down shows the plain
    // normal picture.
    button_->EnableToggle(true);
    button_->setDown(true);
    EXPECT_EQ(Shown(10, 5), kAltPlain);
    button_->setDown(false);
    EXPECT_EQ(Shown(10, 5), kNormalHot);

    button_->EnableToggle(false);
    EXPECT_FALSE(button_->IsToggleMode());
    button_->setDown(true);
    EXPECT_EQ(Shown(10, 5), kNormalPlain);
}

TEST_F(GdipButtonTest, MissingPictureLeavesTheGround) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    EXPECT_EQ(Shown(10, 5), kNormalHot);
    // A failed load drops the picture held before, so only the ground is left; with neither
    // picture loaded, hover also shows just the ground.
    EXPECT_FALSE(button_->LoadNormalPicture(999));
    EXPECT_FALSE(button_->HasNormalPicture());
    EXPECT_EQ(Shown(10, 5), kGround);
    EXPECT_FALSE(button_->LoadAlternatePicture(104));
    EXPECT_FALSE(button_->HasAlternatePicture());
    Mouse(QEvent::MouseMove);
    EXPECT_EQ(Shown(10, 5), kGround);
}

TEST_F(GdipButtonTest, NewPictureIsDrawnAgain) {
    ASSERT_TRUE(button_->LoadNormalPicture(101));
    EXPECT_EQ(Shown(10, 5), kNormalHot);
    // Loading 102 over 101 redraws at once; after a resize to 30x12 the normal surface is rebuilt
    // at the new size and the far corner still shows the picture.
    ASSERT_TRUE(button_->LoadNormalPicture(102));
    EXPECT_EQ(Shown(10, 5), kAltHot);
    button_->resize(30, 12);
    const QImage shown = button_->grab().toImage();
    EXPECT_EQ(shown.size(), QSize(30, 12));
    EXPECT_EQ(shown.pixelColor(29, 11), kAltHot);
    EXPECT_EQ(button_->SurfaceImage(CGdipButton::Surface::Normal).size(), QSize(30, 12));
}

}  // namespace
}  // namespace komba
