#pragma once
// Draws a setup sheet (what it says is decided in setups/SetupSheet) on one A4
// page, as PDF through Qt's own PDF writer or as a PNG picture. Needs QtGui
// only: where no QGuiApplication runs (the command line), one is made for the
// drawing on the offscreen platform, so no display is needed.
#include <string>

#include "setups/SetupSheet.h"

namespace komba {

// The PNG's resolution: an A4 page of 1240 x 1754 pixels.
constexpr int kSheetPngDotsPerInch = 150;

// The file's bytes; false with the reason when the page could not be drawn.
bool RenderSheet(const SheetContent& sheet, SheetFormat format, std::string& bytes,
                 std::string& why);

}  // namespace komba
