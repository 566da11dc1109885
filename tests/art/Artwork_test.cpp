/*
 * Checks the picture resources from three sides: every ArtTable entry must load from ":/res/N.png"
 * at its recorded width and height; the table's numbers must be unique and match the list of
 * numbers the window uses; and selected pictures must meet pixel rules. Those rules are that
 * alternates differ from their normal picture, dial positions all differ, and backgrounds have
 * black ground. Loose files from KOMBA_RUNTIME_RES_DIR are checked the same way, by existence,
 * size and pixel samples.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QImage>
#include <QString>
#include <set>

#include "app/art/ArtTable.h"
#include "app/art/RuntimeArt.h"

namespace komba {
namespace {

// A number with no resource gives a null QImage, which every test here takes as "absent".
QImage LoadResource(int number) { return QImage(QStringLiteral(":/res/%1.png").arg(number)); }

TEST(Artwork, EveryNumberLoadsAtItsSize) {
    ASSERT_FALSE(ArtTable().empty());
    for (const auto& entry : ArtTable()) {
        const QImage image = LoadResource(entry.number);
        ASSERT_FALSE(image.isNull()) << entry.number;
        EXPECT_EQ(image.width(), entry.width) << entry.number;
        EXPECT_EQ(image.height(), entry.height) << entry.number;
    }
}

TEST(Artwork, NumbersAreUniqueAndUnknownOnesAreAbsent) {
    std::set<int> seen;
    for (const auto& entry : ArtTable()) {
        EXPECT_TRUE(seen.insert(entry.number).second) << entry.number;
    }
    // A number outside the table must be unknown both to FindArt and to the resource system, so
    // nothing is loadable that the table does not list.
    EXPECT_EQ(FindArt(1), nullptr);
    EXPECT_TRUE(LoadResource(1).isNull());
}

// The numbers the window and its panels load, as the window names them.
TEST(Artwork, WindowPicturesArePresent) {
    const int numbers[] = {
        // window icon, close, layout, left menu with profile 6's alternates
        7, 549, 567, 614, 271, 272, 573, 284, 285, 609, 282, 283, 607, 280, 281, 605, 274, 275, 571,
        278, 279, 604, 288, 289, 611, 286, 287, 610, 276, 277, 572,
        // item captions
        592, 593, 1125, 1126, 1111, 1112, 1117, 1118, 1113, 1114, 1156, 1157, 602, 603, 586, 587,
        588, 589, 1121, 1122, 1123, 1124, 1109, 1110, 1119, 1120, 1115, 1116,
        // custom, team and update pages
        566, 334, 335, 561, 564, 560, 563, 559, 562, 324, 325, 326, 327, 336, 337, 330, 331,
        // screens, item view, dial and bar, drift switch
        267, 548, 569, 613, 1106, 1107, 387, 418, 417, 606, 568, 420, 419, 745, 744, 544, 398, 422,
        423, 424, 425, 426, 427, 428, 429, 430, 871, 433, 434, 401, 432, 431};
    for (int n : numbers) {
        EXPECT_NE(FindArt(n), nullptr) << n;
        EXPECT_FALSE(LoadResource(n).isNull()) << n;
    }
    // Every listed number is found and table numbers are unique, so an equal count means the table
    // holds nothing else, provided the list repeats no number.
    EXPECT_EQ(ArtTable().size(), std::size(numbers));
}

TEST(Artwork, WholeWindowPicturesFitTheirLayout) {
    struct Case {
        int number;
        int width;
        int height;
    };
    // Three whole-window pictures for each of the two layout sizes; each must match its layout
    // exactly.
    const Case cases[] = {
        {267, 1024, 768}, {569, 1024, 768}, {1107, 1024, 768},
        {548, 800, 600},  {613, 800, 600},  {1106, 800, 600},
    };
    for (const auto& c : cases) {
        const QImage image = LoadResource(c.number);
        EXPECT_EQ(image.size(), QSize(c.width, c.height)) << c.number;
    }
}

TEST(Artwork, AlternatePicturesDifferFromNormal) {
    ASSERT_FALSE(ArtPairs().empty());
    for (const auto& pair : ArtPairs()) {
        const QImage normal = LoadResource(pair.normal);
        const QImage alternate = LoadResource(pair.alternate);
        ASSERT_FALSE(normal.isNull()) << pair.normal;
        ASSERT_FALSE(alternate.isNull()) << pair.alternate;
        EXPECT_EQ(normal.size(), alternate.size()) << pair.normal;
        // Both sides are converted to one format so that only the pixels decide whether the two
        // pictures differ.
        EXPECT_NE(normal.convertToFormat(QImage::Format_ARGB32),
                  alternate.convertToFormat(QImage::Format_ARGB32))
            << pair.normal << " / " << pair.alternate;
    }
}

// All pairs are compared: the 12 knobs give 12 × 11 / 2 = 66 comparisons.
TEST(Artwork, EveryDialPositionHasItsOwnPicture) {
    const int knobs[] = {544, 398, 422, 423, 424, 425, 426, 427, 428, 429, 430, 871};
    for (size_t i = 0; i < std::size(knobs); ++i) {
        const QImage a = LoadResource(knobs[i]).convertToFormat(QImage::Format_ARGB32);
        ASSERT_FALSE(a.isNull()) << knobs[i];
        for (size_t j = i + 1; j < std::size(knobs); ++j) {
            const QImage b = LoadResource(knobs[j]).convertToFormat(QImage::Format_ARGB32);
            EXPECT_NE(a, b) << knobs[i] << " and " << knobs[j];
        }
    }
}

TEST(Artwork, BackgroundsAreBlackGround) {
    // The sample sits one pixel in from the right edge at half height, e.g. (1022, 384) on a 1024
    // × 768 picture.
    for (int n : {267, 548, 1106, 1107}) {
        const QImage image = LoadResource(n);
        ASSERT_FALSE(image.isNull()) << n;
        // The middle of the right edge is plain ground.
        EXPECT_EQ(image.pixelColor(image.width() - 2, image.height() / 2).rgb(),
                  QColor(0, 0, 0).rgb())
            << n;
    }
}

TEST(Artwork, RuntimeFilesAreInTheBuildFolder) {
    const QString dir = QStringLiteral(KOMBA_RUNTIME_RES_DIR);
    // Exactly three loose files are expected beside the executable's build output.
    ASSERT_EQ(RuntimeArtFiles().size(), 3u);
    for (const auto& art : RuntimeArtFiles()) {
        const QString path = dir + QLatin1Char('/') + art.fileName;
        ASSERT_TRUE(QFile::exists(path)) << qPrintable(path);
        const QImage image(path);
        ASSERT_FALSE(image.isNull()) << qPrintable(path);
        EXPECT_EQ(image.size(), QSize(art.width, art.height)) << qPrintable(path);
    }
}

// The panel takes its shape from the pixels that are not pure black: its body must not
// be pure black, and its corners must be.
TEST(Artwork, PanelBackgroundKeepsItsBodyAndCutsItsCorners) {
    const QString dir = QStringLiteral(KOMBA_RUNTIME_RES_DIR);
    for (const char* name : {"scroll_bg.bmp", "scroll_bg800.bmp"}) {
        const QImage image(dir + QLatin1Char('/') + QLatin1String(name));
        ASSERT_FALSE(image.isNull()) << name;
        const QRgb black = qRgb(0, 0, 0);
        // Masking with 0xffffff drops the alpha byte, so only the colour decides whether a pixel
        // counts as black.
        EXPECT_EQ(image.pixel(0, 0) & 0xffffff, black & 0xffffff) << name;
        EXPECT_EQ(image.pixel(image.width() - 1, image.height() - 1) & 0xffffff, black & 0xffffff)
            << name;
        // Samples every 7th pixel starting 4 in from each edge, keeping clear of the corner cuts;
        // on an 800-wide picture x runs 4, 11, … up to 795.
        for (int y = 4; y < image.height() - 4; y += 7) {
            for (int x = 4; x < image.width() - 4; x += 7) {
                ASSERT_NE(image.pixel(x, y) & 0xffffff, black & 0xffffff)
                    << name << " at " << x << "," << y;
            }
        }
    }
}

}  // namespace
}  // namespace komba
