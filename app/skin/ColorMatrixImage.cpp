/*
 * Converts a picture to byte-ordered RGBA and sends each scan line through the byte-buffer matrix
 * function, returning the converted copy.
 */
#include "app/skin/ColorMatrixImage.h"

namespace komba {

QImage ApplyColorMatrix(const QImage& picture, const ColorMatrix& m) {
    if (picture.isNull()) {
        return QImage();
    }
    QImage out = picture.convertToFormat(QImage::Format_RGBA8888);
    const auto rowBytes = static_cast<std::size_t>(out.width()) * 4;
    for (int y = 0; y < out.height(); ++y) {
        ApplyColorMatrix(m, out.scanLine(y), rowBytes);
    }
    return out;
}

}  // namespace komba
