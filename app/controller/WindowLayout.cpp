/*
 * Works out where controls and the window go by reading the control table: item buttons and item
 * numbers map both ways, and a control's rectangle comes from its row's place function on the
 * layout frame. The panels, status picture and painted frame use fixed formulas of the window size
 * instead.
 */
#include "app/controller/WindowLayout.h"

#include "app/controller/WindowControlTable.h"

#include <algorithm>

namespace komba {

int ItemButtonId(int item) {
    // Item 0 means no item; without this check any row with no item set would match.
    if (item == 0) return 0;
    for (const WindowControl& c : WindowControlRows()) {
        if (c.item == item) return c.id;
    }
    return 0;
}

int ItemOfButton(int id) {
    const WindowControl* c = FindWindowControl(id);
    return c != nullptr ? c->item : 0;
}

bool ControlRect(int id, bool large, int w, int h, DisplayStyle style, Rect& out) {
    const WindowControl* c = FindWindowControl(id);
    // Panels have no place function, so they return false here and are placed through
    // SettingsPanelRect and TeamPanelRect.
    if (c == nullptr || c->place == nullptr) return false;
    out = c->place(*c, LayoutFrame{large, w, h, style});
    return true;
}

const std::vector<int>& LayoutControlIds() {
    // Built once, in the table's layout order.
    static const std::vector<int> kIds = [] {
        std::vector<int> ids;
        for (const WindowControl& c : WindowControlRows()) {
            if (c.place != nullptr) ids.push_back(c.id);
        }
        return ids;
    }();
    return kIds;
}

Rect SettingsPanelRect(bool large, int w, int h) {
    return large ? Rect{w - w / 4 + 28, 58, w / 4 - 28, h - 146}
                 : Rect{w - w / 4 + 20, 46, w / 4 - 20, h - 116};
}

Rect TeamPanelRect(bool large, int w, int h) {
    return large ? Rect{w - w / 2 + 8, 48, w / 4 - 8, h - 110}
                 : Rect{w - w / 2 + 8, 42, w / 4 - 8, h - 100};
}

Rect ConnectionStatusRect(bool large, int, int h) {
    return large ? Rect{0, h - 150, 232, 136} : Rect{0, h - 118, 182, 106};
}

Rect PaintedSettingsFrameRect(bool large, int w, int h) {
    return large ? Rect{w - w / 4 + 20, 100, w / 4 - 10, h - 208}
                 : Rect{w - w / 4 + 10, 32, w / 4 - 10, h - 70};
}

bool LayoutFits(bool large, int roomWidth, int roomHeight) {
    if (roomWidth <= 0 || roomHeight <= 0) return true;
    const int w = large ? kLargeWidth : kSmallWidth;
    const int h = large ? kLargeHeight : kSmallHeight;
    return w <= roomWidth && h <= roomHeight;
}

Rect PlaceWindow(const Rect& room, int width, int height) {
    int x = room.x + (room.width - width) / 2;
    int y = room.y + (room.height - height) / 2;
    // Too big a window keeps its title bar and close button in reach: its top and
    // right edge stay on the screen, whatever then lies past the left and bottom.
    x = std::max(std::min(x, room.x + room.width - width), room.x + std::min(0, room.width - width));
    y = std::max(y, room.y);
    return Rect{x, y, width, height};
}

int ProgressFill(int percent, bool large) {
    // The bar never fills beyond its own width.
    percent = percent < 0 ? 0 : (percent > 100 ? 100 : percent);
    // Example: 50 percent on the large layout fills 222 * 50 / 100 = 111.
    return (large ? 222 : 172) * percent / 100;
}

}  // namespace komba
