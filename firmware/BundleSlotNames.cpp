/*
 * Display and file names of the six bundle slots, in slot order.
 */
#include "firmware/FirmwareImage.h"

namespace komba {

const char* const kBundleSlotNames[6] = {
    "(drift)V28.spg", "(Rock)V28.spg", "(Mod1)V28.spg",
    "(Mod2)V28.spg",  "(stock0)V28.spg", "(stock1)V28.spg",
};

}  // namespace komba
