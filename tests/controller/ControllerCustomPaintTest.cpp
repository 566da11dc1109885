// The custom value button and list, and what a paint draws.
#include <gtest/gtest.h>

#include "firmware/flows/FirmwareContext.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"
#include "tests/controller/ControllerFixture.h"

namespace komba::test {
namespace {

TEST(Custom, TakesTheCustomEntryWhereTheCountOffersIt) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    EscSettings& s = t.link.settings;
    s.optionCount[5] = 12;
    s.customDefault[8] = 0;
    s.customDefault[9] = 40;  // brake strength pair
    // An ESC without custom values of its own: the default pair is all there is.
    s.custom.fill(0);
    s.heldCustom.fill(0);
    s.heldCustomReported = false;
    s.edited[5] = 3;
    s.dialPosition[5] = 2;
    s.changed[5] = false;
    t.Select(5);
    t.controller.OnButton(kCustomButton);
    EXPECT_EQ(s.edited[5], 12);
    EXPECT_TRUE(s.changed[5]);
    EXPECT_EQ(s.CustomValue(5), 40);
    EXPECT_EQ(s.dialPosition[5], 0);  // or the next paint would turn it back
    EXPECT_EQ(t.surface.Count("click"), 0);
    EXPECT_EQ(t.surface.pictureOf.at(kDialPicture), 871);
    EXPECT_EQ(t.surface.editorEntries, CustomEditorEntries(5));
    EXPECT_EQ(t.surface.editorSelected, CustomEditorPreselection(5, 40));
    const PaintPlan plan = t.controller.BuildPaintPlan();
    EXPECT_EQ(plan.dialPosition, -1);
    EXPECT_EQ(plan.knobPicture, 871);
    EXPECT_EQ(s.edited[5], 12);
    EXPECT_TRUE(plan.customEditorShown);
}

TEST(Custom, LeavesItemsWithoutACustomOptionAlone) {
    struct Case {
        int item;
        int count;
    };
    // Brake strength with 11 values has no option 12; running mode has no custom value.
    for (const Case c : {Case{5, 11}, Case{1, 10}, Case{3, 8}}) {
        ControllerFixture t;
        t.Connect();
        t.Counts(c.count);
        t.link.settings.edited[static_cast<size_t>(c.item)] = 2;
        t.link.settings.changed[static_cast<size_t>(c.item)] = false;
        t.Select(c.item);
        t.controller.OnButton(kCustomButton);
        EXPECT_EQ(t.link.settings.edited[static_cast<size_t>(c.item)], 2) << c.item;
        EXPECT_FALSE(t.link.settings.changed[static_cast<size_t>(c.item)]) << c.item;
        EXPECT_EQ(t.surface.Count("editor"), 0) << c.item;
    }
}

TEST(Custom, NeutralRangeTakesItsCustomOptionToo) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.link.settings.optionCount[8] = 7;
    t.Select(8);
    t.controller.OnButton(kCustomButton);
    EXPECT_EQ(t.link.settings.edited[8], 7);
    EXPECT_TRUE(t.link.settings.IsCustom(8));
    EXPECT_EQ(t.surface.Count("editor"), 1);
}

TEST(CustomList, StoresTheChosenValue) {
    struct Case {
        int item;
        int count;
        std::string text;
        int value;
    };
    const Case cases[] = {
        {5, 12, "55%", 55},
        {5, 12, " 7%", 7},
        {12, 9, "7000RPM", 7000},
        {11, 10, "20Deg", 20},
        {14, 9, "30%", 30},
    };
    for (const Case& c : cases) {
        ControllerFixture t;
        t.Connect();
        t.link.settings.optionCount[static_cast<size_t>(c.item)] = c.count;
        t.Select(c.item);
        t.controller.OnButton(kCustomButton);
        t.link.settings.changed[static_cast<size_t>(c.item)] = false;
        t.controller.OnCustomListChoice(c.text);
        EXPECT_EQ(t.link.settings.CustomValue(c.item), c.value) << c.text;
        EXPECT_TRUE(t.link.settings.changed[static_cast<size_t>(c.item)]) << c.text;
    }
}

TEST(CustomList, TextThatIsNotAnEntryChangesNothing) {
    ControllerFixture t;
    t.Connect();
    t.link.settings.optionCount[5] = 12;
    t.Select(5);
    t.controller.OnButton(kCustomButton);
    const EscSettings before = t.link.settings;
    t.link.settings.changed[5] = false;
    for (const char* text : {"abc%", "", "%", "12x%", "999%", "-5%"}) {
        t.controller.OnCustomListChoice(text);
        EXPECT_EQ(t.link.settings.custom, before.custom) << text;
        EXPECT_FALSE(t.link.settings.changed[5]) << text;
    }
}

TEST(CustomList, AnItemWithoutAnEditorGetsTheCustomButtonBack) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(1);
    const EscSettings before = t.link.settings;
    t.controller.OnCustomListChoice("20%");
    EXPECT_TRUE(t.surface.ControlShown(kCustomButton));
    EXPECT_EQ(t.surface.pictures.at(kCustomButton), std::make_pair(566, 566));
    EXPECT_EQ(t.link.settings.custom, before.custom);
    // Nothing selected: nothing to change.
    t.controller.OnButton(kHomeButton);
    t.controller.OnCustomListChoice("20%");
    EXPECT_EQ(t.link.settings.custom, before.custom);
}

// CUSTOM stands for items whose custom option it can set, and the list belongs to
// the selected item while its value is the custom one.
TEST(Custom, ButtonAndListFollowTheSelectedItem) {
    struct Case {
        int item;
        int count;
        bool custom;  // the value is the custom option
        bool button;
        bool list;
    };
    const Case cases[] = {
        {5, 12, false, true, false},   // brake strength: the dial stops at option 11
        {5, 12, true, true, true},
        {5, 11, false, false, false},  // no twelfth option
        {14, 9, true, true, true},
        {6, 10, false, true, false},
        {1, 4, false, false, false},   // running mode has no custom value
        {13, 9, false, false, false},  // nor has turbo delay
    };
    for (const Case& c : cases) {
        ControllerFixture t;
        t.Connect();
        t.Counts(10);
        EscSettings& s = t.link.settings;
        const size_t at = static_cast<size_t>(c.item);
        s.optionCount[at] = c.count;
        s.edited[at] = c.custom ? c.count : 1;
        s.dialPosition[at] = 0;
        t.Select(c.item);
        EXPECT_EQ(t.surface.ControlShown(kCustomButton), c.button) << c.item << " " << c.count;
        EXPECT_EQ(t.surface.ControlShown(kCustomList), c.list) << c.item << " " << c.count;
        EXPECT_EQ(t.controller.BuildPaintPlan().customEditorShown, c.list) << c.item;
        if (c.list) {
            EXPECT_EQ(t.surface.editorEntries, CustomEditorEntries(c.item));
        }
        t.controller.OnButton(kHomeButton);
        EXPECT_FALSE(t.surface.ControlShown(kCustomButton)) << c.item;
        EXPECT_FALSE(t.surface.ControlShown(kCustomList)) << c.item;
    }
}

// A choice left over from another item's list never writes into the item now
// selected.
TEST(CustomList, ALeftOverChoiceIsNotTheSelectedItemsToTake) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    EscSettings& s = t.link.settings;
    s.optionCount[14] = 9;
    s.edited[6] = 1;
    t.Select(14);
    t.controller.OnButton(kCustomButton);
    ASSERT_EQ(t.surface.editorEntries, CustomEditorEntries(14));
    t.Select(6);
    EXPECT_FALSE(t.surface.ControlShown(kCustomList));
    s.changed[6] = false;
    const auto bytes = s.CustomBytes(6);
    t.controller.OnCustomListChoice("24%");
    EXPECT_EQ(s.CustomBytes(6), bytes);
    EXPECT_FALSE(s.changed[6]);
    EXPECT_FALSE(t.surface.ControlShown(kCustomList));
}

TEST(Paint, ProgressBarOnlyInItsModes) {
    ControllerFixture t(true);
    EXPECT_FALSE(t.controller.BuildPaintPlan().progressShown);
    t.controller.SetProgress(ProgressMode::Shown, 50);
    PaintPlan plan = t.controller.BuildPaintPlan();
    EXPECT_TRUE(plan.progressShown);
    EXPECT_EQ(plan.progressFill, 111);
    EXPECT_EQ(plan.progressText, "50%");
    EXPECT_EQ(plan.progressRect, (Rect{4, 420, 222, 40}));
    EXPECT_EQ(plan.splashPicture, 1107);
    t.controller.SetProgress(ProgressMode::NotShown, 100);
    EXPECT_FALSE(t.controller.BuildPaintPlan().progressShown);
}

TEST(Paint, ConnectedWindowWithAnItem) {
    ControllerFixture t;
    t.Connect();
    t.Counts(3);
    EscSettings& s = t.link.settings;
    s.rotation = 1;
    s.rotationText = "";
    s.edited[2] = 2;
    s.dialPosition[2] = 0;
    t.Select(2);
    PaintPlan plan = t.controller.BuildPaintPlan();
    EXPECT_TRUE(plan.connected);
    EXPECT_EQ(plan.splashPicture, 0);
    EXPECT_EQ(plan.settingsFrameRect, (Rect{610, 32, 190, 530}));
    EXPECT_EQ(s.rotationText, "CCW");
    EXPECT_TRUE(plan.panelRows);
    EXPECT_EQ(plan.item, 2);
    EXPECT_EQ(s.dialPosition[2], OptionToDial(2, 3));  // from the value
    EXPECT_EQ(plan.dialPosition, 7);
    EXPECT_EQ(plan.knobPicture, 427);
    EXPECT_EQ(plan.itemBackground, 418);
    EXPECT_EQ(plan.captionPicture, 1125);
    EXPECT_EQ(plan.stylePicture, 420);
    EXPECT_EQ(plan.valueText, ValueText(2, 2, s));
    // A dial position wins over the value.
    s.dialPosition[2] = 10;
    t.link.settings.profile = 6;
    t.controller.OnButton(kDisplayStyleButton);
    plan = t.controller.BuildPaintPlan();
    EXPECT_EQ(s.edited[2], 3);
    EXPECT_EQ(plan.itemBackground, 568);
    EXPECT_EQ(plan.stylePicture, 744);
    EXPECT_EQ(plan.knobPicture, 0);
    EXPECT_EQ(plan.chevrons[9].picture, 434);
    EXPECT_EQ(plan.chevrons[0].picture, 433);
}

TEST(Paint, ConnectionPictureFollowsTheMonitorsFlag) {
    ControllerFixture t;
    t.Connect();
    t.link.monitorState().escPresent = true;
    EXPECT_EQ(t.controller.BuildPaintPlan().connectionPicture, 387);
    EXPECT_EQ(t.controller.BuildPaintPlan().connectionRect, (Rect{0, 482, 182, 106}));
    t.link.monitorState().escPresent = false;
    EXPECT_EQ(t.controller.BuildPaintPlan().connectionPicture, 0);
}

TEST(Paint, NotConnectedClearsPageAndSelection) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(3);
    t.link.monitorState().viewState = ViewState::Hidden;
    t.controller.OnConnectionChanged();  // what the monitor does when the ESC goes
    const PaintPlan plan = t.controller.BuildPaintPlan();
    EXPECT_EQ(plan.splashPicture, 1106);
    EXPECT_EQ(t.controller.selectedItem(), 0);
    EXPECT_EQ(t.controller.page(), Page::None);
}

// The parts of the state a plan reads.
struct Snapshot {
    Page page;
    int item;
    std::array<int, kParameterCount + 1> edited;
    std::array<int, kParameterCount + 1> dial;
    std::string rotationText;
};

Snapshot Take(const ControllerFixture& t) {
    const EscSettings& s = t.link.settings;
    Snapshot shot{t.controller.page(), t.controller.selectedItem(), {}, {}, s.rotationText};
    for (size_t i = 0; i < shot.edited.size(); ++i) {
        shot.edited[i] = s.edited[i];
        shot.dial[i] = s.dialPosition[i];
    }
    return shot;
}

void ExpectSame(const Snapshot& a, const Snapshot& b, const char* what) {
    EXPECT_EQ(a.page, b.page) << what;
    EXPECT_EQ(a.item, b.item) << what;
    EXPECT_EQ(a.edited, b.edited) << what;
    EXPECT_EQ(a.dial, b.dial) << what;
    EXPECT_EQ(a.rotationText, b.rotationText) << what;
}

void ExpectSamePlan(const PaintPlan& a, const PaintPlan& b, const char* what) {
    EXPECT_EQ(a.splashPicture, b.splashPicture) << what;
    EXPECT_EQ(a.connected, b.connected) << what;
    EXPECT_EQ(a.item, b.item) << what;
    EXPECT_EQ(a.dialPosition, b.dialPosition) << what;
    EXPECT_EQ(a.knobPicture, b.knobPicture) << what;
    EXPECT_EQ(a.valueText, b.valueText) << what;
    EXPECT_EQ(a.customEditorShown, b.customEditorShown) << what;
}

// A plan only reads: building it again gives the same plan, and the record, the
// page and the selection stay as they were, whatever state the window is in.
TEST(Paint, APlanChangesNothing) {
    const struct {
        const char* what;
        int dial;  // written straight into the selected item's record
        bool hidden;
    } cases[] = {
        {"dial taken from the value", 0, false},
        {"dial set apart from the value", 9, false},
        {"ESC gone without being told", 0, true},
    };
    for (const auto& c : cases) {
        ControllerFixture t;
        t.Connect();
        t.Counts(10);
        t.Select(4);
        EscSettings& s = t.link.settings;
        s.edited[4] = 2;
        s.dialPosition[4] = c.dial;
        s.rotation = 1;
        s.rotationText = "CW";
        if (c.hidden) t.link.monitorState().viewState = ViewState::Hidden;
        const Snapshot before = Take(t);
        const PaintPlan first = t.controller.BuildPaintPlan();
        const PaintPlan second = t.controller.BuildPaintPlan();
        ExpectSame(before, Take(t), c.what);
        ExpectSamePlan(first, second, c.what);
        EXPECT_TRUE(t.surface.calls.empty()) << c.what;
        if (c.hidden) {
            // Nothing of the selection is painted without an ESC.
            EXPECT_EQ(first.splashPicture, 1106) << c.what;
            EXPECT_EQ(first.item, 0) << c.what;
        } else {
            // What is painted is the value and dial that belong together.
            const int dial = c.dial != 0 ? c.dial : OptionToDial(2, 10);
            const int value = c.dial != 0 ? DialToOption(c.dial, 10) : 2;
            EXPECT_EQ(first.dialPosition, dial) << c.what;
            EXPECT_EQ(first.valueText, ValueText(4, value, s)) << c.what;
        }
    }
}

// Default clears every dial position: the selected item shows the default's dial
// from the first plan on, without a plan having to store it.
TEST(Paint, DefaultsShowTheirDialAtOnce) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(4);
    EscSettings& s = t.link.settings;
    s.defaults[4] = 8;
    t.controller.OnButton(kDefaultButton);
    EXPECT_EQ(s.dialPosition[4], 0);
    const PaintPlan plan = t.controller.BuildPaintPlan();
    EXPECT_EQ(plan.dialPosition, OptionToDial(8, 10));
    EXPECT_EQ(plan.valueText, ValueText(4, 8, s));
}

// New option counts while an item with a set dial position is selected: its value
// follows the dial under the new count before anything is painted or sent.
TEST(Paint, NewOptionCountsMoveTheSelectedValueUnderItsDial) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(4);
    t.controller.OnPress(800 / 2 - 100, 282);  // dial position 3
    t.controller.OnRelease();
    EscSettings& s = t.link.settings;
    ASSERT_EQ(s.dialPosition[4], 3);
    ASSERT_EQ(s.edited[4], DialToOption(3, 10));
    t.Counts(3);
    t.controller.ApplyAvailability();
    EXPECT_EQ(s.dialPosition[4], 3);
    EXPECT_EQ(s.edited[4], DialToOption(3, 3));
    EXPECT_NE(DialToOption(3, 3), DialToOption(3, 10));  // the case means something
    EXPECT_EQ(t.controller.BuildPaintPlan().valueText, ValueText(4, DialToOption(3, 3), s));
}

TEST(Keys, GoToTheFirmwareCommands) {
    ControllerFixture t;
    t.Connect();
    EXPECT_FALSE(t.controller.OnKey('F'));  // no firmware context yet
    EXPECT_TRUE(t.surface.boxes.empty());
    FirmwareChooser chooser;
    EscTypeChooser escType;
    FirmwareContext context(t.link, chooser, escType, "/nonexistent/");
    t.controller.SetFirmwareContext(&context);
    t.controller.OnKey('f');
    ASSERT_EQ(t.surface.boxes.size(), 1u);
    EXPECT_EQ(t.surface.boxes[0].text.rfind("check sum ", 0), 0u);
    EXPECT_FALSE(t.controller.OnKey('K'));  // internal mode only
}

}  // namespace
}  // namespace komba::test
