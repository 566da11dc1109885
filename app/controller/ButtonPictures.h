#pragma once
// The pictures of the main window's buttons: normal and under the pointer.
namespace komba {

struct ButtonPictures {
    int normal = 0;
    int alternate = 0;
};

// Pictures of button `id` for a layout and firmware profile; false for ids without
// a picture of their own.
bool FindButtonPictures(int id, bool large, int profile, ButtonPictures& out);
// Caption picture of item 1..14 (0 for anything else).
int ItemCaptionPicture(int item);

}  // namespace komba
