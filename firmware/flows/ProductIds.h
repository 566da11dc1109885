#pragma once
// The ESCs' product ids as the loader reports them and the model change writes
// them: the high digit is the family (13 Solvanta, 1 Zelvaron), the low digit the
// variant.
#include <cstdint>

namespace komba {

constexpr uint8_t kProductSolvantaS = 0xD7;
constexpr uint8_t kProductSolvantaR = 0xD8;
constexpr uint8_t kProductSolvantaScr = 0xD9;
constexpr uint8_t kProductSolvantaP = 0xDA;
constexpr uint8_t kProductZelvaronP = 0x1A;
constexpr uint8_t kProductZelvaronP1 = 0x1B;

}  // namespace komba
