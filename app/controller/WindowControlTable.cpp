/*
 * Holds one fixed table of the window's controls. Each row gives a control's id, kind and layer,
 * its pictures or caption, and a function that computes its rectangle from the layout frame: large
 * or small, width, height and display style. The table is built once on first use. Lookups search
 * it by id, gather the ids of a kind in layer order, and list the left-menu buttons. Shared place
 * functions read the row's `menuSlot` or `item`, so one function places many rows. PackedItemGrid
 * uses the same item order to lay out only the offered items with no gaps.
 */
#include "app/controller/WindowControlTable.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace komba {

namespace {

// Item buttons in rows of two, in the order of the arrow cycle.
constexpr std::array<std::array<int, 2>, 7> kLargeRows = {
    {{1, 2}, {4, 5}, {14, 6}, {9, 8}, {3, 11}, {10, 12}, {13, 7}}};
// Same rows as the large layout except that items 8 and 9 swap places in the fourth row. Items run
// from 1 to 14, matching the `offered[15]` index in PackedItemGrid.
constexpr std::array<std::array<int, 2>, 7> kSmallRows = {
    {{1, 2}, {4, 5}, {14, 6}, {8, 9}, {3, 11}, {10, 12}, {13, 7}}};

// Cell `cell` of the item grid, two to a row.
Rect ItemCell(int cell, bool large, int w) {
    // Even cells go left, odd cells right, one row per pair. Example: large layout, width 1000,
    // cell 5 gives row 2 on the right, so {498, 218, 266, 84}. The small layout at width 800 gives
    // {398, 168, 208, 66}.
    const int r = cell / 2;
    const bool left = cell % 2 == 0;
    if (large) return Rect{left ? w / 2 - 270 : w / 2 - 2, 38 + 90 * r, 266, 84};
    return Rect{left ? w / 2 - 210 : w / 2 - 2, 28 + 70 * r, 208, 66};
}

// The cell is the item's fixed place in the full table, e.g. item 6 in the large layout is row 2,
// column 1, so cell 5. An item not in the table gets an empty Rect.
Rect ItemButtonPlace(const WindowControl& c, const LayoutFrame& f) {
    const auto& rows = f.large ? kLargeRows : kSmallRows;
    for (std::size_t row = 0; row < rows.size(); ++row) {
        for (std::size_t column = 0; column < 2; ++column) {
            if (rows[row][column] != c.item) continue;
            return ItemCell(static_cast<int>(row * 2 + column), f.large, f.width);
        }
    }
    return Rect{};
}

// Stacked from x 0. For example, slot 6 (UPDATE FIRMWARE) in the large layout lies at y 416 to
// 464; in the small layout it lies at y 332 to 372.
Rect MenuPlace(const WindowControl& c, const LayoutFrame& f) {
    const int i = c.menuSlot;
    return f.large ? Rect{0, 56 + 60 * i, 230, 48} : Rect{0, 44 + 48 * i, 180, 40};
}

bool Bar(const LayoutFrame& f) { return f.style == DisplayStyle::Bar; }

// Sets only id, kind, layer and place; every other field keeps WindowControl's defaults.
WindowControl Row(int id, ControlKind kind, int layer, PlaceFunction place) {
    WindowControl c;
    c.id = id;
    c.kind = kind;
    c.layer = layer;
    c.place = place;
    return c;
}

// Rows that pass no stock pointer picture leave it at 0.
WindowControl Button(int id, int layer, PlaceFunction place, int normal, int pointer,
                     int stockPointer = 0) {
    WindowControl c = Row(id, ControlKind::ImageButton, layer, place);
    c.normalPicture = normal;
    c.pointerPicture = pointer;
    c.stockPointerPicture = stockPointer;
    return c;
}

// The slot alone picks the vertical place through MenuPlace; slots 0 to 8 are used below, top to
// bottom.
WindowControl MenuButton(int id, int layer, int slot, int normal, int pointer, int stockPointer) {
    WindowControl c = Button(id, layer, MenuPlace, normal, pointer, stockPointer);
    c.menuSlot = slot;
    return c;
}

// The item number alone picks the cell through ItemButtonPlace.
WindowControl ItemButton(int id, int layer, int item, int normal, int pointer) {
    WindowControl c = Button(id, layer, ItemButtonPlace, normal, pointer);
    c.item = item;
    return c;
}

// The captions passed below are string literals.
WindowControl Text(int id, int layer, PlaceFunction place, const char* text) {
    WindowControl c = Row(id, ControlKind::TextButton, layer, place);
    c.text = text;
    return c;
}

// A picture control that wears one picture for good.
WindowControl Fixed(WindowControl c, int picture) {
    c.normalPicture = picture;
    return c;
}

// Of the rows below, only the close and layout buttons are marked.
WindowControl ShownAtStart(WindowControl c) {
    c.shownAtStart = true;
    return c;
}

using F = const LayoutFrame&;
using C = const WindowControl&;
constexpr ControlKind kPicture = ControlKind::Picture;

// Rows appear in this list in one order, but ControlIdsOfKind sorts by `layer` instead. For
// example, the drift pictures (layers 42, 41, 43) are listed apart from their layer order.
std::vector<WindowControl> MakeRows() {
    return {
        // Top right.
        ShownAtStart(Button(kCloseButton, 0, [](C, F f) {
            // The close button is 16 pixels square in the large layout and 12 in the small.
            return f.large ? Rect{f.width - 36, 10, 16, 16} : Rect{f.width - 28, 8, 12, 12};
        }, 549, 549)),
        // Its picture shows the other layout, so code picks it.
        ShownAtStart(Button(kLayoutButton, 1, [](C, F f) {
            // Ends 2 pixels left of the close button in both layouts. Large: width-54+16 is
            // width-38, and close starts at width-36. Small: width-42+12 is width-30, and close
            // starts at width-28.
            return f.large ? Rect{f.width - 54, 10, 16, 16} : Rect{f.width - 42, 8, 12, 12};
        }, 0, 0)),
        // The left menu.
        MenuButton(kHomeButton, 3, 0, 271, 272, 573),
        MenuButton(kSetupButton, 4, 1, 284, 285, 609),
        MenuButton(kSendButton, 5, 2, 282, 283, 607),
        MenuButton(kReadButton, 6, 3, 280, 281, 605),
        MenuButton(kDefaultButton, 7, 4, 274, 275, 571),
        MenuButton(kRotationButton, 8, 5, 278, 279, 604),
        MenuButton(kFirmwareButton, 9, 6, 288, 289, 611),
        MenuButton(kTeamSettingButton, 10, 7, 286, 287, 610),
        MenuButton(kDisplayStyleButton, 11, 8, 276, 277, 572),
        // The setting items, in item order; their normal picture is also the caption
        // of the item view.
        ItemButton(kRunningModeButton, 12, 1, 592, 593),
        ItemButton(kVoltageCutoffButton, 13, 2, 1125, 1126),
        ItemButton(kBoostTimingButton, 14, 3, 1111, 1112),
        ItemButton(kThrottlePunchButton, 15, 4, 1117, 1118),
        ItemButton(kBrakeStrengthButton, 16, 5, 1113, 1114),
        ItemButton(kDragBrakeButton, 17, 6, 1156, 1157),
        ItemButton(kReverseThrottleButton, 18, 7, 602, 603),
        ItemButton(kNeutralRangeButton, 19, 8, 586, 587),
        ItemButton(kOverheatProtectionButton, 20, 9, 588, 589),
        ItemButton(kTurboSlopeButton, 21, 10, 1121, 1122),
        ItemButton(kTurboTimingButton, 22, 11, 1123, 1124),
        ItemButton(kBoostStartRpmButton, 23, 12, 1109, 1110),
        ItemButton(kTurboDelayButton, 24, 13, 1119, 1120),
        ItemButton(kInitialBrakeButton, 25, 14, 1115, 1116),
        // The team page and the online update page.
        Button(kReadTeamSetupButton, 30, [](C, F f) {
            // Starts at the team list's bottom edge (h/2+68+120 = h/2+188), so it sits directly
            // under the list.
            return Rect{f.width / 2 - 174, f.height / 2 + 188, 180, 44};
        }, 334, 335),
        // Under the header line, level with the left menu's first button.
        Button(kOnlineUpdateButton, 31, [](C, F f) {
            // Large 60 to 112, small 50 to 102.
            return Rect{f.width / 2 - 124, f.large ? 60 : 50, 246, 52};
        }, 561, 564),
        Button(kCheckTeamUpdateButton, 32, [](C, F f) {
            // Both check buttons keep the same place in both layouts; only ONLINE UPDATE and the
            // host field move.
            return Rect{f.width / 2 - 124, 200, 246, 52};
        }, 560, 563),
        Button(kCheckFirmwareUpdateButton, 33, [](C, F f) {
            return Rect{f.width / 2 - 124, 302, 246, 52};
        }, 559, 562),
        Button(kTeamDriver0, 26, [](C, F f) { return Rect{f.width / 2 - 210, 88, 204, 188}; },
               324, 325),
        Button(kTeamDriver1, 27, [](C, F f) { return Rect{f.width / 2, 88, 204, 188}; },
               326, 327),
        Button(kTeamDriver2, 28, [](C, F f) { return Rect{f.width / 2 - 210, 288, 204, 188}; },
               336, 337),
        Button(kTeamDriver3, 29, [](C, F f) { return Rect{f.width / 2, 288, 204, 188}; },
               330, 331),
        // Painted by the window itself over UPDATE FIRMWARE, which started the
        // transfer: all of the button's face but its frame, so none of its letters
        // show beside the bar.
        Row(kProgressBar, ControlKind::ProgressBar, 46, [](C, F f) {
            // Inset 4 pixels into UPDATE FIRMWARE's menu place. Large: 0..230 by 416..464 holds
            // 4..226 by 420..460. Small: 0..180 by 332..372 holds 4..176 by 336..368.
            return f.large ? Rect{4, 420, 222, 40} : Rect{4, 336, 172, 32};
        }),
        Row(kTeamList, ControlKind::List, 47, [](C, F f) {
            // Both layouts end at w/2+4. Save current setup and Compare use the same x and width
            // above it.
            return f.large ? Rect{f.width / 2 - 188, f.height / 2 + 68, 192, 120}
                           : Rect{f.width / 2 - 164, f.height / 2 + 68, 168, 120};
        }),
        // The item view, back to front by layer; the style moves caption, plate and
        // frame.
        Row(kItemBackgroundPicture, kPicture, 36, [](C, F f) {
            return Rect{f.width / 2 - 230, f.height / 2 - 292, 456, 588};
        }),
        Row(kItemDialFramePicture, kPicture, 37, [](C, F f) {
            // The bar style raises the dial frame by 46 pixels; the caption, style picture and
            // drop-down list shift the same way with their own offsets.
            return Rect{f.width / 2 - 182, Bar(f) ? f.height / 2 - 262 : f.height / 2 - 216,
                        354, 382};
        }),
        Row(kItemCaptionPicture, kPicture, 39, [](C, F f) {
            return Rect{f.width / 2 - 226, Bar(f) ? f.height / 2 + 92 : f.height / 2 + 130,
                        448, 60};
        }),
        Row(kDialPicture, kPicture, 40, [](C, F f) {
            return Rect{f.width / 2 - 182, f.height / 2 - 210, 352, 382};
        }),
        Row(kStylePicture, kPicture, 38, [](C, F f) {
            return Rect{f.width / 2 - 110, Bar(f) ? f.height / 2 - 142 : f.height / 2 - 56,
                        216, 78};
        }),
        Row(kHomePicture, kPicture, 44, [](C, F) { return Rect{180, 348, 456, 207}; }),
        // The drift sound switch: its bar and the pictures of its two ends.
        Fixed(Row(kDriftOnPicture, kPicture, 42, [](C, F f) {
            // Lies inside the left end of the drift bar, which spans w/2-202 to w/2+194.
            return Rect{f.width / 2 - 174, f.height - 46, 80, 40};
        }), 432),
        Row(kTeamPanelFramePicture, kPicture, 34, [](C, F f) {
            // width - width/2 rounds up for an odd width. At width 1000 this gives x 508 and width
            // 242.
            return f.large ? Rect{f.width - f.width / 2 + 8, 40, f.width / 4 - 8, f.height - 114}
                           : Rect{f.width - f.width / 2 + 8, 36, f.width / 4 - 8, f.height - 104};
        }),
        Fixed(Row(kDriftBarPicture, kPicture, 41, [](C, F f) {
            return Rect{f.width / 2 - 202, f.height - 48, 396, 46};
        }), 401),
        Fixed(Row(kDriftOffPicture, kPicture, 43, [](C, F f) {
            // w/2+86 to w/2+166, inside the bar's right end.
            return Rect{f.width / 2 + 86, f.height - 46, 80, 44};
        }), 431),
        // A connected paint moves it again (PaintedSettingsFrameRect).
        Row(kSettingsFramePicture, kPicture, 35, [](C, F f) {
            // At width 1000 the large frame starts at x 760 and is 210 wide; the small frame is
            // 240 wide.
            return f.large
                       ? Rect{f.width - f.width / 4 + 10, 100, f.width / 4 - 40, f.height - 186}
                       : Rect{f.width - f.width / 4 + 10, 32, f.width / 4 - 10, f.height - 128};
        }),
        // In the middle of the dial; in the bar style under the bar's frame.
        Row(kCustomList, ControlKind::DropDownList, 48, [](C, F f) {
            // The bar style moves it 24 pixels down, from h/2-10 to h/2+14.
            return Rect{f.width / 2 - 60, Bar(f) ? f.height / 2 + 14 : f.height / 2 - 10, 108,
                        240};
        }),
        Button(kCustomButton, 2, [](C, F f) {
            return Rect{f.width / 2 - 96, f.height / 2 - 210, 180, 44};
        }, 566, 566),
        // Under the four drivers, as wide as their two columns.
        Text(kMySetupsButton, 51, [](C, F f) {
            // From w/2-210 to w/2+204, so it spans both driver columns exactly. It starts 8 pixels
            // below the second row, which ends at 288+188 = 476.
            return Rect{f.width / 2 - 210, 484, 414, 40};
        }, "My setups"),
        // Above the list of entries, as wide as it.
        Text(kSaveSetupButton, 52, [](C, F f) {
            return f.large ? Rect{f.width / 2 - 188, f.height / 2 - 20, 192, 36}
                           : Rect{f.width / 2 - 164, f.height / 2 - 20, 168, 36};
        }, "Save current setup"),
        Text(kCompareSetupButton, 53, [](C, F f) {
            return f.large ? Rect{f.width / 2 - 188, f.height / 2 + 22, 192, 36}
                           : Rect{f.width / 2 - 164, f.height / 2 + 22, 168, 36};
        }, "Compare"),
        // Between ONLINE UPDATE and the first check.
        Row(kUpdateHostField, ControlKind::TextField, 54, [](C, F f) {
            // Large 144 to 176, small 134 to 166. Both fall between ONLINE UPDATE's bottom (112 or
            // 102) and the first check at 200.
            return Rect{f.width / 2 - 124, f.large ? 144 : 134, 246, 32};
        }),
        // Created after the other controls, so they lie above them.
        Row(kSettingsPanelId, ControlKind::Panel, 49, nullptr),
        Row(kTeamPanelId, ControlKind::Panel, 50, nullptr),
    };
}

}  // namespace

// A function-local static, built once on the first call. The vector lives to the end of the
// program, so pointers from FindWindowControl stay valid.
const std::vector<WindowControl>& WindowControlRows() {
    static const std::vector<WindowControl> kRows = MakeRows();
    return kRows;
}

// Returns the first row with this id, or nullptr when no row has it.
const WindowControl* FindWindowControl(int id) {
    for (const WindowControl& c : WindowControlRows()) {
        if (c.id == id) return &c;
    }
    return nullptr;
}

// The sort is stable, so rows of equal layer keep table order. For pictures, table layers 36, 37,
// 39, 40, 38, 44, 42, 34, 41, 43, 35 come out ordered 34 to 44: team panel frame first, home
// picture last.
std::vector<int> ControlIdsOfKind(ControlKind kind) {
    std::vector<const WindowControl*> rows;
    for (const WindowControl& c : WindowControlRows()) {
        if (c.kind == kind) rows.push_back(&c);
    }
    std::stable_sort(rows.begin(), rows.end(),
                     [](const WindowControl* a, const WindowControl* b) { return a->layer < b->layer; });
    std::vector<int> ids;
    for (const WindowControl* c : rows) ids.push_back(c->id);
    return ids;
}

// Walks the layout's rows in arrow-cycle order and gives each offered item the next free cell, so
// `places[i]` belongs to `items[i]` with no holes. Example: only items 1, 4 and 5 offered gives
// cells 0, 1 and 2, so item 5 starts the second row.
ItemGrid PackedItemGrid(bool large, int width, const bool (&offered)[15]) {
    ItemGrid grid;
    const auto& rows = large ? kLargeRows : kSmallRows;
    for (const auto& row : rows) {
        for (int item : row) {
            if (!offered[item]) continue;
            grid.places.push_back(ItemCell(static_cast<int>(grid.items.size()), large, width));
            grid.items.push_back(item);
        }
    }
    return grid;
}

// Built once from the table order. For the MenuButton rows, that order is slot 0 (Home) to slot 8.
const std::vector<int>& LeftMenuIds() {
    static const std::vector<int> kIds = [] {
        std::vector<int> ids;
        for (const WindowControl& c : WindowControlRows()) {
            if (c.menuSlot >= 0) ids.push_back(c.id);
        }
        return ids;
    }();
    return kIds;
}

}  // namespace komba
