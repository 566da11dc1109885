/*
 * Picks a button's normal and pointer pictures from the window control table, for image buttons
 * only, and gives an item button's normal picture as that item's caption.
 */
#include "app/controller/ButtonPictures.h"

#include "app/controller/WindowControlTable.h"
#include "settings/EscSettings.h"

namespace komba {

bool FindButtonPictures(int id, bool large, int profile, ButtonPictures& out) {
    const WindowControl* c = FindWindowControl(id);
    if (c == nullptr || c->kind != ControlKind::ImageButton) return false;
    if (id == kLayoutButton) {
        // The button shows the size it switches to.
        const int picture = large ? 567 : 614;
        out = {picture, picture};
        return true;
    }
    // Under the first stock profile the pointer picture is replaced only where the table gives a
    // nonzero stock one.
    const bool stock = profile == kProfileStock1 && c->stockPointerPicture != 0;
    out = {c->normalPicture, stock ? c->stockPointerPicture : c->pointerPicture};
    return true;
}

int ItemCaptionPicture(int item) {
    const int id = ItemButtonId(item);
    const WindowControl* c = id != 0 ? FindWindowControl(id) : nullptr;
    return c != nullptr ? c->normalPicture : 0;
}

}  // namespace komba
