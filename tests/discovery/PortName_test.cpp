#include "link/discovery/PortName.h"

#include <gtest/gtest.h>

namespace komba {
namespace {

struct NameCase {
    const char* name;
    int number;
};

void PrintTo(const NameCase& c, std::ostream* os) { *os << '"' << c.name << '"'; }

class PortNameTest : public ::testing::TestWithParam<NameCase> {};

TEST_P(PortNameTest, ReadsNumberAfterThreeCharacterPrefix) {
    EXPECT_EQ(PortNumberFromName(GetParam().name), GetParam().number) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(Names, PortNameTest,
                         ::testing::Values(NameCase{"COM12", 12}, NameCase{"COM3", 3},
                                           NameCase{"XYZ3", 3}, NameCase{"com007", 7},
                                           NameCase{"COM0", 0}, NameCase{"COM5x", 5},
                                           NameCase{"COM256", 256},
                                           // No number after the prefix names no port.
                                           NameCase{"COM", -1}, NameCase{"CO", -1},
                                           NameCase{"", -1}, NameCase{"COMx1", -1},
                                           NameCase{"COM-4", -1}, NameCase{"COM 4", -1},
                                           NameCase{"COM99999999999", -1}));

}  // namespace
}  // namespace komba
