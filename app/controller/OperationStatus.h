#pragma once
// What the window says while an operation on the port runs: what it waits for,
// how far the transfer is with the time left, which phase of a firmware update
// follows the transfer, and that the ESC (or the program card) must stay
// plugged in.
#include <cstdint>
#include <string>

#include "link/Host.h"

namespace komba {

// Seconds left of a transfer that went from `firstPercent` to `percent` in
// `elapsedMs`, rounded up; -1 while there is no progress to go by.
int TransferSecondsLeft(int firstPercent, int percent, int64_t elapsedMs);

struct OperationStatus {
    int percent = -1;            // -1 before a transfer reports progress
    int secondsLeft = -1;        // -1 without an estimate
    bool cancelOffered = false;  // the wait may be abandoned
    TransferPhase phase = TransferPhase::Sending;
    bool card = false;  // a program card is on the port, not an ESC
};

// The status line.
std::string OperationStatusText(const OperationStatus& status);

}  // namespace komba
