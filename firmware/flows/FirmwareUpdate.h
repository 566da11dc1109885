#pragma once
// The firmware update command and the internal-mode keyboard commands: which
// device is served, how the chooser is prepared for the ESC's model, the
// confirmation, the model rule for the loader's answer, and the messages.
#include <cstdint>
#include <string>

#include "firmware/flows/FirmwareContext.h"

namespace komba {

// The model rule: whether the loader's product id `p` may take the file `name`.
// A refusal may leave a mismatch text ("S", "R", "Pro", "Vizov Uvor").
bool AcceptLoaderProductId(uint8_t p, const std::string& name, bool internalMode,
                           const std::string& checksum2, std::string& mismatch);

// True when `code` is one of the checksum codes for which the model change writes
// no name (compared ignoring case).
bool IsNamelessChecksum(const std::string& code);

// The chooser's inputs for the attached ESC's model, as the update command sets
// them (the model chooser runs for a blank ESC).
void PrepareFirmwareChooser(FirmwareContext& c);

// The update command (button UPDATE FIRMWARE, key U in internal mode).
void UpdateFirmware(FirmwareContext& c);

// Keys 1 and 2 in internal mode: preselect firmware for family 13 or 1.
void PreselectFirmware(FirmwareContext& c, int family);

// Key K in internal mode with checksum "cc4d": change the ESC's model identity.
void ChangeModel(FirmwareContext& c);

// A key-down of the main window; true when the key was consumed.
bool OnFirmwareKey(FirmwareContext& c, char key);

}  // namespace komba
