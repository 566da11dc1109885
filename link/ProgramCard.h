#pragma once

namespace komba {

// The program card the monitor met. The number is also the card's page length:
// it stores a page after this many 16-byte rows and one more.
enum class ProgramCard { None = 0, Led = 3, Lcd = 7 };
constexpr int PageRowsBeforeStore(ProgramCard card) { return static_cast<int>(card); }

}  // namespace komba
