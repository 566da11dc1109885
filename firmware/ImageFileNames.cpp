/*
 * Tells an image or bundle name by the pattern's extension ".spg", compared case-sensitively,
 * needing a character before it and refusing any wildcard.
 */
#include "firmware/FirmwareImage.h"

namespace komba {

const char* const kImageFilePattern = "*.spg";

bool IsImageFileName(const std::string& name) {
    static const std::string kExtension = std::string(kImageFilePattern).substr(1);
    if (name.size() <= kExtension.size() || name.find_first_of("*?") != std::string::npos) {
        return false;
    }
    return name.compare(name.size() - kExtension.size(), kExtension.size(), kExtension) == 0;
}

}  // namespace komba
