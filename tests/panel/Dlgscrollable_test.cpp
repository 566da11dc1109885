/*
 * Exercises CDlgscrollable, a panel of captioned value rows, each with a separator, that scrolls
 * vertically and has a large and a small layout. The third constructor argument is the folder its
 * res/ pictures are read from. A folder without pictures leaves the panel black, unmasked and
 * without loaded separators. Tests that depend on the visible height place the panel with
 * PlaceLarge or PlaceSmall, whose show() delivers the resize that sets the scroll range. The
 * scroll expectations are built from the LineStep and PageStep helpers rather than fixed numbers,
 * so they follow the content height.
 */
#include "app/panel/Dlgscrollable.h"

#include "app/skin/ColorStatic.h"
#include "app/skin/PictureCtrl.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QWheelEvent>

#include <cstring>
#include <string>
#include <vector>

#include "app/panel/PanelLayout.h"
#include "settings/ValueTexts.h"

namespace komba {
namespace {

// The main window's placements of the panel in each layout.
constexpr int kLargeHeight = 622;
constexpr int kSmallHeight = 484;

// Uses the same height as kLargeHeight, so the expected range can be written as
// PanelContentHeight(true) - kLargeHeight.
void PlaceLarge(CDlgscrollable& panel) {
    panel.setGeometry(796, 58, 228, kLargeHeight);
    panel.show();  // a hidden widget gets its resize when it is shown
}

void PlaceSmall(CDlgscrollable& panel) {
    panel.setGeometry(620, 46, 180, kSmallHeight);
    panel.show();
}

// A folder with the panel's pictures in it.
class PictureFolder {
public:
    // The panel's pictures live under res/, and saving an image does not create missing folders,
    // so the subfolder is made up front.
    PictureFolder() {
        QDir(dir_.path()).mkpath(QStringLiteral("res"));
    }
    QString Path() const { return dir_.path(); }
    // Writes a solid-colour picture. A failed save stops only this helper, because ASSERT returns
    // from the function it is in, not from the calling test.
    void Write(const QString& name, const QSize& size, const QColor& color) {
        QImage img(size, QImage::Format_RGB32);
        img.fill(color);
        ASSERT_TRUE(img.save(dir_.filePath(name)));
    }

private:
    // The temporary folder and its pictures are removed when the PictureFolder is destroyed, so it
    // must outlive any panel that still reads from it.
    QTemporaryDir dir_;
};

// Rows are numbered 1 to 20, and the item numbers noted beside some cases show that row order
// differs from item order.
TEST(Dlgscrollable, StartsWithDescriptiveCaptionsAndTheLegend) {
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    const struct {
        int row;
        const char* caption;
    } cases[] = {
        {1, "App Software Version"},
        {6, "Motor Rotation"},
        {7, "Running Mode"},
        {11, "Boost Timing Acceleration"},  // item 14
        {15, "Phase Advance Control - PAC 3.0"},  // item 3
        {20, "Throttle Percent Reverse"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panel.Caption(c.row)->text(), QString::fromLatin1(c.caption)) << c.row;
    }
    EXPECT_TRUE(panel.Legend()->text().startsWith(QStringLiteral("Pink color means")));
    // Rows outside 1 to 20 give nullptr rather than a widget.
    EXPECT_EQ(panel.Caption(0), nullptr);
    EXPECT_EQ(panel.Value(21), nullptr);
}

// The large layout uses 70 for captions and 80 for values. The small layout drops both by 10,
// while the legend stays at 70 in both.
TEST(Dlgscrollable, FontsAndGeometryFollowTheLayout) {
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    EXPECT_EQ(panel.Caption(7)->FontFace(), QStringLiteral("Arial"));
    EXPECT_EQ(panel.Caption(7)->FontSize(), 70);
    EXPECT_EQ(panel.Value(7)->FontSize(), 80);
    EXPECT_EQ(panel.Legend()->FontSize(), 70);
    EXPECT_EQ(panel.Caption(9)->geometry(), QRect(4, 204, 100, 38));
    EXPECT_EQ(panel.Separator(9)->geometry(), QRect(0, 216, 228, 34));
    EXPECT_EQ(panel.ContentHeight(), PanelContentHeight(true));

    // Switching to the small layout re-lays every row, so geometry and content height change along
    // with the fonts.
    panel.SetLayout(0);
    EXPECT_FALSE(panel.IsLarge());
    EXPECT_EQ(panel.Caption(7)->FontSize(), 60);
    EXPECT_EQ(panel.Value(7)->FontSize(), 70);
    EXPECT_EQ(panel.Legend()->FontSize(), 70);
    EXPECT_EQ(panel.Value(7)->geometry(), QRect(84, 208, 76, 38));
    EXPECT_EQ(panel.Legend()->geometry(), QRect(4, 760, 160, 232));
    EXPECT_EQ(panel.ContentHeight(), PanelContentHeight(false));
}

TEST(Dlgscrollable, ResizeSetsTheScrollBar) {
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    PlaceLarge(panel);
    EXPECT_EQ(panel.VisibleHeight(), kLargeHeight);
    // The range is the content height minus the visible height, and the bar's maximum follows it.
    EXPECT_EQ(panel.Range(), PanelContentHeight(true) - kLargeHeight);
    EXPECT_EQ(panel.ScrollBar()->maximum(), panel.Range());
    // One page on the bar equals the panel's visible height.
    EXPECT_EQ(panel.ScrollBar()->pageStep(), kLargeHeight);
    EXPECT_TRUE(panel.ScrollBar()->isEnabled());

    panel.OnVScroll(ScrollCode::PageDown);
    ASSERT_GT(panel.ScrollPos(), 0);
    // With the panel taller than its content, the range falls to 0 and the position is pulled back
    // to the top. The bar is disabled and a later LineDown moves nothing.
    panel.resize(228, 2000);  // taller than the content: nothing to scroll
    EXPECT_EQ(panel.ScrollPos(), 0);
    EXPECT_EQ(panel.Range(), 0);
    EXPECT_FALSE(panel.ScrollBar()->isEnabled());
    panel.OnVScroll(ScrollCode::LineDown);
    EXPECT_EQ(panel.ScrollPos(), 0);
    EXPECT_EQ(panel.ContentOffset(), 0);
}

TEST(Dlgscrollable, ScrollCommandsMoveTheContentAndTheBar) {
    CDlgscrollable panel(nullptr, false, QStringLiteral("/nonexistent"));
    PlaceSmall(panel);
    const int range = PanelContentHeight(false) - kSmallHeight;
    // Line and page steps depend on the range alone, so they are computed here the same way the
    // panel computes them.
    const int line = LineStep(range);
    const int page = PageStep(range);
    panel.OnVScroll(ScrollCode::LineDown);
    EXPECT_EQ(panel.ScrollPos(), line);
    // The content moves opposite to the scroll position: scrolling down by one line lifts it by
    // one line.
    EXPECT_EQ(panel.ContentOffset(), -line);
    EXPECT_EQ(panel.ScrollBar()->value(), line);
    // Parks the position 10 short of the end. That is less than a line step, so the LineDown below
    // lands exactly on the range.
    panel.OnVScroll(ScrollCode::ThumbTrack, range - 10);
    panel.OnVScroll(ScrollCode::LineDown);
    EXPECT_EQ(panel.ScrollPos(), range);
    EXPECT_EQ(panel.ContentOffset(), -range);

    // The bar's own buttons go through the same rule.
    panel.ScrollBar()->triggerAction(QAbstractSlider::SliderPageStepSub);
    EXPECT_EQ(panel.ScrollPos(), range - page);
    EXPECT_EQ(panel.ContentOffset(), -(range - page));

    // A layout change resets the position, the bar and the content offset to the top.
    panel.SetLayout(0);
    EXPECT_EQ(panel.ScrollPos(), 0);
    EXPECT_EQ(panel.ScrollBar()->value(), 0);
    EXPECT_EQ(panel.ContentOffset(), 0);
}

TEST(Dlgscrollable, WheelStepsOneLinePerMessage) {
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    PlaceLarge(panel);
    const int line = LineStep(PanelContentHeight(true) - kLargeHeight);
    // The delta is passed as the angle delta. A positive value scrolls up and a negative value
    // scrolls down.
    auto wheel = [&panel](int delta) {
        QWheelEvent event(QPointF(50, 50), QPointF(50, 50), QPoint(), QPoint(0, delta),
                          Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(&panel, &event);
    };
    // Scrolling up at the top leaves the position at 0.
    wheel(120);
    EXPECT_EQ(panel.ScrollPos(), 0);
    wheel(-120);
    wheel(-240);  // one step per message, whatever the delta
    EXPECT_EQ(panel.ScrollPos(), 2 * line);
    wheel(120);
    EXPECT_EQ(panel.ScrollPos(), line);
}

// A drag moves the content with the pointer: lifting the pointer by 100 scrolls down by 100. The
// position is held within 0 to Range.
TEST(Dlgscrollable, DragScrollsWithinLimitsUntilRelease) {
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    PlaceLarge(panel);
    auto mouse = [&panel](QEvent::Type type, int y, Qt::MouseButton button) {
        const Qt::MouseButtons held =
            type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(type, QPointF(10, y), QPointF(10, y), button, held, Qt::NoModifier);
        QApplication::sendEvent(&panel, &event);
    };
    mouse(QEvent::MouseButtonPress, 300, Qt::LeftButton);
    EXPECT_TRUE(panel.IsDragging());
    // Going from y 300 to 200 moves the pointer up 100, so the position grows by 100.
    mouse(QEvent::MouseMove, 200, Qt::NoButton);
    EXPECT_EQ(panel.ScrollPos(), 100);
    EXPECT_EQ(panel.ContentOffset(), -100);
    mouse(QEvent::MouseMove, -5000, Qt::NoButton);  // far above the panel
    EXPECT_EQ(panel.ScrollPos(), panel.Range());
    mouse(QEvent::MouseMove, 5000, Qt::NoButton);  // far below it
    EXPECT_EQ(panel.ScrollPos(), 0);
    // The step is measured from the last pointer position even after a clamp. Going from 5000 to
    // 4900 gives 100 from the clamped 0, not from where the drag began.
    mouse(QEvent::MouseMove, 4900, Qt::NoButton);
    EXPECT_EQ(panel.ScrollPos(), 100);
    mouse(QEvent::MouseButtonRelease, 4900, Qt::LeftButton);
    EXPECT_FALSE(panel.IsDragging());
    // After release, moves no longer scroll.
    mouse(QEvent::MouseMove, 4000, Qt::NoButton);
    EXPECT_EQ(panel.ScrollPos(), 100);

    // Losing focus in the middle of a drag ends it, as a release would.
    panel.BeginDrag(50);
    QFocusEvent lost(QEvent::FocusOut);
    QApplication::sendEvent(&panel, &lost);
    EXPECT_FALSE(panel.IsDragging());
}

// The large layout reads res/scroll_bg.bmp and the small layout reads res/scroll_bg800.bmp. Each
// picture is filled with its own colour so the check shows which file was painted. Without a
// picture the panel paints black.
TEST(Dlgscrollable, BackgroundPictureByLayoutOrPlainBlack) {
    PictureFolder folder;
    folder.Write(QStringLiteral("res/scroll_bg.bmp"), QSize(228, 622), QColor(0, 0, 200));
    folder.Write(QStringLiteral("res/scroll_bg800.bmp"), QSize(180, 484), QColor(0, 200, 0));

    CDlgscrollable large(nullptr, true, folder.Path());
    PlaceLarge(large);
    ASSERT_TRUE(large.HasBackground());
    // Row 12 leaves a gap at the right edge, left of the scroll bar.
    EXPECT_EQ(large.grab().toImage().pixelColor(210, 320), QColor(0, 0, 200));

    CDlgscrollable small(nullptr, false, folder.Path());
    PlaceSmall(small);
    ASSERT_TRUE(small.HasBackground());
    EXPECT_EQ(small.grab().toImage().pixelColor(162, 400), QColor(0, 200, 0));

    CDlgscrollable bare(nullptr, true, QStringLiteral("/nonexistent"));
    PlaceLarge(bare);
    EXPECT_FALSE(bare.HasBackground());
    EXPECT_EQ(bare.grab().toImage().pixelColor(210, 320), QColor(Qt::black));
    // The main window's placement stands.
    EXPECT_EQ(bare.geometry(), QRect(796, 58, 228, kLargeHeight));
    // Loading a background does not change the placement the main window gave the panel.
    EXPECT_EQ(large.geometry(), QRect(796, 58, 228, kLargeHeight));
}

// Black pixels in the background picture are cut out of the panel's shape through its mask. Here
// only the picture's top row is black.
TEST(Dlgscrollable, BlackInThePictureIsCutOutOfThePanel) {
    PictureFolder folder;
    QImage picture(228, 622, QImage::Format_RGB32);
    picture.fill(QColor(0, 0, 200));
    for (int x = 0; x < 228; ++x) {
        picture.setPixelColor(x, 0, Qt::black);
    }
    ASSERT_TRUE(picture.save(QDir(folder.Path()).filePath(QStringLiteral("res/scroll_bg.bmp"))));
    CDlgscrollable panel(nullptr, true, folder.Path());
    PlaceLarge(panel);
    // The black top row is outside the mask, and the blue row below it is inside.
    EXPECT_FALSE(panel.mask().contains(QPoint(10, 0)));
    EXPECT_TRUE(panel.mask().contains(QPoint(10, 1)));

    CDlgscrollable bare(nullptr, true, QStringLiteral("/nonexistent"));
    PlaceLarge(bare);
    EXPECT_TRUE(bare.mask().isEmpty());  // keeps its rectangular shape
}

// Every row's separator is loaded from res/status_bar.png when that file exists, and none is
// loaded without it.
TEST(Dlgscrollable, SeparatorsComeFromTheStatusBarPicture) {
    PictureFolder folder;
    folder.Write(QStringLiteral("res/status_bar.png"), QSize(228, 34), QColor(90, 90, 90));
    CDlgscrollable panel(nullptr, true, folder.Path());
    CDlgscrollable bare(nullptr, true, QStringLiteral("/nonexistent"));
    for (int row = 1; row <= kPanelRows; ++row) {
        EXPECT_TRUE(panel.Separator(row)->IsLoaded()) << row;
        EXPECT_FALSE(bare.Separator(row)->IsLoaded()) << row;
    }
}

TEST(Dlgscrollable, RowAccess) {
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    // The panel is shown so isVisible reflects ShowRow. A widget whose parent is hidden never
    // reports itself visible.
    panel.show();
    panel.SetTemperature(QStringLiteral("31.0 C / 88 F"));
    panel.SetVoltage(QStringLiteral("7.4"));
    // SetTemperature writes row 2 and SetVoltage writes row 3.
    EXPECT_EQ(panel.Value(2)->text(), QStringLiteral("31.0 C / 88 F"));
    EXPECT_EQ(panel.Value(3)->text(), QStringLiteral("7.4"));

    // Hiding a row hides its caption and value but keeps its separator, so the frame stays
    // continuous.
    panel.ShowRow(12, false);
    EXPECT_FALSE(panel.Caption(12)->isVisible());
    EXPECT_FALSE(panel.Value(12)->isVisible());
    EXPECT_TRUE(panel.Separator(12)->isVisible());
    panel.ShowRow(12, true);
    EXPECT_TRUE(panel.Value(12)->isVisible());

    // Out-of-range rows are ignored rather than touching memory they do not own.
    panel.SetValue(0, QStringLiteral("x"));
    panel.SetCaption(21, QStringLiteral("x"));
    panel.ShowRow(-1, false);
    panel.SetValueColor(99, kChangedValueColor);
}

// Every value the panel shows stands whole in its row at a readable size, in both
// layouts: all option texts, long custom values and the live temperature in both its
// forms.
TEST(Dlgscrollable, ValuesFitTheirRowsReadably) {
    struct Text {
        int row;
        std::string text;
    };
    // Extra texts are tried in addition to the option texts, including the temperature with a line
    // break and long custom values.
    std::vector<Text> texts = {
        {kTemperatureRow, "25.0 C / 77 F"},
        {kTemperatureRow, "25.0C /\n 77F"},  // as read back after a firmware download
        {kTemperatureRow, "-12.5C /\n 10F"},
        {kVoltageRow, "16.8"},
        {RowOfItem(12), "Custom 15000RPM"},
        {RowOfItem(5), "Custom: 100%"},
        {RowOfItem(11), "Custom 40"},
    };
    // Adds every text option 1 to 12 of each item row. Options with no text are skipped.
    for (int row = kFirstItemRow; row <= kPanelRows; ++row) {
        for (int option = 1; option <= 12; ++option) {
            const std::string text = OptionText(ItemOfRow(row), option);
            if (!text.empty()) texts.push_back({row, text});
        }
    }
    for (bool large : {true, false}) {
        CDlgscrollable panel(nullptr, large, QStringLiteral("/nonexistent"));
        if (large) {
            PlaceLarge(panel);
        } else {
            PlaceSmall(panel);
        }
        for (const Text& t : texts) {
            const QString text = QString::fromStdString(t.text);
            SCOPED_TRACE((large ? "large: " : "small: ") + t.text);
            // SetValue may shrink the font or wrap the text to make it fit, so the checks below
            // read the label after the call.
            panel.SetValue(t.row, text);
            const CColorStatic& value = *panel.Value(t.row);
            // Measures the space the label's current font needs to draw its text word-wrapped
            // inside the label's own rectangle.
            const QRect need = value.fontMetrics().boundingRect(
                QRect(0, 0, value.width(), value.height()), Qt::TextWordWrap, value.text());
            // The row's frame line runs along the value's right edge: text stays clear.
            EXPECT_LE(need.width(), value.width() - 2);
            EXPECT_LE(need.height(), value.height());
            EXPECT_GE(value.FontSize(), 60);
            // Nothing of the text is lost; at most its line break gives way to a space.
            EXPECT_EQ(value.text().simplified(), QString(text).replace('\n', ' ').simplified());
        }
    }
}

}  // namespace
}  // namespace komba
