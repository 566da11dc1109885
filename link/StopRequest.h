#pragma once
// A request from outside the program (Ctrl-C, a terminate signal) to end the
// operation in progress. Nothing is torn down where the request arrives: long
// operations look at it at their safe points (between exchanges, never inside a
// loader record or a card transfer byte), return through their normal ending so
// that every port is drained, released and closed by its owner, and the front
// end then says what state the ESC is left in.
namespace komba {

// Async-signal-safe: only stores the signal number.
void RequestStop(int signal);
bool StopRequested();
// The signal that asked for the stop (0 when none did).
int StopSignal();
void ClearStopRequest();

}  // namespace komba
