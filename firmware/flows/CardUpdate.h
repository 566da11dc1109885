#pragma once
// Program card files (".pgd") and the card's own download protocol.
#include <cstdint>
#include <string>
#include <vector>

#include "firmware/flows/FirmwareContext.h"

namespace komba {

// How often the card's entry exchanges (235, 223) are tried before giving up.
constexpr int kCardEntryTries = 30;

// Each character of a card file as a 4-bit value (0 for a non-hex character).
std::vector<uint8_t> CardNibbles(const std::string& text);

// The chooser's inputs for the attached card: its kind's ".pgd" files.
void PrepareCardChooser(FirmwareContext& c);

// The program card update (the update command with a card attached).
void UpdateCard(FirmwareContext& c);

}  // namespace komba
