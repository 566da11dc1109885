#pragma once
// Every control of the main window in one table: what it is, in which order the
// window creates it, where the layout puts it and which pictures a button wears.
// The window creates its widgets from it, the layout places from it and the button
// pictures are read from it, so a new control is one more row.
#include <vector>

#include "app/controller/WindowControls.h"
#include "app/controller/WindowLayout.h"

namespace komba {

enum class ControlKind {
    ImageButton,
    Picture,
    ProgressBar,
    List,
    DropDownList,
    Panel,
    TextButton,  // a plain button with its words, where no artwork exists
    TextField,   // a line of text the user edits
};

// The window a rectangle is computed for.
struct LayoutFrame {
    bool large = false;
    int width = 0;
    int height = 0;
    DisplayStyle style = DisplayStyle::Dial;
};

struct WindowControl;
// Where a control sits in a layout.
using PlaceFunction = Rect (*)(const WindowControl& control, const LayoutFrame& frame);

struct WindowControl {
    int id = 0;
    ControlKind kind = ControlKind::Picture;
    // Creation order: a control made earlier lies under a later one until the window
    // raises the controls that take presses.
    int layer = 0;
    // Null for the panels, which are placed on their own (start-up and layout switch
    // differ for the team panel).
    PlaceFunction place = nullptr;
    // Image buttons: the normal picture and the one under the pointer; 0 where the
    // picture depends on the layout and code chooses it. Pictures: the one loaded once
    // at start-up, 0 for those whose picture changes with what they show.
    int normalPicture = 0;
    int pointerPicture = 0;
    // The picture under the pointer with the STO1 firmware's own look; 0 when that
    // firmware keeps pointerPicture.
    int stockPointerPicture = 0;
    int item = 0;       // 1..14 for the button of a setting item
    int menuSlot = -1;  // 0..8 down the left menu, -1 elsewhere
    bool shownAtStart = false;
    const char* text = nullptr;  // a text button's words
};

// The rows in layout order (the order the controls are placed and their pictures
// loaded in).
const std::vector<WindowControl>& WindowControlRows();
// The row of `id`, or null.
const WindowControl* FindWindowControl(int id);
// The ids of one kind in creation order.
std::vector<int> ControlIdsOfKind(ControlKind kind);
// The nine left-menu buttons, top to bottom.
const std::vector<int>& LeftMenuIds();
// The setup page's item buttons of the offered items (count above 0) placed in the
// grid's order from its first cell on, so an ESC without some items leaves no holes;
// parallel vectors of item numbers and their places.
struct ItemGrid {
    std::vector<int> items;
    std::vector<Rect> places;
};
ItemGrid PackedItemGrid(bool large, int width, const bool (&offered)[15]);

}  // namespace komba
