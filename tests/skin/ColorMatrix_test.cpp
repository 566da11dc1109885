/*
 * Checks the colour-matrix transforms on single RGBA pixels, on raw byte buffers and on QImages.
 * Two tables pair input pixels with expected outputs for the brighten and grey matrices, and
 * ExpectTable runs a matrix over one table. The buffer and image tests reuse those same values, so
 * a change to either formula shows up in several tests at once. Further tests pin the identity
 * matrix, clamping at zero, refusal of partial pixels and straight alpha in images.
 */
#include "app/skin/ColorMatrix.h"
#include "app/skin/ColorMatrixImage.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QImage>

#include <vector>

namespace komba {
namespace {

using Px = std::array<std::uint8_t, 4>;

// A labelled input pixel and its expected result, both in R, G, B, A order.
struct PixelCase {
    const char* name;
    Px in;
    Px out;
};

// Brighter: c * 1.05 + 0.05 * 255, rounded, clamped at 255; alpha as it was.
const PixelCase kBrighten[] = {
    {"black gets the offset", {0, 0, 0, 255}, {13, 13, 13, 255}},
    {"mid values", {100, 20, 200, 255}, {118, 34, 223, 255}},
    {"just below the top", {230, 230, 230, 255}, {254, 254, 254, 255}},
    {"clamped at the top", {231, 250, 255, 255}, {255, 255, 255, 255}},
    {"alpha kept", {100, 100, 100, 128}, {118, 118, 118, 128}},
    {"fully transparent stays so", {0, 0, 0, 0}, {13, 13, 13, 0}},
};

// Grey: every colour channel 0.3 R + 0.59 G + 0.11 B; alpha as it was.
const PixelCase kGrey[] = {
    {"black", {0, 0, 0, 255}, {0, 0, 0, 255}},
    {"white stays white", {255, 255, 255, 255}, {255, 255, 255, 255}},
    {"pure green", {0, 255, 0, 255}, {150, 150, 150, 255}},
    {"pure blue", {0, 0, 255, 255}, {28, 28, 28, 255}},
    {"mixed", {10, 20, 30, 200}, {18, 18, 18, 200}},
    {"mixed, rounded down", {200, 100, 40, 7}, {123, 123, 123, 7}},
    {"pink", {255, 85, 180, 255}, {146, 146, 146, 255}},
};

void ExpectTable(const ColorMatrix& m, const PixelCase* cases, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        const PixelCase& c = cases[i];
        EXPECT_EQ(ApplyColorMatrix(m, c.in), c.out) << c.name;
    }
}

// Worked values: 100 * 1.05 + 12.75 = 117.75 gives 118, so rounding is to nearest. 230 is the
// largest input kept below the top (254.25 gives 254), while 231 gives 255.3 and clamps.
TEST(ColorMatrix, BrightenOnPixels) {
    ExpectTable(BrightenColorMatrix(), kBrighten, std::size(kBrighten));
}

// Worked value for pink: 76.5 + 50.15 + 19.8 = 146.45, giving 146; green alone is 0.59 * 255 =
// 150.45, giving 150.
TEST(ColorMatrix, GreyOnPixels) {
    ExpectTable(GreyColorMatrix(), kGrey, std::size(kGrey));
}

TEST(ColorMatrix, IdentityKeepsEveryValue) {
    // Every byte value goes through all four channels, with green running the other way and alpha
    // at half, so any mixing between channels or any rounding slip shows.
    for (int v = 0; v < 256; ++v) {
        const auto b = static_cast<std::uint8_t>(v);
        const Px px{b, static_cast<std::uint8_t>(255 - v), b, static_cast<std::uint8_t>(v / 2)};
        ASSERT_EQ(ApplyColorMatrix(IdentityColorMatrix(), px), px) << v;
    }
}

TEST(ColorMatrix, NegativeResultsClampAtZero) {
    ColorMatrix m = IdentityColorMatrix();
    m[4][0] = -0.5;  // takes half the range off red
    // 100 - 127.5 is negative and clamps to 0; 255 - 127.5 = 127.5 becomes 128, so a half rounds
    // up.
    EXPECT_EQ(ApplyColorMatrix(m, Px{100, 50, 50, 255}), (Px{0, 50, 50, 255}));
    EXPECT_EQ(ApplyColorMatrix(m, Px{255, 50, 50, 255}), (Px{128, 50, 50, 255}));
}

TEST(ColorMatrix, BufferTakesEveryPixelInPlace) {
    // The grey table's inputs are packed back to back, and each 4-byte group must come out as its
    // own table row, written into the same buffer.
    std::vector<std::uint8_t> buf;
    for (const auto& c : kGrey) {
        buf.insert(buf.end(), c.in.begin(), c.in.end());
    }
    ASSERT_TRUE(ApplyColorMatrix(GreyColorMatrix(), buf.data(), buf.size()));
    for (std::size_t i = 0; i < std::size(kGrey); ++i) {
        const Px got{buf[4 * i], buf[4 * i + 1], buf[4 * i + 2], buf[4 * i + 3]};
        EXPECT_EQ(got, kGrey[i].out) << kGrey[i].name;
    }
}

TEST(ColorMatrix, BufferRefusesPartialPixelsAndMissingData) {
    // Five bytes hold one pixel and a partial one, so the whole call is refused and no byte
    // changes. A null pointer with a nonzero length is refused, but null with length 0 is accepted
    // as nothing to do.
    std::vector<std::uint8_t> buf{10, 20, 30, 40, 50};
    const auto before = buf;
    EXPECT_FALSE(ApplyColorMatrix(GreyColorMatrix(), buf.data(), buf.size()));
    EXPECT_EQ(buf, before);
    EXPECT_FALSE(ApplyColorMatrix(GreyColorMatrix(), nullptr, 4));
    EXPECT_TRUE(ApplyColorMatrix(GreyColorMatrix(), nullptr, 0));
}

TEST(ColorMatrix, ImageUsesStraightAlpha) {
    // A half-transparent pixel: its colour must not be scaled by alpha first.
    QImage img(2, 1, QImage::Format_ARGB32);
    img.setPixelColor(0, 0, QColor(100, 20, 200, 128));
    img.setPixelColor(1, 0, QColor(231, 0, 0, 255));
    // The first pixel must match the table's mid-values row, which holds only if colour is
    // transformed without first being scaled by alpha 128. The second shows red clamping at 255
    // while its zero channels take the 13 offset.
    const QImage out = ApplyColorMatrix(img, BrightenColorMatrix());
    ASSERT_EQ(out.size(), img.size());
    EXPECT_EQ(out.pixelColor(0, 0), QColor(118, 34, 223, 128));
    EXPECT_EQ(out.pixelColor(1, 0), QColor(255, 13, 13, 255));
    // A null image gives back a null image.
    EXPECT_TRUE(ApplyColorMatrix(QImage(), GreyColorMatrix()).isNull());
}

}  // namespace
}  // namespace komba
