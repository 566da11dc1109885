#pragma once
// What the window says while an operation on the port runs: what it waits for
// or how far the transfer is with the time left, and that the ESC must stay
// plugged in.
#include <cstdint>
#include <string>

namespace komba {

// Seconds left of a transfer that went from `firstPercent` to `percent` in
// `elapsedMs`, rounded up; -1 while there is no progress to go by.
int TransferSecondsLeft(int firstPercent, int percent, int64_t elapsedMs);

// The status line. `percent` is -1 before a transfer reports progress;
// `secondsLeft` -1 without an estimate; `cancelOffered` while the wait may be
// abandoned.
std::string OperationStatusText(int percent, int secondsLeft, bool cancelOffered);

}  // namespace komba
