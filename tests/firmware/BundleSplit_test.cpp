/*
 * Checks SplitBundle, which cuts a text at each 'G' into up to kBundleSlots optional segments. A
 * table of parameterised cases covers edge cases, and one further test parses every slot as an
 * image. The table shows that a final segment without its closing 'G' is dropped, that segments
 * after the seventh are ignored, and that a segment longer than kImageTextLimit leaves its own
 * slot empty while later slots still fill.
 */
#include <gtest/gtest.h>

#include "firmware/FirmwareImage.h"
#include "tests/firmware/ImageTextBuilder.h"

namespace komba {
namespace {

struct SplitCase {
    const char* name;
    std::string text;
    // The expected slots 0..6; "-" marks an empty (absent) slot.
    std::array<std::string, kBundleSlots> slots;
};

// Failure output names the case instead of printing its text, which in FullSlot is kImageTextLimit
// characters long.
void PrintTo(const SplitCase& c, std::ostream* os) { *os << c.name; }

class SplitBundleCases : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitBundleCases, Slots) {
    const SplitCase& c = GetParam();
    auto slots = SplitBundle(c.text);
    for (int k = 0; k < kBundleSlots; ++k) {
        // "-" is a marker distinct from "", so EmptySegments can expect slots that are present but
        // hold an empty string.
        if (c.slots[k] == "-") {
            EXPECT_FALSE(slots[k].has_value()) << "slot " << k;
        } else {
            // ASSERT rather than EXPECT, because the next line dereferences the optional and must
            // not run on an empty one.
            ASSERT_TRUE(slots[k].has_value()) << "slot " << k;
            EXPECT_EQ(*slots[k], c.slots[k]) << "slot " << k;
        }
    }
}

// A segment of exactly the limit: FullSlot expects it kept whole, and OversizedSegmentRefused adds
// one more '7' to go one byte over.
const std::string kLongest(kImageTextLimit, '7');

INSTANTIATE_TEST_SUITE_P(
    Cases, SplitBundleCases,
    ::testing::Values(
        SplitCase{"Empty", "", {"-", "-", "-", "-", "-", "-", "-"}},
        SplitCase{"ThreeClosed", "AAGBBGCCG", {"AA", "BB", "CC", "-", "-", "-", "-"}},
        SplitCase{"LastNotClosed", "AAGBB", {"AA", "-", "-", "-", "-", "-", "-"}},
        SplitCase{"EmptySegments", "GG", {"", "", "-", "-", "-", "-", "-"}},
        SplitCase{"EighthSegmentIgnored", "0G1G2G3G4G5G6G7G8",
                  {"0", "1", "2", "3", "4", "5", "6"}},
        SplitCase{"FullSlot", kLongest + "GxG", {kLongest, "x", "-", "-", "-", "-", "-"}},
        SplitCase{"OversizedSegmentRefused", kLongest + "7GxG",
                  {"-", "x", "-", "-", "-", "-", "-"}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitBundle, SlotsParseAsImages) {
    std::string bundle;
    // Slot k gets k + 1 blocks, a last length of k and type byte k, so the three fields checked
    // below differ for every slot and show which segment landed where.
    for (int k = 0; k < kBundleSlots; ++k) {
        bundle += test::MakeImageText(test::MakeBlocksBody(k + 1, uint8_t(k)), uint8_t(k),
                                      test::kTestTrailer);
        bundle += 'G';
    }
    auto slots = SplitBundle(bundle);
    for (int k = 0; k < kBundleSlots; ++k) {
        ASSERT_TRUE(slots[k].has_value());
        FirmwareImage image;
        ASSERT_EQ(ParseImageText(*slots[k], image).status, ImageStatus::Ok) << "slot " << k;
        EXPECT_EQ(image.blockCount, k + 1);
        EXPECT_EQ(image.lastLength, k);
        EXPECT_EQ(image.typeByte, k);
    }
}

}  // namespace
}  // namespace komba
