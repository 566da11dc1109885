/*
 * Scans each row of the image for runs of pixels whose RGB is not zero. Each run adds a rectangle
 * one pixel high to the region.
 */
#include "app/panel/BitmapRegion.h"

#include <QColor>
#include <QRect>

namespace komba {

QRegion RegionFromImage(const QImage& image) {
    QRegion region;
    if (image.isNull()) {
        return region;
    }
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    for (int y = 0; y < rgb.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        int x = 0;
        while (x < rgb.width()) {
            // Alpha is masked off, so only RGB 0,0,0 counts as black. For example, the row black,
            // red, red, black adds a rectangle at x 1 with width 2.
            while (x < rgb.width() && (line[x] & 0x00ffffffu) == 0) {
                ++x;
            }
            const int start = x;
            while (x < rgb.width() && (line[x] & 0x00ffffffu) != 0) {
                ++x;
            }
            if (x > start) {
                region += QRect(start, y, x - start, 1);
            }
        }
    }
    return region;
}

}  // namespace komba
