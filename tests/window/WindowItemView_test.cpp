// The selected item's view end to end against escsim, by pointer and keys only: the
// CUSTOM button and the custom value list, the marks a change leaves, the firmware keys
// while the list has the focus, the arrows' click and the panel's missing picture.
#include "tests/window/SimWindow.h"

#include "app/controller/MainWindowController.h"
#include "app/controller/WindowLayout.h"
#include "app/itemoverlay.h"
#include "settings/ParameterCatalogue.h"

#include <QComboBox>
#include <QFontMetrics>
#include <QKeyEvent>

namespace komba {
namespace {

using test::SimWindow;
using test::SimWindowOptions;

constexpr int kRunningMode = 1;
constexpr int kBrakeStrength = 5;
constexpr int kDragBrake = 6;
constexpr int kThrottleReverse = 7;
constexpr int kInitialBrake = 14;
const QColor kPink(255, 85, 180);

// Small layout, 800 by 600.
constexpr int kW = 800;
constexpr int kH = 600;
const QPoint kUpArrow(kW / 2, kH / 2 - 226);
const QPoint kDownArrow(kW / 2, kH / 2 + 218);
// Left of the dial's press centre: a low value on every item.
const QPoint kDialLeft(kW / 2 - 100, kH * 282 / 600);

// A press and release in the middle of a shown control, as a user clicks it.
void ClickOn(SimWindow& s, int id) {
    ASSERT_TRUE(s.Shown(id)) << id;
    QWidget* control = s.dlg->Button(id);
    if (control == nullptr) control = s.dlg->CustomList();
    const QPoint at = control->geometry().center();
    s.Click(at.x(), at.y());
}

void Open(SimWindow& s, int item) {
    ClickOn(s, kSetupButton);
    ClickOn(s, ItemButtonId(item));
    ASSERT_EQ(s.dlg->Controller().selectedItem(), item);
}

void SendKey(QWidget& to, Qt::Key key, const QString& text = QString()) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier, text);
    QCoreApplication::sendEvent(&to, &press);
}

QColor RotationColour(SimWindow& s) {
    return s.dlg->Panel()->Value(kMotorRotationRow)->TextColor();
}

QStringList Entries(const QComboBox& list) {
    QStringList out;
    for (int i = 0; i < list.count(); ++i) out << list.itemText(i);
    return out;
}

QStringList EditorEntries(int item) {
    QStringList out;
    for (const std::string& e : CustomEditorEntries(item)) out << QString::fromStdString(e);
    return out;
}

TEST(WindowItemView, CustomIsOfferedAndTheListFollowsTheSelectedItem) {
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    EscSettings& settings = s.dlg->Link().settings;
    QComboBox& list = *s.dlg->CustomList();
    ASSERT_EQ(settings.optionCount[kBrakeStrength], 12);
    ASSERT_TRUE(settings.IsCustom(kBrakeStrength)) << "the simulator holds Custom: 75%";

    // Opened with a custom value, the item shows its list on that value.
    Open(s, kBrakeStrength);
    ASSERT_TRUE(s.Shown(kCustomList));
    EXPECT_EQ(Entries(list), EditorEntries(kBrakeStrength));
    EXPECT_EQ(list.currentText().trimmed(), QStringLiteral("75%"));
    EXPECT_TRUE(s.Shown(kCustomButton));

    // The dial takes the value off the custom option: the list goes, CUSTOM stays as
    // the only way back to the twelfth option.
    s.Click(kDialLeft.x(), kDialLeft.y());
    EXPECT_FALSE(settings.IsCustom(kBrakeStrength));
    EXPECT_FALSE(s.Shown(kCustomList));
    EXPECT_TRUE(s.Shown(kCustomButton));

    ClickOn(s, kCustomButton);
    EXPECT_TRUE(settings.IsCustom(kBrakeStrength));
    EXPECT_EQ(s.dlg->LastPaint().dialPosition, -1);
    ASSERT_TRUE(s.Shown(kCustomList));
    EXPECT_EQ(list.currentText().trimmed(),
              QStringLiteral("%1%").arg(settings.CustomValue(kBrakeStrength)));

    // An entry chosen with the keys is the brake strength's custom value.
    SendKey(list, Qt::Key_Up);
    const int chosen = std::stoi(list.currentText().toStdString());
    EXPECT_EQ(settings.CustomValue(kBrakeStrength), chosen);

    // An arrow step to an item that is not custom takes the list away; CUSTOM stays
    // where the new item has a custom option (initial brake, nine values).
    const auto dragBytes = settings.CustomBytes(kDragBrake);
    const auto initialBytes = settings.CustomBytes(kInitialBrake);
    s.Click(kDownArrow.x(), kDownArrow.y());
    ASSERT_EQ(s.dlg->Controller().selectedItem(), kInitialBrake);
    EXPECT_FALSE(s.Shown(kCustomList));
    EXPECT_TRUE(s.Shown(kCustomButton));
    s.Click(kDownArrow.x(), kDownArrow.y());
    ASSERT_EQ(s.dlg->Controller().selectedItem(), kDragBrake);
    EXPECT_FALSE(s.Shown(kCustomList));
    EXPECT_EQ(settings.CustomBytes(kDragBrake), dragBytes);
    EXPECT_EQ(settings.CustomBytes(kInitialBrake), initialBytes);
    EXPECT_FALSE(settings.changed[kDragBrake]);

    // Back on brake strength the list is there again, on the value chosen before.
    s.Click(kUpArrow.x(), kUpArrow.y());
    s.Click(kUpArrow.x(), kUpArrow.y());
    ASSERT_EQ(s.dlg->Controller().selectedItem(), kBrakeStrength);
    ASSERT_TRUE(s.Shown(kCustomList));
    EXPECT_EQ(Entries(list), EditorEntries(kBrakeStrength));
    EXPECT_EQ(std::stoi(list.currentText().toStdString()), chosen);

    // An item without a custom option has neither.
    Open(s, kRunningMode);
    EXPECT_FALSE(s.Shown(kCustomButton));
    EXPECT_FALSE(s.Shown(kCustomList));
    ClickOn(s, kHomeButton);
    EXPECT_FALSE(s.Shown(kCustomButton));
    EXPECT_FALSE(s.Shown(kCustomList));
}

// A change on the dial, by CUSTOM or from the list marks the item; the motor
// rotation's row keeps its colour until the rotation itself changes.
TEST(WindowItemView, ChangesMarkTheItemNotTheRotation) {
    struct Step {
        const char* name;
        int item;
        std::function<void(SimWindow&)> act;
    };
    const Step steps[] = {
        {"dial press", kDragBrake, [](SimWindow& s) { s.Click(kDialLeft.x(), kDialLeft.y()); }},
        {"CUSTOM", kInitialBrake, [](SimWindow& s) { ClickOn(s, kCustomButton); }},
        {"list choice", kBrakeStrength,
         [](SimWindow& s) { SendKey(*s.dlg->CustomList(), Qt::Key_Down); }},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        SimWindow s;
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        ASSERT_EQ(RotationColour(s), kPlainValueColor);
        Open(s, step.item);
        ASSERT_NE(s.ColourOf(step.item), kPink);
        step.act(s);
        EXPECT_EQ(s.ColourOf(step.item), kPink);
        EXPECT_EQ(RotationColour(s), kPlainValueColor);
        EXPECT_FALSE(s.dlg->Link().settings.unsaved);
    }
    // The rotation button still turns its row pink.
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    ClickOn(s, kRotationButton);
    EXPECT_EQ(RotationColour(s), kPink);
}

// With the custom list holding the focus, the firmware keys still reach the window.
TEST(WindowItemView, FirmwareKeysReachTheWindowFromTheCustomList) {
    struct Case {
        Qt::Key key;
        const char* text;
        bool internal;
        const char* said;  // the start of the message the key brings
    };
    const Case cases[] = {
        {Qt::Key_F, "f", false, "check sum"},
        {Qt::Key_P, "p", true, "PID:"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        SimWindowOptions o;
        o.internalMode = c.internal;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_EQ(s.dlg->InternalMode(), c.internal);
        ASSERT_TRUE(s.Connect());
        Open(s, kBrakeStrength);
        QComboBox& list = *s.dlg->CustomList();
        ASSERT_TRUE(s.Shown(kCustomList));
        const int index = list.currentIndex();
        s.messages.clear();
        SendKey(list, c.key, QString::fromLatin1(c.text));
        ASSERT_EQ(s.messages.size(), 1u);
        EXPECT_EQ(s.messages[0].text.rfind(c.said, 0), 0u) << s.messages[0].text;
        EXPECT_EQ(list.currentIndex(), index);
        EXPECT_EQ(s.dlg->Link().settings.CustomValue(kBrakeStrength), 75);
    }
}

// Every arrow press clicks, also where the step ends on the same item.
TEST(WindowItemView, EveryArrowPressClicks) {
    struct Case {
        const char* name;
        int item;
        QPoint arrow;
        int after;
    };
    const Case cases[] = {
        {"outside the cycle, down", kThrottleReverse, kDownArrow, kThrottleReverse},
        {"outside the cycle, up", kThrottleReverse, kUpArrow, kThrottleReverse},
        {"a step forward", kRunningMode, kDownArrow, 2},
    };
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Open(s, c.item);
        for (int press = 0; press < 2; ++press) {
            if (press == 1 && c.after != c.item) break;
            const int before = s.SoundWrites();
            s.Click(c.arrow.x(), c.arrow.y());
            EXPECT_GT(s.SoundWrites(), before) << press;
            EXPECT_EQ(s.dlg->Controller().selectedItem(), c.after);
        }
    }
}

// The dial's numbers are drawn for the item shown, and a press on a number gives the
// option it names: Level 9 on throttle punch's "9", "Forward with reverse" on running
// mode's "3".
TEST(WindowItemView, DialNumbersSayWhatTheySelect) {
    struct Case {
        int item;
        int marks;
    };
    const Case cases[] = {{4, 9}, {kRunningMode, 4}, {kBrakeStrength, 11}, {kDragBrake, 10}};
    SimWindow s;
    ASSERT_TRUE(s.ok());
    ASSERT_TRUE(s.Connect());
    EscSettings& settings = s.dlg->Link().settings;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item);
        Open(s, c.item);
        const std::vector<DialMark> marks = s.dlg->LastPaint().dialMarks;
        ASSERT_EQ(static_cast<int>(marks.size()), c.marks);
        for (const DialMark& m : marks) {
            s.Click(m.at.x, m.at.y);
            EXPECT_EQ(settings.edited[static_cast<size_t>(c.item)], m.option) << m.option;
            const auto& drawn = s.dlg->findChild<ItemOverlay*>()->Marks();
            ASSERT_EQ(drawn.size(), marks.size());
        }
    }
    // The bar has no numbers.
    ClickOn(s, kDisplayStyleButton);
    EXPECT_TRUE(s.dlg->LastPaint().dialMarks.empty());
    EXPECT_TRUE(s.dlg->findChild<ItemOverlay*>()->Marks().empty());
}

// A long custom value is written inside the dial's numbers and above the custom list.
TEST(WindowItemView, CustomValueTextKeepsClearOfTheNumbersAndTheList) {
    for (int screenHeight : {700, 900}) {
        SCOPED_TRACE(screenHeight);
        SimWindowOptions o;
        o.screenHeight = screenHeight;
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        Open(s, kBrakeStrength);
        ASSERT_TRUE(s.Shown(kCustomList));
        ASSERT_EQ(s.dlg->LastPaint().valueText, "Custom: 75%");
        const ItemOverlay& overlay = *s.dlg->findChild<ItemOverlay*>();
        const QRect room = overlay.TextRoom();
        ASSERT_FALSE(room.isEmpty());
        EXPECT_LT(room.bottom(), s.dlg->CustomList()->geometry().top());
        for (const DialMark& m : overlay.Marks()) {
            const QPoint at = QPoint(m.at.x, m.at.y) + overlay.pos();
            EXPECT_FALSE(room.intersects(QRect(at.x() - 10, at.y() - 8, 20, 16))) << m.option;
        }
        // The text itself fits its room at a readable size.
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setBold(true);
        font.setPixelSize(12);
        const QRect need = QFontMetrics(font).boundingRect(room, Qt::TextWordWrap,
                                                           QStringLiteral("Custom: 75%"));
        EXPECT_LE(need.width(), room.width());
        EXPECT_LE(need.height(), room.height());
    }
}

// The settings panel says so when its background picture is missing.
TEST(WindowItemView, MissingPanelBackgroundIsReported) {
    struct Case {
        const char* name;
        bool pictures;
        bool said;
    };
    for (const Case& c : {Case{"pictures present", true, false}, Case{"no pictures", false, true}}) {
        SCOPED_TRACE(c.name);
        test::TempDir empty;
        SimWindowOptions o;
        if (!c.pictures) o.panelFolder = empty.path();
        SimWindow s(o);
        ASSERT_TRUE(s.ok());
        ASSERT_TRUE(s.Connect());
        QCoreApplication::processEvents();
        EXPECT_EQ(s.dlg->Panel()->HasBackground(), c.pictures);
        EXPECT_EQ(s.Said("Error loading bitmap"), c.said);
    }
}

}  // namespace
}  // namespace komba
