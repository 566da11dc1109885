#include "link/discovery/PortName.h"

#include <limits>

namespace komba {

int PortNumberFromName(const std::string& name) {
    constexpr size_t kPrefixLength = 3;
    if (name.size() <= kPrefixLength) return -1;
    long long number = 0;
    size_t i = kPrefixLength;
    for (; i < name.size() && name[i] >= '0' && name[i] <= '9'; ++i) {
        number = number * 10 + (name[i] - '0');
        if (number > std::numeric_limits<int>::max()) return -1;
    }
    // Without a digit the name names no port; reading it as 0 would pick a wrong one.
    return i == kPrefixLength ? -1 : static_cast<int>(number);
}

}  // namespace komba
