#pragma once
// Colour matrices applied to straight (not premultiplied) RGBA pixels, as the
// skinned buttons use them for their hot and disabled looks. No Qt here.
#include <array>
#include <cstddef>
#include <cstdint>

namespace komba {

// Row-vector convention: [r g b a 1] * m, channels scaled to 0..1. Row 4 holds
// the offsets added to each output channel.
using ColorMatrix = std::array<std::array<double, 5>, 5>;

ColorMatrix IdentityColorMatrix();
// Red, green and blue times 1.05 plus 0.05: a slightly brighter picture.
ColorMatrix BrightenColorMatrix();
// Every colour channel becomes 0.3 R + 0.59 G + 0.11 B; alpha is kept.
ColorMatrix GreyColorMatrix();

// One pixel through the matrix; results are clamped to 0..1 and rounded to
// the nearest 8-bit value.
std::array<std::uint8_t, 4> ApplyColorMatrix(const ColorMatrix& m,
                                             const std::array<std::uint8_t, 4>& rgba);

// Every pixel of a tightly packed R, G, B, A byte buffer, in place. Returns false
// (and leaves the buffer alone) when the length is not a whole number of pixels
// or the buffer is missing.
bool ApplyColorMatrix(const ColorMatrix& m, std::uint8_t* rgba, std::size_t byteCount);

}  // namespace komba
