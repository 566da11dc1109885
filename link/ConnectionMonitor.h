#pragma once
// The connection monitor: one tick every 500 ms opens the port, makes one poll
// exchange and whatever its answer calls for (identification, live values, the
// "Connect ESC?" question), and closes the port again.
#include "link/EscLink.h"

namespace komba {

constexpr int kMonitorPeriodMs = 500;
// Failed polls and failed opens after which an identified ESC counts as gone.
constexpr int kMaxMissedPolls = 3;
constexpr int kMaxFailedOpens = 5;

void OnMonitorTick(EscLink& link);

// What the ready status brings: the settings view shown (once) and the live
// values refreshed.
void ShowReadyView(EscLink& link);

// Reads that the monitor's identification, the read command and the check
// after a flash share: firmware name and profile, factory defaults, option
// counts (shown at once), custom defaults and identifiers; and the two firmware
// checksum words.
void ReadModelReplies(EscLink& link);
void ReadChecksums(EscLink& link);

// The identification that follows a confirmed programming request.
void IdentifyEsc(EscLink& link);

// The ESC has gone: the view is taken down and the identification forgotten.
void LoseEsc(EscLink& link, int previousProfile);

}  // namespace komba
