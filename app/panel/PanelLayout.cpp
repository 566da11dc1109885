/*
 * Works out where each of the panel's 20 rows sits and what it is called, for the large and small
 * layouts chosen by a bool. Rows before kFirstItemRow are placed at a fixed pitch. Item rows take
 * their tops from per-layout tables and grow where TallRow says so. kRowItems links rows and item
 * numbers both ways, and the caption tables differ in indexing: kCaptions by row, kItemCaptions by
 * item.
 */
#include "app/panel/PanelLayout.h"

namespace komba {

const char* const kLegendText =
    "Pink color means the data is changed and data not updated to ESC.\n\n"
    "White color means the data is not changed or data updated to ESC.";

namespace {

// Six info rows, so each item table holds 14 entries indexed by row - kFirstItemRow.
constexpr int kInfoRows = kFirstItemRow - 1;

// Items in the order of rows 7..20.
constexpr int kRowItems[kPanelRows - kInfoRows] = {1, 2, 4, 5, 14, 6, 9, 8, 3, 11, 10, 12, 13, 7};

// The first top continues the info rows' pitch (4 + 22*6 = 136), and the gap is 34 after an
// ordinary row and 46 after a tall one, e.g. row 9 at 204 to row 10 at 250.
constexpr int kItemTopLarge[kPanelRows - kInfoRows] = {136, 170, 204, 250, 284, 330, 364,
                                                       398, 432, 478, 512, 546, 580, 614};
// Same rule in the small layout: 4 + 34*6 = 208, with the gap of 46 after each small-layout tall
// row.
constexpr int kItemTopSmall[kPanelRows - kInfoRows] = {208, 254, 300, 346, 380, 426, 460,
                                                       494, 528, 574, 608, 642, 676, 710};

struct Captions {
    const char* large;
    const char* small;
};

constexpr Captions kCaptions[kPanelRows] = {
    {"SOFTWARE VERSION", "SOFTWARE VERSION"},
    {"ESC TEMPERATURE", "ESC TEMPERATURE"},
    {"VOLTAGE", "VOLTAGE"},
    {"FIRMWARE VERSION", "FIRMWARE VERSION"},
    {"MODEL", "MODEL"},
    {"MOTOR ROTATION", "MOTOR ROTATION"},
    {"RUNNING MODE", "RUNNING\nMODE"},
    {"VOLTAGE CUTOFF", "VOLTAGE\nCUTOFF"},
    {"THROTTLE PUNCH", "THROTTLE\nPUNCH"},
    {"BRAKE STRENGTH", "BRAKE\nSTRENGTH"},
    {"INITAL BRAKE", "INITAL\nBRAKE"},
    {"DRAG BRAKE", "DRAG\nBRAKE"},
    {"OVERHEAT\nPROTECTION", "OVERHEAT\nPROTECTION"},
    {"NEUTRAL RANGE", "NEUTRAL RANGE"},
    {"BOOST TIMING", "BOOST\nTIMING"},
    {"TURBO TIMING", "TURBO\nTIMING"},
    {"TURBO SLOPE", "TURBO\nSLOPE"},
    {"BOOST START RPM", "BOOST\nSTART RPM"},
    {"TURBO DELAY", "TURBO\nDELAY"},
    {"THROTTLE PERCENT\nREVERSE", "THROTTLE PERCENT\nREVERSE"},
};

constexpr const char* kInfoCaptions[kInfoRows] = {
    "App Software Version", "ESC Temperature", "ESC Voltage",
    "ESC Firmware Version", "ESC Model",       "Motor Rotation",
};

// By item number 1..14.
constexpr const char* kItemCaptions[14] = {
    "Running Mode",
    "Threshold V/Cell Lipo Cut Off",
    "Phase Advance Control - PAC 3.0",
    "Vector Throttle Curve - VTC 3.0",
    "Percentage Braking - ABS",
    "Percent Drag Brake",
    "Throttle Percent Reverse",
    "Neutral Range",
    "Over Heat Protection",
    "Supercharger Slope Rate",
    "Supercharger Timing",
    "Boost Start RPM",
    "Supercharger Delay",
    "Boost Timing Acceleration",
};

// RowLayout, RowCaption and InitialCaption check this before indexing, so a bad row yields an
// empty result instead of reading past a table.
bool ValidRow(int row) {
    return row >= 1 && row <= kPanelRows;
}

// Two-line captions need the taller row; in the small layout "THROTTLE PERCENT"
// wraps once more and the last row needs three lines.
bool TallRow(int row, bool large) {
    if (row == 9 || row == 11 || row == 15) {
        return true;
    }
    return !large && (row == 7 || row == 8 || row == kPanelRows);
}

constexpr int kContentBottomMargin = 8;

}  // namespace

int PanelWidth(bool large) {
    return large ? 228 : 180;
}

RowGeometry RowLayout(int row, bool large) {
    RowGeometry g;
    // The default RowGeometry has all-zero rectangles.
    if (!ValidRow(row)) {
        return g;
    }
    const int width = PanelWidth(large);
    const int textWidth = large ? 100 : 76;
    const int valueX = large ? 108 : 84;
    if (row < kFirstItemRow) {
        const int i = row - 1;
        // Example: row 3 in the large layout has i = 2, top 48, height 14 and separator y 22*2 - 8
        // = 36.
        const int top = large ? 4 + 22 * i : 4 + 34 * i;
        const int height = large ? 14 : 26;
        g.caption = {4, top, textWidth, height};
        g.value = {valueX, top, textWidth, height};
        g.separator = {0, large ? 22 * i - 8 : 4 + 34 * i, width, 34};
        return g;
    }
    const int i = row - kFirstItemRow;
    const int top = large ? kItemTopLarge[i] : kItemTopSmall[i];
    // Example: row 9 large gives i = 2, top 204, tall, so height 38 and separator y 216.
    const bool tall = TallRow(row, large);
    const int height = tall ? 38 : 26;
    g.caption = {4, top, textWidth, height};
    g.value = {valueX, top, textWidth, height};
    g.separator = {0, tall ? top + 12 : top, width, 34};
    return g;
}

PanelRect BackgroundRect(bool large) {
    return large ? PanelRect{0, 0, 228, 1552} : PanelRect{0, 0, 180, 1952};
}

PanelRect LegendRect(bool large) {
    return large ? PanelRect{4, 648, 208, 128} : PanelRect{4, 760, 160, 232};
}

// Large: 648 + 128 + 8 = 784; small: 760 + 232 + 8 = 1000.
int PanelContentHeight(bool large) {
    const PanelRect legend = LegendRect(large);
    return legend.y + legend.height + kContentBottomMargin;
}

int ItemOfRow(int row) {
    if (row < kFirstItemRow || row > kPanelRows) {
        return 0;
    }
    return kRowItems[row - kFirstItemRow];
}

// Linear search; kRowItems holds each of 1..14 once, so this inverts ItemOfRow (item 14 is at
// index 4, giving row 11); any other item gives 0.
int RowOfItem(int item) {
    for (int i = 0; i < kPanelRows - kInfoRows; ++i) {
        if (kRowItems[i] == item) {
            return kFirstItemRow + i;
        }
    }
    return 0;
}

std::string RowCaption(int row, bool large) {
    if (!ValidRow(row)) {
        return "";
    }
    const Captions& c = kCaptions[row - 1];
    return large ? c.large : c.small;
}

// Item rows go through ItemOfRow into the item-indexed table, so row 11 (item 14) reads "Boost
// Timing Acceleration".
std::string InitialCaption(int row) {
    if (!ValidRow(row)) {
        return "";
    }
    if (row < kFirstItemRow) {
        return kInfoCaptions[row - 1];
    }
    return kItemCaptions[ItemOfRow(row) - 1];
}

}  // namespace komba
