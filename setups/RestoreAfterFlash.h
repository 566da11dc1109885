#pragma once
// After a firmware update the ESC holds the new firmware's defaults. The
// settings kept before the update are read back onto it: the ESC is read again
// (the new firmware may offer other option counts), the setup applied where
// the counts still match, and the result sent with the normal, verified send.
#include "settings/flows/SettingsFlows.h"
#include "setups/Setup.h"

namespace komba {

// `report` lists what was taken and what stays at the new defaults. The send
// keeps no snapshot of its own (see the definition). Done without a send when
// nothing could be taken.
FlowResult RestoreAfterFlash(EscLink& link, const Setup& before, ApplyReport& report);

}  // namespace komba
