#pragma once
// The command line of the mkspg program.
#include <string>
#include <vector>

#include "sim/EscProfile.h"
#include "sim/TestFirmware.h"

namespace komba::sim {

struct MkspgOptions {
    bool card = false;  // a ".pgd" program card file instead of an image
    CardKind cardKind = CardKind::None;
    SpgRequest image;
    PgdRequest cardFile;
    std::string output;
    bool help = false;
};

// `args` without the program name.
bool ParseMkspgOptions(const std::vector<std::string>& args, MkspgOptions& out,
                       std::string& error);
std::string MkspgUsage();

}  // namespace komba::sim
