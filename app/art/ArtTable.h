#pragma once
// Every numbered picture of the program, with what it shows and its size in pixels.
#include <vector>

namespace komba {

enum class ArtKind {
    MenuButton,   // left menu and other command buttons with a text
    ItemCaption,  // setting item button and the item view's caption
    TeamDriver,   // large square driver button
    CloseIcon,
    LayoutIcon,
    Background,      // whole-window background
    Splash,          // shown while no ESC is connected
    Status,          // connection status corner picture
    ItemBackground,  // item view panel behind dial or bar
    Style,           // plate that holds the value text
    Knob,            // the dial with its knob at one position
    Chevron,         // one chevron of the bar
    DriftBar,
    DriftOn,
    DriftOff,
    AppIcon,  // the window's icon
};

// Which face of a picture: the normal one, the highlighted one, or the highlighted one of
// the firmware profile with its own image set.
enum class ArtFace { Normal, Alternate, AlternateProfile6 };

struct ArtEntry {
    int number;
    ArtKind kind;
    ArtFace face;
    const char* label;
    int width;
    int height;
    // Per kind: knob position, display style, chevron zone, large layout flag.
    int detail;
    // Drawn for the profile with its own image set.
    bool profile6;
};

// A button's two pictures; they must look different.
struct ArtPair {
    int normal;
    int alternate;
};

const std::vector<ArtEntry>& ArtTable();
const std::vector<ArtPair>& ArtPairs();
// Null when the number has no picture.
const ArtEntry* FindArt(int number);

}  // namespace komba
