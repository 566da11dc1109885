#pragma once
// The shape a picture gives a window: every pixel that is not pure black.
#include <QImage>
#include <QRegion>

namespace komba {

// Built row by row from runs of non-black pixels; a null image gives an empty region.
QRegion RegionFromImage(const QImage& image);

}  // namespace komba
