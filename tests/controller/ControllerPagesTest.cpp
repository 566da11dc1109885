// Pages, groups, the menu commands and availability of the main window.
#include <gtest/gtest.h>

#include <cstddef>

#include "tests/controller/ControllerFixture.h"

namespace komba::test {
namespace {

using Shown = std::vector<int>;

// Uses EXPECT rather than ASSERT, so every id in the list is checked even after one fails, and
// each failure message names the control id.
void ExpectHidden(const RecordingSurface& s, const Shown& ids) {
    for (int id : ids) EXPECT_FALSE(s.ControlShown(id)) << id;
}

// The fixture passes true to Initialise, so these are the large layout's placements; the settings
// panel rect matches the one LayoutSwitchKeepsTheState expects after switching to 1024x768.
TEST(Controller, InitialisePlacesEveryControlAndLoadsPictures) {
    ControllerFixture t(true);
    EXPECT_EQ(t.surface.placed.at(1012), (Rect{242, 38, 266, 84}));
    EXPECT_EQ(t.surface.placed.at(kSettingsPanelId), (Rect{796, 58, 228, 622}));
    EXPECT_EQ(t.surface.placed.at(kTeamPanelId), (Rect{520, 40, 248, 654}));  // on 1054
    EXPECT_FALSE(t.surface.ControlShown(kSettingsPanelId));
    EXPECT_EQ(t.surface.pictures.at(1001), std::make_pair(567, 567));
    EXPECT_EQ(t.surface.pictures.at(1016), std::make_pair(1113, 1114));
    EXPECT_EQ(t.surface.pictures.at(1003), std::make_pair(271, 272));
    EXPECT_EQ(t.controller.displayStyle(), DisplayStyle::Dial);
    EXPECT_EQ(t.controller.driftSoundState(), DriftSoundState::Off);
    EXPECT_EQ(t.controller.progressMode(), ProgressMode::Hidden);
}

// Counts(10) offers every item, so Select(5) really selects an item before Home is pressed; Select
// clears the recorded calls, so the first call checked below comes from the Home press.
TEST(Controller, HomeClearsTheSelectionAndHidesTheCentre) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(5);
    EXPECT_TRUE(t.controller.OnButton(kHomeButton));
    EXPECT_EQ(t.controller.page(), Page::Home);
    EXPECT_EQ(t.controller.selectedItem(), 0);
    EXPECT_EQ(t.surface.calls.front(), "click");
    EXPECT_EQ(t.surface.calls.back(), "redraw");
    ExpectHidden(t.surface, {1024, 1025, 1042, 1011, 1037, 1038, 1039, 1040, 1041, 1012, 1058,
                             1104, 1090, 1036, kTeamPanelId, 1022, 1028});
    // Connected: the left menu stays.
    const bool menuHidden = t.surface.shown.count(kHomeButton) && !t.surface.shown.at(kHomeButton);
    EXPECT_FALSE(menuHidden);
}

// Covers both paths of the setup button: with nothing selected it recaptures once, and with an
// item selected it records no recapture but still clears the selection.
TEST(Controller, SetupShowsTheOfferedItemButtons) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    // Set after Counts(10), so item 7 is the only item with no values, and the loop below expects
    // only its button to stay hidden.
    t.link.settings.optionCount[7] = 0;
    t.link.settings.profile = 6;
    t.controller.OnButton(kSetupButton);
    EXPECT_EQ(t.controller.page(), Page::Setup);
    EXPECT_EQ(t.surface.Count("recapture"), 1);
    for (int item = 1; item <= 14; ++item) {
        EXPECT_EQ(t.surface.ControlShown(ItemButtonId(item)), item != 7) << item;
    }
    ExpectHidden(t.surface, {1011, 1104, 1090, 1037, 1038, 1039, 1040, 1041, 1042, 1023});
    // The first picture stays 271 and only the second changes with profile 6, compared with the
    // 271/272 pair recorded at initialisation.
    EXPECT_EQ(t.surface.pictures.at(1003), std::make_pair(271, 573));  // profile 6 alternate
    // With an item selected the buttons keep their backgrounds.
    t.Select(3);
    t.controller.OnButton(kSetupButton);
    EXPECT_EQ(t.surface.Count("recapture"), 0);
    EXPECT_EQ(t.controller.selectedItem(), 0);
}

// Pressing the button 1057 is expected to select item 13 and leave no page active; the item's own
// button is then hidden.
TEST(Controller, ItemButtonSelectsAndShowsTheItemView) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.controller.OnButton(kSetupButton);
    t.surface.calls.clear();
    EXPECT_TRUE(t.controller.OnButton(1057));
    EXPECT_EQ(t.controller.selectedItem(), 13);
    EXPECT_EQ(t.controller.page(), Page::None);
    EXPECT_EQ(t.surface.calls.front(), "click");
    for (int id : {1037, 1038, 1039, 1040, 1041, 1011}) EXPECT_TRUE(t.surface.ControlShown(id));
    ExpectHidden(t.surface, {1012, 1057, 1104, 1090});
    // Both ids return false, meaning the controller did not handle them; the selection stays on
    // item 13.
    EXPECT_FALSE(t.controller.OnButton(1059));
    EXPECT_FALSE(t.controller.OnButton(1024));
    EXPECT_EQ(t.controller.selectedItem(), 13);
}

// Item 5 gets 12 values here, one more than the others, so the custom button has a list to open.
TEST(Controller, DisplayStyleSwitchesAndMovesTheItemPictures) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.link.settings.optionCount[5] = 12;
    t.Select(5);
    t.controller.OnButton(kCustomButton);  // brake strength's custom value: its list is up
    ASSERT_TRUE(t.surface.ControlShown(kCustomList));
    // Clearing here drops the custom button's calls, so the click count of 2 checked at the end
    // comes only from the two style presses.
    t.surface.calls.clear();
    t.controller.OnButton(kDisplayStyleButton);
    EXPECT_EQ(t.controller.displayStyle(), DisplayStyle::Bar);
    EXPECT_FALSE(t.surface.ControlShown(kDialPicture));
    EXPECT_TRUE(t.surface.ControlShown(kCustomList));  // hidden during the change only
    // In bar style the control 1041 sits at y 158; switching back to the dial puts it at y 244
    // with the same x and size.
    EXPECT_EQ(t.surface.placed.at(1041), (Rect{290, 158, 216, 78}));
    EXPECT_EQ(t.surface.placed.at(1039), (Rect{174, 392, 448, 60}));
    t.controller.OnButton(kDisplayStyleButton);
    EXPECT_EQ(t.controller.displayStyle(), DisplayStyle::Dial);
    EXPECT_TRUE(t.surface.ControlShown(kDialPicture));
    EXPECT_EQ(t.surface.placed.at(1041), (Rect{290, 244, 216, 78}));
    EXPECT_EQ(t.surface.Count("click"), 2);
}

// Starts from a known state (0, "CW", saved) so that one press can be seen to flip both the number
// and its text and to mark the record unsaved; a second press restores "CW".
TEST(Controller, RotationFlipsAndMarksTheSettingsChanged) {
    ControllerFixture t;
    t.Connect();
    t.link.settings.rotation = 0;
    t.link.settings.rotationText = "CW";
    t.link.settings.unsaved = false;
    t.controller.OnButton(kRotationButton);
    EXPECT_EQ(t.link.settings.rotation, 1);
    EXPECT_EQ(t.link.settings.rotationText, "CCW");
    EXPECT_TRUE(t.link.settings.unsaved);
    t.controller.OnButton(kRotationButton);
    EXPECT_EQ(t.link.settings.rotationText, "CW");
    EXPECT_EQ(t.surface.Count("click"), 2);
}

// A dial position and an edited value are set by hand, so the checks show Default overwrites both:
// edited equals defaults and every dial position is zero.
TEST(Controller, DefaultLoadsTheEscDefaults) {
    ControllerFixture t;
    t.Connect();
    EscSettings& s = t.link.settings;
    s.dialPosition[4] = 6;
    s.ClearEditMarks();
    s.edited[1] = 3;
    t.controller.OnButton(kDefaultButton);
    EXPECT_EQ(s.edited, s.defaults);
    EXPECT_EQ(s.rotation, s.rotationDefault);
    EXPECT_EQ(s.dialPosition, ParamArray{});
    // ClearEditMarks runs before Default, so these flags and unsaved being true come from the
    // Default press.
    for (int n = 1; n <= 14; ++n) EXPECT_TRUE(s.changed[static_cast<size_t>(n)]);
    EXPECT_TRUE(s.unsaved);
}

// The settings are copied before the press so that the edited values and changed flags can be
// compared afterwards; the test expects the press to open the page without recording a box or
// touching any value.
TEST(Controller, TeamSettingOpensTheDriverChoiceAndChangesNoValue) {
    ControllerFixture t;
    t.Connect();
    t.Select(4);
    const EscSettings before = t.link.settings;
    t.controller.OnButton(kTeamSettingButton);
    EXPECT_TRUE(t.surface.boxes.empty());
    EXPECT_EQ(t.surface.calls, (std::vector<std::string>{"click", "redraw"}));
    EXPECT_EQ(t.controller.selectedItem(), 0);
    EXPECT_EQ(t.controller.page(), Page::Team);
    for (int id : {kTeamDriver0, kTeamDriver1, kTeamDriver2, kTeamDriver3, kMySetupsButton}) {
        EXPECT_TRUE(t.surface.ControlShown(id)) << id;
    }
    const int hidden[] = {kTeamList, kTeamPanelId, kReadTeamSetupButton,
                          kItemBackgroundPicture, kDisplayStyleButton, kCheckTeamUpdateButton};
    for (int id : hidden) {
        EXPECT_FALSE(t.surface.ControlShown(id)) << id;
    }
    EXPECT_EQ(t.link.settings.edited, before.edited);
    EXPECT_EQ(t.link.settings.changed, before.changed);
}

// After the read, edited[1] and changed[1] are set by hand so that the send has something to send;
// the send is expected to clear that changed flag.
TEST(Controller, ReadAndSendRunTheirFlows) {
    ControllerFixture t;
    t.Connect();
    t.controller.OnButton(kReadButton);
    EXPECT_EQ(t.surface.host.messages, std::vector<std::string>{"Read OK"});
    EXPECT_EQ(t.surface.calls.front(), "click");
    EXPECT_TRUE(t.surface.host.timerRunning);
    t.link.settings.edited[1] = 1;
    t.link.settings.changed[1] = true;
    t.controller.OnButton(kSendButton);
    EXPECT_EQ(t.surface.host.messages.back(), "Send OK");
    EXPECT_FALSE(t.link.settings.changed[1]);
    EXPECT_EQ(t.surface.calls.back(), "redraw");
}

// READ SETTING and the close button go ahead only once the user gave up the values
// not sent; with nothing unsent they ask nothing.
TEST(Controller, ReadAndCloseAskBeforeUnsentValuesAreLost) {
    // unsent marks item 1 edited and changed; answer is what the host returns to any question;
    // asked and acted are the expected outcome.
    const struct {
        const char* name;
        int id;
        bool unsent;
        bool answer;
        bool asked;
        bool acted;
    } cases[] = {
        {"read, changed, kept", kReadButton, true, false, true, false},
        {"read, changed, given up", kReadButton, true, true, true, true},
        {"read, nothing changed", kReadButton, false, false, false, true},
        {"close, changed, kept", kCloseButton, true, false, true, false},
        {"close, changed, given up", kCloseButton, true, true, true, true},
        {"close, nothing changed", kCloseButton, false, false, false, true},
    };
    // A fresh fixture per case keeps questions, messages and calls from one case out of the next.
    for (const auto& c : cases) {
        ControllerFixture t;
        t.Connect();
        if (c.unsent) {
            t.link.settings.edited[1] = 1;
            t.link.settings.changed[1] = true;
        }
        t.surface.host.defaultAnswer = c.answer;
        t.controller.OnButton(c.id);
        EXPECT_EQ(t.surface.host.questions.size(), c.asked ? 1u : 0u) << c.name;
        // The read counts as done only if its one message is "Read OK"; the close counts as done
        // only if exactly one "close" call was recorded.
        const bool acted = c.id == kReadButton
                               ? t.surface.host.messages == std::vector<std::string>{"Read OK"}
                               : t.surface.Count("close") == 1;
        EXPECT_EQ(acted, c.acted) << c.name;
        // When the action is refused, the unsent edit on item 1 must survive unchanged.
        if (!c.acted) {
            EXPECT_TRUE(t.link.settings.changed[1]) << c.name;
            EXPECT_EQ(t.link.settings.edited[1], 1) << c.name;
        }
    }
}

// TEAM SETTING stands in the menu whenever an ESC is shown, an update or not.
TEST(Controller, TeamSettingFollowsTheConnection) {
    // Before Connect the button is not shown; OnConnectionChanged after Connect shows it, and
    // OnFirmwareUpdated keeps it.
    ControllerFixture t;
    EXPECT_FALSE(t.surface.ControlShown(kTeamSettingButton));
    t.Connect();
    t.controller.OnConnectionChanged();  // as the window does on the settings view
    EXPECT_TRUE(t.surface.ControlShown(kTeamSettingButton));
    t.controller.OnFirmwareUpdated();
    EXPECT_TRUE(t.surface.ControlShown(kTeamSettingButton));

    // A second fixture that never connects: OnFirmwareUpdated alone is expected not to show the
    // button.
    ControllerFixture away;
    away.controller.OnFirmwareUpdated();
    EXPECT_FALSE(away.surface.ControlShown(kTeamSettingButton)) << "no ESC, no menu";
}

// The steps around each button's action, in order: the click first, the panel's
// rows and the repaint last. The flows of send and read and the layout switch add
// calls of their own in between, so only their ends are compared.
TEST(Controller, EachButtonClicksActsAndRepaintsInItsOrder) {
    using Calls = std::vector<std::string>;
    // When last is empty, calls must equal the whole recorded list; otherwise only the first calls
    // and the final last calls are compared.
    const struct {
        int id;
        Calls calls;  // all calls, or the first ones where `last` is given
        Calls last;
    } cases[] = {
        {kCloseButton, {"click", "close"}, {}},
        {kHomeButton, {"click", "redraw"}, {}},
        {kSetupButton, {"click", "recapture", "redraw"}, {}},
        {kSendButton, {"click"}, {"panel", "redraw"}},
        {kReadButton, {"click"}, {"panel", "redraw"}},
        {kDefaultButton, {"click", "panel", "redraw"}, {}},
        {kRotationButton, {"click", "panel", "redraw"}, {}},
        {kFirmwareButton, {"click", "redraw"}, {}},  // no firmware context
        {kTeamSettingButton, {"click", "redraw"}, {}},
        {kDisplayStyleButton, {"click", "redraw"}, {}},
        {kOnlineUpdateButton, {"click", "redraw"}, {}},
        {kTeamDriver1, {"redraw"}, {}},
        {kLayoutButton, {"redraw", "release pictures"}, {"redraw"}},
        {kCustomButton, {}, {}},         // nothing selected
        {kReadTeamSetupButton, {}, {}},  // no team database
    };
    // Each case gets a fresh, connected fixture with every item offered; every button must report
    // that it was handled, including the two that record no calls.
    for (const auto& c : cases) {
        ControllerFixture t;
        t.Connect();
        t.Counts(10);
        ASSERT_TRUE(t.controller.OnButton(c.id)) << c.id;
        const Calls& calls = t.surface.calls;
        if (c.last.empty()) {
            EXPECT_EQ(calls, c.calls) << c.id;
            continue;
        }
        // Guards the slicing below: for example kSendButton needs at least 1 + 2 = 3 calls before
        // the first call and the last two can be taken apart.
        ASSERT_GE(calls.size(), c.calls.size() + c.last.size()) << c.id;
        // The sizes are cast to a signed difference type so that they can be added to and
        // subtracted from the iterators.
        const auto first = static_cast<std::ptrdiff_t>(c.calls.size());
        const auto last = static_cast<std::ptrdiff_t>(c.last.size());
        EXPECT_EQ(Calls(calls.begin(), calls.begin() + first), c.calls) << c.id;
        EXPECT_EQ(Calls(calls.end() - last, calls.end()), c.last) << c.id;
    }
    // An unconnected fixture: these two ids are not handled, and nothing is recorded on the
    // surface.
    ControllerFixture t;
    EXPECT_FALSE(t.controller.OnButton(kCheckFirmwareUpdateButton));
    EXPECT_FALSE(t.controller.OnButton(1002));
    EXPECT_TRUE(t.surface.calls.empty());
}

// Raises the rotation option count to 3 and the profile to 2, then lowers them to 2 and 1,
// checking that ApplyAvailability shows and then hides the rotation button and the drift pictures
// each time.
TEST(Controller, AvailabilityFollowsCountsRotationAndProfile) {
    ControllerFixture t;
    t.Connect();
    EscSettings& s = t.link.settings;
    s.rotationOptionCount = 3;
    s.profile = 2;
    t.controller.ApplyAvailability();
    EXPECT_TRUE(t.surface.ControlShown(kRotationButton));
    EXPECT_TRUE(t.surface.ControlShown(kDriftBarPicture));
    EXPECT_TRUE(t.surface.ControlShown(kDriftOffPicture));
    // The drift sound starts Off, so only the off picture is shown alongside the bar.
    EXPECT_FALSE(t.surface.ControlShown(kDriftOnPicture));
    // Item buttons are left alone outside the setup page.
    EXPECT_EQ(t.surface.shown.count(1012), 0u);
    s.rotationOptionCount = 2;
    s.profile = 1;
    t.controller.ApplyAvailability();
    EXPECT_FALSE(t.surface.ControlShown(kRotationButton));
    EXPECT_FALSE(t.surface.ControlShown(kDriftBarPicture));
    EXPECT_FALSE(t.surface.ControlShown(kDriftOffPicture));
    // Checked as at least two after the two ApplyAvailability calls, not as an exact count.
    EXPECT_GE(t.surface.optionCountUpdates, 2);
}

// Hides the view through the monitor state and then lets OnConnectionChanged react; the selected
// item is dropped, and the paint plan shows the splash picture with no item.
TEST(Controller, DisconnectionHidesTheGroupsAndTheMenu) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(6);
    t.link.monitorState().viewState = ViewState::Hidden;
    t.controller.OnConnectionChanged();
    ExpectHidden(t.surface, {1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011,
                             kSettingsPanelId, 1023, 1024, 1025, 1012, 1037, 1040, 1036,
                             kTeamPanelId, 1087});
    EXPECT_EQ(t.controller.selectedItem(), 0);
    const PaintPlan plan = t.controller.BuildPaintPlan();
    EXPECT_EQ(plan.splashPicture, 1106);
    EXPECT_EQ(plan.item, 0);
    EXPECT_FALSE(plan.connected);
}

// Selects item 9 in bar style with an edited value, then switches the layout twice to show that
// the selection, the style and the value survive each switch.
TEST(Controller, LayoutSwitchKeepsTheState) {
    ControllerFixture t;
    t.Connect();
    t.Counts(10);
    t.Select(9);
    t.controller.OnButton(kDisplayStyleButton);
    // A value written on its own clears the item's dial position, as every writer of
    // the settings record does; a set dial position would decide the value instead.
    t.link.settings.edited[9] = 4;
    t.link.settings.dialPosition[9] = 0;
    t.surface.calls.clear();
    t.controller.OnButton(kLayoutButton);
    EXPECT_TRUE(t.controller.large());
    EXPECT_EQ(t.controller.width(), 1024);
    EXPECT_EQ(t.controller.height(), 768);
    // The expected order: a redraw, the pictures released, the new layout applied, and a final
    // redraw, with no click for this button.
    EXPECT_EQ(t.surface.calls[0], "redraw");
    EXPECT_EQ(t.surface.calls[1], "release pictures");
    EXPECT_EQ(t.surface.calls[2], "layout 1 1024x768 267 1");
    EXPECT_EQ(t.surface.calls.back(), "redraw");
    EXPECT_EQ(t.surface.Count("click"), 0);
    EXPECT_EQ(t.surface.pictures.at(1001), std::make_pair(567, 567));
    EXPECT_EQ(t.surface.placed.at(kSettingsPanelId), (Rect{796, 58, 228, 622}));
    // This team panel rect differs from the one placed when the fixture itself starts in the large
    // layout (y 40, height 654).
    EXPECT_EQ(t.surface.placed.at(kTeamPanelId), (Rect{520, 48, 248, 658}));
    // In the large layout the bar-style position of 1041 is (402, 242), against (290, 158) in the
    // default layout.
    EXPECT_EQ(t.surface.placed.at(1041), (Rect{402, 242, 216, 78}));  // still the bar style
    EXPECT_EQ(t.controller.selectedItem(), 9);
    EXPECT_EQ(t.controller.displayStyle(), DisplayStyle::Bar);
    EXPECT_EQ(t.link.settings.edited[9], 4);
    // Profile 6 is set before switching back, and the layout call and the picture recorded for
    // 1001 differ from those of the first switch.
    t.link.settings.profile = 6;
    t.controller.OnButton(kLayoutButton);
    EXPECT_EQ(t.surface.calls[t.surface.calls.size() - 1], "redraw");
    EXPECT_EQ(t.surface.Count("layout 0 800x600 613 1"), 1);
    EXPECT_EQ(t.surface.pictures.at(1001), std::make_pair(614, 614));
}

// ONLINE UPDATE waits on the home page (the checks need no ESC and nothing else
// uses its centre); its page brings the two checks and the server field, and
// every other page takes them away again.
TEST(Controller, OnlineUpdateIsReachedFromHomeAndLeftByEveryOtherPage) {
    // The four controls of the online update page, checked as shown on that page and as hidden
    // once each other page is opened.
    const int page[] = {kOnlineUpdateButton, kCheckTeamUpdateButton, kCheckFirmwareUpdateButton,
                        kUpdateHostField};
    const struct {
        const char* name;
        int button;
    } leaving[] = {{"setup", kSetupButton},
                   {"item", ItemButtonId(3)},
                   {"team", kTeamSettingButton}};
    // Right after Connect the online update button is hidden; only the Home press shows it,
    // without yet showing the server field.
    for (const auto& c : leaving) {
        ControllerFixture t;
        t.Connect();
        t.Counts(10);
        EXPECT_FALSE(t.surface.ControlShown(kOnlineUpdateButton)) << c.name;
        t.controller.OnButton(kHomeButton);
        EXPECT_TRUE(t.surface.ControlShown(kOnlineUpdateButton)) << c.name;
        EXPECT_FALSE(t.surface.ControlShown(kUpdateHostField)) << c.name;
        t.controller.OnButton(kOnlineUpdateButton);
        EXPECT_EQ(t.controller.page(), Page::OnlineUpdate) << c.name;
        for (int id : page) EXPECT_TRUE(t.surface.ControlShown(id)) << c.name << " " << id;
        // The checks are the window's to run.
        EXPECT_FALSE(t.controller.OnButton(kCheckTeamUpdateButton)) << c.name;
        t.controller.OnButton(c.button);
        for (int id : page) EXPECT_FALSE(t.surface.ControlShown(id)) << c.name << " " << id;
    }
}

// Opening driver 2's team page needs no click, and the read button does nothing until SetTeamSetup
// supplies a setup.
TEST(Controller, TeamPagesStayReachableOnlyThroughTheirButtons) {
    ControllerFixture t;
    t.Connect();
    t.controller.OnButton(kTeamDriver2);
    EXPECT_EQ(t.controller.page(), Page::Team);
    EXPECT_EQ(t.controller.teamDriver(), 2);
    EXPECT_TRUE(t.surface.ControlShown(kTeamList));
    EXPECT_TRUE(t.surface.ControlShown(kTeamPanelId));
    EXPECT_TRUE(t.surface.ControlShown(kReadTeamSetupButton));
    EXPECT_EQ(t.surface.Count("click"), 0);
    // Without the database the team setup copies nothing.
    const ParamArray before = t.link.settings.edited;
    ParamArray team{};
    // Every entry is set to 2, so item 11 keeping its old value shows that only items 1 to 10 are
    // copied.
    team.fill(2);
    t.controller.OnButton(kReadTeamSetupButton);
    EXPECT_EQ(t.link.settings.edited, before);
    t.controller.SetTeamSetup(true, team);
    t.controller.OnButton(kReadTeamSetupButton);
    for (int n = 1; n <= 10; ++n) EXPECT_EQ(t.link.settings.edited[static_cast<size_t>(n)], 2);
    EXPECT_EQ(t.link.settings.edited[11], before[11]);
    // A copied item is marked changed, so it counts as unsent.
    EXPECT_TRUE(t.link.settings.changed[10]);
}

}  // namespace
}  // namespace komba::test
