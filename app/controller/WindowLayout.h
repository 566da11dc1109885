#pragma once
// Where every control of the main window sits, for both window sizes and both
// display styles. Pure data: the window places its widgets from these rectangles.
#include <vector>

namespace komba {

struct Rect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    bool operator==(const Rect& o) const {
        return x == o.x && y == o.y && width == o.width && height == o.height;
    }
    bool operator!=(const Rect& o) const { return !(*this == o); }
};

// How an item's value is shown: a dial with a knob or a bar of chevrons. The numbers
// are those the window has always used for the two styles.
enum class DisplayStyle { Dial = 1, Bar = 2 };

// Controls that are panels rather than numbered dialog controls.
constexpr int kSettingsPanelId = 2001;
constexpr int kTeamPanelId = 2002;

constexpr int kLargeWidth = 1024;
constexpr int kLargeHeight = 768;
constexpr int kSmallWidth = 800;
constexpr int kSmallHeight = 600;

// The item button of item 1..14 (0 for anything else) and back (0 when `id` is none).
int ItemButtonId(int item);
int ItemOfButton(int id);

// The rectangle of control `id` in a layout; false for ids the control table does not
// place. The display style moves the item view's caption, plate and frame.
bool ControlRect(int id, bool large, int width, int height, DisplayStyle style, Rect& out);
// Every id ControlRect places, in a fixed order.
const std::vector<int>& LayoutControlIds();

// The settings panel (start-up and layout switch).
Rect SettingsPanelRect(bool large, int width, int height);
// The team-settings panel after a layout switch.
Rect TeamPanelRect(bool large, int width, int height);
// The connection status picture painted at the bottom left.
Rect ConnectionStatusRect(bool large, int width, int height);
// The settings frame picture as the painting of a connected window places it.
Rect PaintedSettingsFrameRect(bool large, int width, int height);
// Whether the window of a layout fits a screen's free area (room). A room of
// unknown size (0 by 0) takes either.
bool LayoutFits(bool large, int roomWidth, int roomHeight);
// Where a window of width by height goes in the screen's free area `room`:
// centred, and never with its top right corner (the close button) off it.
Rect PlaceWindow(const Rect& room, int width, int height);
// Filled length of the progress bar for a percent.
int ProgressFill(int percent, bool large);

}  // namespace komba
