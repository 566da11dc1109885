// The table of the main window's controls: its rows stay consistent, the window's
// creation order stays as it is, and the button pictures read from it.
#include "app/controller/WindowControlTable.h"

#include <gtest/gtest.h>

#include <set>

#include "app/controller/ButtonPictures.h"
#include "settings/EscSettings.h"

namespace komba {
namespace {

// For each row, checks that its id and layer are used once only. The lookup by id must return the
// address of that very table row, not an equal copy.
TEST(WindowControlTable, IdsAndLayersAreUnique) {
    std::set<int> ids;
    std::set<int> layers;
    for (const WindowControl& c : WindowControlRows()) {
        EXPECT_TRUE(ids.insert(c.id).second) << "id " << c.id << " twice";
        EXPECT_TRUE(layers.insert(c.layer).second) << "layer " << c.layer << " twice";
        EXPECT_EQ(FindWindowControl(c.id), &c) << c.id;
    }
    // 1002 lies inside the id range but names no row, so the lookup must return null.
    EXPECT_EQ(FindWindowControl(1002), nullptr);
}

// A row's item is 0 when it has none, and its menu slot is negative when it has none.
TEST(WindowControlTable, EveryItemHasOneButtonAndTheMenuHasNineSlots) {
    std::set<int> items;
    std::set<int> slots;
    for (const WindowControl& c : WindowControlRows()) {
        // Only image buttons may carry an item, and each item number belongs to one button only.
        if (c.item != 0) {
            EXPECT_EQ(c.kind, ControlKind::ImageButton) << c.id;
            EXPECT_TRUE(items.insert(c.item).second) << "item " << c.item << " twice";
        }
        if (c.menuSlot >= 0) {
            EXPECT_TRUE(slots.insert(c.menuSlot).second) << "slot " << c.menuSlot << " twice";
        }
    }
    // Fourteen distinct items with smallest 1 and largest 14 can only be 1 to 14, so no item
    // number is missing.
    EXPECT_EQ(items.size(), 14u);
    EXPECT_EQ(*items.begin(), 1);
    EXPECT_EQ(*items.rbegin(), 14);
    // Slots counted here are non-negative, so nine distinct values with largest 8 are exactly 0 to
    // 8.
    EXPECT_EQ(slots.size(), 9u);
    EXPECT_EQ(*slots.rbegin(), 8);
    // The menu in slot order is the run of ids 1003 to 1011.
    const std::vector<int> menu = {1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011};
    EXPECT_EQ(LeftMenuIds(), menu);
}

// The window creates its widgets in this order; later ones lie above earlier ones.
TEST(WindowControlTable, KeepsTheWindowsCreationOrder) {
    // Filtering by kind keeps table order, which is the creation order. 1104 stands third and 1032
    // comes before 1031, so sorting the rows by id would break this test.
    const std::vector<int> buttons = {
        1000, 1001, 1104, 1003, 1004, 1005, 1006, 1007, 1008, 1009, 1010, 1011, 1012,
        1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020, 1021, 1055, 1056, 1057, 1058,
        1028, 1029, 1032, 1031, 1023, 1024, 1025};
    EXPECT_EQ(ControlIdsOfKind(ControlKind::ImageButton), buttons);
    const std::vector<int> pictures = {1054, 1089, 1037, 1038, 1041, 1039,
                                       1040, 1087, 1047, 1088, 1042};
    EXPECT_EQ(ControlIdsOfKind(ControlKind::Picture), pictures);
    EXPECT_EQ(ControlIdsOfKind(ControlKind::Panel),
              (std::vector<int>{kSettingsPanelId, kTeamPanelId}));
    // At start only the close and layout buttons are shown; every other row starts hidden.
    for (const WindowControl& c : WindowControlRows()) {
        EXPECT_EQ(c.shownAtStart, c.id == kCloseButton || c.id == kLayoutButton) << c.id;
    }
}

// Each case gives a control, whether the window is large, and a profile. It expects whether
// pictures exist and, if so, the normal picture and the one checked against alternate. In these
// cases the profile changes only alternate: for the home button normal stays 271 while alternate
// goes from 272 with no profile to 573 with kProfileStock1. The size changes the layout button's
// pictures, 567 large and 614 small.
TEST(ButtonPictures, ComeFromTheTableForEachLayoutAndProfile) {
    const struct {
        int id;
        bool large;
        int profile;
        bool found;
        int normal;
        int pointer;
    } cases[] = {
        {kCloseButton, true, kProfileNone, true, 549, 549},
        {kCloseButton, true, kProfileStock1, true, 549, 549},
        {kLayoutButton, true, kProfileNone, true, 567, 567},
        {kLayoutButton, false, kProfileStock1, true, 614, 614},
        {kHomeButton, false, kProfileNone, true, 271, 272},
        {kHomeButton, false, kProfileStock1, true, 271, 573},
        {kDisplayStyleButton, true, kProfileDrift, true, 276, 277},
        {kDisplayStyleButton, true, kProfileStock1, true, 276, 572},
        {kTeamSettingButton, true, kProfileStock1, true, 286, 610},
        {kRunningModeButton, true, kProfileStock1, true, 592, 593},
        {kInitialBrakeButton, false, kProfileNone, true, 1115, 1116},
        {kReadTeamSetupButton, false, kProfileStock1, false, 0, 0},  // a button with words
        {kTeamDriver3, false, kProfileNone, true, 330, 331},
        {kCheckFirmwareUpdateButton, true, kProfileNone, true, 559, 562},
        {kCustomButton, true, kProfileStock1, true, 566, 566},
        {kItemBackgroundPicture, true, kProfileNone, false, 0, 0},
        {kCustomList, true, kProfileNone, false, 0, 0},
        {1002, true, kProfileNone, false, 0, 0},
    };
    // ASSERT ends the whole test at the first wrong found value. The pictures are compared only
    // when found, since p is not checked otherwise.
    for (const auto& c : cases) {
        ButtonPictures p;
        ASSERT_EQ(FindButtonPictures(c.id, c.large, c.profile, p), c.found) << c.id;
        if (!c.found) continue;
        EXPECT_EQ(p.normal, c.normal) << c.id << " profile " << c.profile;
        EXPECT_EQ(p.alternate, c.pointer) << c.id << " profile " << c.profile;
    }
}

// Item 14 gives 1115, the same normal picture the initial brake button has above. Items outside 1
// to 14, here 0, 15 and -1, give 0.
TEST(ButtonPictures, ItemCaptionIsTheItemButtonsPicture) {
    const struct {
        int item;
        int picture;
    } cases[] = {{1, 592}, {6, 1156}, {10, 1121}, {11, 1123}, {14, 1115}, {0, 0}, {15, 0}, {-1, 0}};
    for (const auto& c : cases) EXPECT_EQ(ItemCaptionPicture(c.item), c.picture) << c.item;
}

// Among the pictures only the three drift controls carry a fixed picture number in the table;
// every other picture row holds 0.
TEST(WindowControlTable, FixedPicturesAreTheDriftSwitchOnly) {
    for (int id : ControlIdsOfKind(ControlKind::Picture)) {
        const WindowControl* c = FindWindowControl(id);
        const int expected = id == kDriftBarPicture   ? 401
                             : id == kDriftOnPicture  ? 432
                             : id == kDriftOffPicture ? 431
                                                      : 0;
        EXPECT_EQ(c->normalPicture, expected) << id;
    }
}

}  // namespace
}  // namespace komba
