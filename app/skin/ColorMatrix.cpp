/*
 * Builds 5x5 colour matrices and runs 8-bit RGBA pixels through them. Each channel is scaled to
 * 0..1, multiplied as the row [r g b a 1] against the matrix, then clamped and rounded back to
 * 0..255. The buffer overload repeats this pixel by pixel in place.
 */
#include "app/skin/ColorMatrix.h"

#include <cmath>

namespace komba {

ColorMatrix IdentityColorMatrix() {
    // Value-initialised to all zeros, so only the diagonal becomes 1 and every offset in row 4
    // stays 0.
    ColorMatrix m{};
    for (std::size_t i = 0; i < 5; ++i) {
        m[i][i] = 1.0;
    }
    return m;
}

ColorMatrix BrightenColorMatrix() {
    ColorMatrix m = IdentityColorMatrix();
    for (std::size_t c = 0; c < 3; ++c) {
        // Example: red 200 is 0.784, times 1.05 is 0.824, plus 0.05 is 0.874, which rounds to 223;
        // 255 goes over 1 and clamps back to 255.
        m[c][c] = 1.05;
        m[4][c] = 0.05;
    }
    return m;
}

ColorMatrix GreyColorMatrix() {
    ColorMatrix m = IdentityColorMatrix();
    const double weights[3] = {0.3, 0.59, 0.11};
    for (std::size_t in = 0; in < 3; ++in) {
        for (std::size_t out = 0; out < 3; ++out) {
            // Row `in` is the input channel, so every output column gets the same three weights
            // and R, G and B come out equal; row 3 stays identity, keeping alpha.
            m[in][out] = weights[in];
        }
    }
    return m;
}

std::array<std::uint8_t, 4> ApplyColorMatrix(const ColorMatrix& m,
                                             const std::array<std::uint8_t, 4>& rgba) {
    const double in[5] = {rgba[0] / 255.0, rgba[1] / 255.0, rgba[2] / 255.0,
                          rgba[3] / 255.0, 1.0};
    std::array<std::uint8_t, 4> out{};
    for (std::size_t j = 0; j < 4; ++j) {
        double v = 0.0;
        for (std::size_t i = 0; i < 5; ++i) {
            v += in[i] * m[i][j];
        }
        if (!(v > 0.0)) {  // also catches NaN from a broken matrix
            v = 0.0;
        } else if (v > 1.0) {
            v = 1.0;
        }
        out[j] = static_cast<std::uint8_t>(std::lround(v * 255.0));
    }
    return out;
}

bool ApplyColorMatrix(const ColorMatrix& m, std::uint8_t* rgba, std::size_t byteCount) {
    // Checked before any pixel is touched, so false leaves the buffer unchanged; a null buffer
    // with zero length passes and changes nothing.
    if (byteCount % 4 != 0 || (rgba == nullptr && byteCount != 0)) {
        return false;
    }
    for (std::size_t p = 0; p < byteCount; p += 4) {
        const auto out = ApplyColorMatrix(m, {rgba[p], rgba[p + 1], rgba[p + 2], rgba[p + 3]});
        for (std::size_t c = 0; c < 4; ++c) {
            rgba[p + c] = out[c];
        }
    }
    return true;
}

}  // namespace komba
