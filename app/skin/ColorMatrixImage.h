#pragma once
// The colour matrices on Qt images.
#include "app/skin/ColorMatrix.h"

#include <QImage>

namespace komba {

// A copy of the picture with every pixel through the matrix, in straight RGBA so
// that alpha does not scale the colours first. A null picture gives a null one.
QImage ApplyColorMatrix(const QImage& picture, const ColorMatrix& m);

}  // namespace komba
