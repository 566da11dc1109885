#pragma once
// Pictures the program reads from files beside it: the settings panel's backgrounds and
// its row separator.
#include <QImage>
#include <QString>
#include <vector>

namespace komba {

struct RuntimeArt {
    QString fileName;  // relative to the res folder
    int width;
    int height;
};

// scroll_bg.bmp (large layout), scroll_bg800.bmp (small), status_bar.png.
const std::vector<RuntimeArt>& RuntimeArtFiles();

// The panel background: pure black only at the cut-off corners, since the panel's
// shape is taken from the pixels that are not pure black.
QImage DrawPanelBackground(int width, int height);
// The row separator: a thin line near the bottom on a transparent ground.
QImage DrawStatusBar(int width, int height);
QImage DrawRuntimeArt(const RuntimeArt& art);

}  // namespace komba
