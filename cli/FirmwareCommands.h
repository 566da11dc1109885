#pragma once
// The firmware commands of `komba`: the chooser's listing, flashing an image,
// writing a program card file, and checking an image file.
#include <cstdio>
#include <string>

#include "cli/CliHost.h"
#include "cli/Options.h"
#include "link/EscLink.h"

namespace komba {

// `inspect FILE`: no port needed.
int Inspect(const std::string& file, std::FILE* out, std::FILE* err);

// `firmware`, `flash` and `card` once the monitor has seen the device: an ESC
// ready or busy, or a program card (`card`), or an ESC the user declined.
// `shippedFolder`: an installed komba's read-only asset folder, also looked in
// (empty: none).
int RunFirmwareCommand(const CliOptions& o, EscLink& link, CliHost& host,
                       const std::string& assetFolder, const std::string& shippedFolder,
                       bool cardAttached, bool declined, std::FILE* out, std::FILE* err);

}  // namespace komba
