/*
 * Cuts a bundle's text at each 'G' into at most kBundleSlots slots.
 */
#include "firmware/FirmwareImage.h"

namespace komba {

std::array<std::optional<std::string>, kBundleSlots> SplitBundle(const std::string& text) {
    constexpr char kSeparator = 'G';  // never a hexadecimal digit
    std::array<std::optional<std::string>, kBundleSlots> slots;
    size_t start = 0;
    for (int k = 0; k < kBundleSlots; ++k) {
        size_t end = text.find(kSeparator, start);
        if (end == std::string::npos) break;
        // An oversized part leaves its slot empty but the cut moves on; text after the last 'G' is
        // never taken, so "aGbbG" gives "a" and "bb".
        if (end - start <= kImageTextLimit) slots[k] = text.substr(start, end - start);
        start = end + 1;
    }
    return slots;
}

}  // namespace komba
