#pragma once
// The command line of the escsim program.
#include <optional>
#include <string>
#include <vector>

#include "sim/EscProfile.h"
#include "sim/Faults.h"
#include "sim/ReplyChaos.h"

namespace komba::sim {

struct EscsimOptions {
    std::string profilePath;  // merged onto DefaultProfile()
    std::string device;       // serve this device instead of a new pseudo-terminal
    std::string link;         // symlink to the served path, removed on exit
    std::string logPath;      // one line per received frame
    std::string statePath;    // the profile after every change
    bool pace = false;        // reply at the wire speed of 19200 baud
    bool help = false;
    Faults faults;
    std::optional<CardKind> card;
    std::optional<EscState> start;
    ChaosSettings chaos;       // a hostile line between the ESC and the host
    std::string receivedPath;  // the image and the card data taken, written at exit
};

// `args` without the program name.
bool ParseEscsimOptions(const std::vector<std::string>& args, EscsimOptions& out,
                        std::string& error);
// DefaultProfile(), then the profile file, then --card and --start.
bool BuildProfile(const EscsimOptions& options, EscProfile& out, std::string& error);
std::string EscsimUsage();

}  // namespace komba::sim
