#pragma once
// "No File Read" and "No Related File" alone name no folder and no model: the
// racer would not know where to put which file. The line that follows them says
// both, the same in the window and on the command line.
#include <string>

#include "link/EscLink.h"

namespace komba {

class FirmwareChooser;

// The line after the chooser's `message` ("Looked in FOLDER for WHAT: ..."), for
// the ESC's firmware files or, with `card`, the attached card's files; empty for
// any other message.
std::string WhereLooked(const FirmwareChooser& chooser, const EscLink& link, bool card,
                        const std::string& message);

// `message` with the line of WhereLooked under it, where it has one.
std::string ChooserClosedText(const FirmwareChooser& chooser, const EscLink& link, bool card,
                              const std::string& message);

}  // namespace komba
