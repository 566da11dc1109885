#pragma once
// What the ESC can truly hold, by the parameter catalogue: a reply whose fields
// fall outside it was damaged on the way and must not reach the settings record.
// The checks read raw reply buffers (the layouts of the 216, 211, 245, 215, 218
// and 208/209 replies) so that they run before anything is decoded.
#include <cstdint>
#include <string>
#include <vector>

namespace komba {

// The number of options the catalogue knows for parameter n (the most an ESC
// can offer); 0 for a number outside 1..14.
int FullOptionCount(int n);

// Single-reply checks, usable as the reply reader's field check.
bool VersionReplyReadable(const uint8_t* reply215);  // text bytes printable or 0
bool NameReplyReadable(const uint8_t* reply218);
bool OptionCountsPossible(const uint8_t* reply211);  // no count above the catalogue's
bool ChecksumReplyMarked(const uint8_t* reply);      // 208/209: byte 3 is 1

// Checks of one reply against the option counts of the same ESC. Each returns
// the labels of the parameters whose value is not one the ESC offers (empty
// when all are). Parameters the ESC does not have (count 0) are not checked.
std::vector<std::string> SettingsOutsideCounts(const uint8_t* reply216, const uint8_t* reply211);
// Custom values of the parameters whose custom option exists on this ESC must
// lie in the custom editor's range; 0 stands for a value never set.
std::vector<std::string> CustomOutsideRanges(const uint8_t* reply245, const uint8_t* reply211);

}  // namespace komba
