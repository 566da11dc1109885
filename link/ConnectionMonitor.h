#pragma once
// The connection monitor: one tick every 500 ms opens the port, makes one poll
// exchange and whatever its answer calls for (identification, live values, the
// "Connect ESC?" question), and closes the port again.
#include "link/EscLink.h"
#include "link/RecordReads.h"

namespace komba {

constexpr int kMonitorPeriodMs = 500;
// Failed polls and failed opens after which an identified ESC counts as gone.
constexpr int kMaxMissedPolls = 3;
constexpr int kMaxFailedOpens = 5;

void OnMonitorTick(EscLink& link);

// What the ready status brings: the settings view shown (once) and the live
// values refreshed.
void ShowReadyView(EscLink& link);
// The ESC came back ready after a flash: the poll alternation and the waiting
// count start over and the view comes up.
void ShowReadyAfterFlash(EscLink& link);

// Whether the identified ESC is ready for a command, on the command's open port.
// The monitor's last poll may have said otherwise from a single damaged reply,
// so an ESC it holds not ready is polled once more; a ready answer clears that.
bool ConfirmReady(EscLink& link);

// The identification that follows a confirmed programming request. False when
// a reply did not count: the record is left as it was, the problem is traced and
// kept in the monitor's identifyProblem (the front end is asked to draw again when
// it changes), and the next tick tries again.
bool IdentifyEsc(EscLink& link);

// The ESC has gone: the view is taken down and the identification forgotten.
void LoseEsc(EscLink& link, int previousProfile);

}  // namespace komba
