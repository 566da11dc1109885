#pragma once
// Pixel helpers for the panel tests.
#include <QColor>
#include <QImage>

namespace komba {

// Pixels that read as the changed-value pink rather than a grey of white text on
// black; anti-aliased edges of pink glyphs count as well.
inline int CountPinkish(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            const QColor c = img.pixelColor(x, y);
            n += (c.red() - c.green() > 60 && c.blue() - c.green() > 30) ? 1 : 0;
        }
    }
    return n;
}

inline int CountLight(const QImage& img) {
    int n = 0;
    for (int y = 0; y < img.height(); ++y) {
        for (int x = 0; x < img.width(); ++x) {
            n += img.pixelColor(x, y).lightness() > 128 ? 1 : 0;
        }
    }
    return n;
}

}  // namespace komba
