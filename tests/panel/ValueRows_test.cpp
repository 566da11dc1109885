/*
 * Tests WriteValueRows, which fills each row's caption and value from an EscSettings and a
 * software version string. It also tests ApplyAvailability, which hides the rows of items the ESC
 * offers no options for, and the pink colour that marks changed or unsaved values. FilledSettings
 * gives a fixed state that every test starts from and then varies.
 */
#include "app/panel/ValueRows.h"

#include "app/panel/Dlgscrollable.h"
#include "app/skin/ColorStatic.h"
#include "app/skin/PictureCtrl.h"
#include "settings/EscSettings.h"

#include "tests/panel/PanelTestHelpers.h"

#include <gtest/gtest.h>

namespace komba {
namespace {

// An ESC offering every item, all on a known option; brake strength on its
// custom option with 35 %.
EscSettings FilledSettings() {
    EscSettings s;
    // Both arrays are indexed by parameter number, with entry 0 unused. Counts give how many
    // options the ESC offers and options give the selected one. Parameter 5 sits on option 12,
    // which IsCustom accepts as its custom option.
    const int counts[kParameterCount + 1] = {0, 4, 6, 9, 9, 12, 10, 9, 6, 2, 7, 10, 9, 9, 9};
    const int options[kParameterCount + 1] = {0, 2, 3, 1, 4, 12, 3, 9, 6, 1, 7, 2, 8, 5, 1};
    for (int n = 1; n <= kParameterCount; ++n) {
        s.optionCount[n] = counts[n];
        s.current[n] = options[n];
        s.edited[n] = options[n];
    }
    // Together the two bytes make 0x0023, which is 35, shown as "Custom: 35%".
    s.custom[10] = 0x00;  // brake strength, high then low
    s.custom[11] = 0x23;
    s.versionText = "V1.2";
    // Rotation 1 is shown as CCW. A count of 3 keeps the rotation row visible, as the availability
    // test shows.
    s.rotation = 1;
    s.rotationOptionCount = 3;
    return s;
}

TEST(ValueRows, EveryRowShowsItsItemsText) {
    const EscSettings s = FilledSettings();
    ASSERT_TRUE(s.IsCustom(5));
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    // The version string given here becomes row 1's value.
    WriteValueRows(panel, s, QStringLiteral("2.0.1"));
    const struct {
        int row;
        const char* caption;
        const char* value;
    } cases[] = {
        {1, "SOFTWARE VERSION", "2.0.1"},
        {4, "FIRMWARE VERSION", "V1.2"},
        {5, "MODEL", "KOMBA-4"},
        {6, "MOTOR ROTATION", "CCW"},
        {7, "RUNNING MODE", "Forward / Reverse With Brake"},  // item 1
        {8, "VOLTAGE CUTOFF", "3.0V/Cell"},                   // item 2
        {9, "THROTTLE PUNCH", "Level 4"},                     // item 4
        {10, "BRAKE STRENGTH", "Custom: 35%"},                // item 5
        {11, "INITAL BRAKE", "= Drag Brake"},                 // item 14
        {12, "DRAG BRAKE", "20%"},                            // item 6
        {13, "OVERHEAT\nPROTECTION", "Enable '95 C Cut off'"},  // item 9
        {14, "NEUTRAL RANGE", "12%"},                         // item 8
        {15, "BOOST TIMING", "OFF"},                          // item 3
        {16, "TURBO TIMING", "115K"},                         // item 11
        {17, "TURBO SLOPE", "Instant"},                       // item 10
        {18, "BOOST START RPM", "10000 RPM"},                 // item 12
        {19, "TURBO DELAY", "0.4s"},                          // item 13
        {20, "THROTTLE PERCENT\nREVERSE", "100%"},            // item 7
    };
    for (const auto& c : cases) {
        EXPECT_EQ(panel.Caption(c.row)->text().toStdString(), c.caption) << c.row;
        EXPECT_EQ(panel.Value(c.row)->text().toStdString(), c.value) << c.row;
    }

    // Captions do not follow a layout change on their own, so the rows are written again. The
    // small layout then breaks some captions over two lines.
    panel.SetLayout(0);
    WriteValueRows(panel, s, QStringLiteral("2.0.1"));
    EXPECT_EQ(panel.Caption(7)->text(), QStringLiteral("RUNNING\nMODE"));
    EXPECT_EQ(panel.Caption(18)->text(), QStringLiteral("BOOST\nSTART RPM"));
}

// A code komba does not know is said to be one, never left blank as if the
// item were empty; an option the ESC offers but has no words for stays blank.
TEST(ValueRows, UnrecognisedOptionSaysSo) {
    EscSettings s = FilledSettings();
    // Option 0 of item 9 and rotation 4 are codes the panel has no text for, so both rows read
    // "Unrecognised".
    s.edited[9] = 0;
    s.rotation = 4;
    s.optionCount[4] = 11;
    // Option 10 lies within the 11 offered options but has no text, so its row is left blank, not
    // marked unrecognised.
    s.edited[4] = 10;  // throttle punch option 10: offered, without a text
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    WriteValueRows(panel, s, QString());
    EXPECT_EQ(panel.Value(13)->text(), QStringLiteral("Unrecognised"));
    EXPECT_EQ(panel.Value(6)->text(), QStringLiteral("Unrecognised"));
    EXPECT_EQ(panel.Value(RowOfItem(4))->text(), QString());
}

// An option count of 0 hides that item's row, and a rotation count of 2 hides row 6. Raising the
// counts brings the rows back, and separators stay visible throughout.
TEST(ValueRows, OptionCountsHideRowsButNotSeparators) {
    EscSettings s = FilledSettings();
    s.optionCount[14] = 0;  // initial brake, row 11
    s.optionCount[7] = 0;   // throttle percent reverse, row 20
    s.rotationOptionCount = 2;
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    // Shown so that isVisible reports what ApplyAvailability set.
    panel.show();
    ApplyAvailability(panel, s);
    for (int row = 1; row <= kPanelRows; ++row) {
        const bool hidden = row == 11 || row == 20 || row == 6;
        EXPECT_EQ(panel.Caption(row)->isVisible(), !hidden) << row;
        EXPECT_EQ(panel.Value(row)->isVisible(), !hidden) << row;
        EXPECT_TRUE(panel.Separator(row)->isVisible()) << row;
    }

    s.optionCount[14] = 1;
    s.rotationOptionCount = 3;
    ApplyAvailability(panel, s);
    EXPECT_TRUE(panel.Value(11)->isVisible());
    EXPECT_TRUE(panel.Value(6)->isVisible());
    EXPECT_FALSE(panel.Value(20)->isVisible());
}

TEST(ValueRows, ChangedValuesArePinkUntilCleared) {
    EscSettings s = FilledSettings();
    s.changed[5] = true;  // brake strength, row 10
    CDlgscrollable panel(nullptr, true, QStringLiteral("/nonexistent"));
    // Gives the values a real size so the grabs below contain drawn text.
    panel.setGeometry(0, 0, 228, 622);
    panel.show();
    WriteValueRows(panel, s, QString());

    EXPECT_EQ(panel.Value(10)->TextColor(), QColor(255, 85, 180));
    EXPECT_EQ(panel.Value(12)->TextColor(), QColor(Qt::white));
    EXPECT_EQ(panel.Value(6)->TextColor(), QColor(Qt::white));
    // Colour is checked on the drawn pixels as well as on the TextColor property.
    const QImage pink = panel.Value(10)->grab().toImage();
    const QImage white = panel.Value(12)->grab().toImage();
    EXPECT_GT(CountPinkish(pink), 0);
    EXPECT_EQ(CountPinkish(white), 0);
    EXPECT_GT(CountLight(white), 0);
    // Captions stay white whatever the value does.
    EXPECT_EQ(CountPinkish(panel.Caption(10)->grab().toImage()), 0);

    // With unsaved set, row 6 is drawn pink too, though its parameter is not marked changed.
    s.unsaved = true;
    WriteValueRows(panel, s, QString());
    EXPECT_EQ(panel.Value(6)->TextColor(), QColor(255, 85, 180));
    EXPECT_GT(CountPinkish(panel.Value(6)->grab().toImage()), 0);

    // After the marks are cleared and the rows rewritten, no value is drawn pink.
    s.ClearEditMarks();
    WriteValueRows(panel, s, QString());
    EXPECT_EQ(CountPinkish(panel.Value(10)->grab().toImage()), 0);
    EXPECT_EQ(CountPinkish(panel.Value(6)->grab().toImage()), 0);
}

}  // namespace
}  // namespace komba
