/*
 * Checks CGdiPlusBitmapResource, which loads a picture from the application's resources by number,
 * by number and type, or by name or path, and exposes its size, raw bytes and decoded image. A
 * failed load, whether from an unknown number, a wrong type or bytes that do not decode, must
 * leave even a bitmap that held a picture empty.
 */
#include "app/skin/GdiPlusBitmap.h"

#include <gtest/gtest.h>

namespace komba {
namespace {

TEST(GdiPlusBitmapResource, LoadsByNumberFromResources) {
    CGdiPlusBitmapResource bmp;
    ASSERT_TRUE(bmp.Load(101));
    EXPECT_FALSE(bmp.IsEmpty());
    EXPECT_EQ(bmp.Width(), 8);
    EXPECT_EQ(bmp.Height(), 8);
    EXPECT_FALSE(bmp.Bytes().isEmpty());
    EXPECT_EQ(bmp.Image().pixelColor(3, 3), QColor(100, 150, 210));
    // ResourcePath maps a number to a PNG under the ":/res/" prefix.
    EXPECT_EQ(CGdiPlusBitmapResource::ResourcePath(613), QStringLiteral(":/res/613.png"));
}

TEST(GdiPlusBitmapResource, FailedLoadsLeaveItEmpty) {
    struct Case {
        const char* name;
        int number;
        const char* type;
    };
    const Case cases[] = {
        {"no such number", 999, "PNG"},
        {"no such type", 101, "BMP"},
        {"bytes that are no picture", 104, "PNG"},
    };
    for (const Case& c : cases) {
        CGdiPlusBitmapResource bmp;
        // Loading 102 first means the emptiness checked next comes from the failed load clearing a
        // held picture, not from a fresh object.
        ASSERT_TRUE(bmp.Load(102));
        EXPECT_FALSE(bmp.Load(c.number, QString::fromLatin1(c.type))) << c.name;
        EXPECT_TRUE(bmp.IsEmpty()) << c.name;
        EXPECT_TRUE(bmp.Bytes().isEmpty()) << c.name;
    }
}

TEST(GdiPlusBitmapResource, LoadsByNameAndReplacesThePicture) {
    CGdiPlusBitmapResource bmp;
    // A bare number string and a full resource path both load; an unknown name fails and clears
    // the picture.
    ASSERT_TRUE(bmp.Load(QStringLiteral("101")));
    EXPECT_EQ(bmp.Image().pixelColor(0, 0), QColor(100, 150, 210));
    ASSERT_TRUE(bmp.Load(QStringLiteral(":/res/102.png")));
    EXPECT_EQ(bmp.Image().pixelColor(0, 0), QColor(200, 60, 40));
    EXPECT_FALSE(bmp.Load(QStringLiteral("nothing")));
    EXPECT_TRUE(bmp.IsEmpty());
}

}  // namespace
}  // namespace komba
