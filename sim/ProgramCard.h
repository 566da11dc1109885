#pragma once
// A program card's loader: 235 opens it, 223 prepares it, each 207 announces two
// data bytes, 253 stores a page and 14 closes it. Every data byte and the data
// count at each page store are kept so tests can compare them with the file.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "sim/EscProfile.h"

namespace komba::sim {

class ProgramCard {
public:
    // True while the next byte is data announced by 207, whatever its value.
    bool ExpectsData() const { return dataLeft_ > 0; }
    // Keeps the byte and answers it as a card of the given kind does.
    std::vector<uint8_t> Data(uint8_t byte, CardData answer = CardData::Echo);

    // False when `code` is no card command; otherwise `reply` is the answer
    // (empty: none). Outside the loader only 235 is understood.
    bool Command(uint8_t code, bool silent, std::vector<uint8_t>& reply);

    const std::vector<uint8_t>& Received() const { return data_; }
    const std::vector<size_t>& PageStores() const { return stores_; }

private:
    bool open_ = false;  // from 235 to 14
    int dataLeft_ = 0;
    std::vector<uint8_t> data_;
    std::vector<size_t> stores_;
};

}  // namespace komba::sim
