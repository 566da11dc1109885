#pragma once
// Before anything is written to the ESC (a send, a defaults load, a firmware
// update), the settings it holds are kept, so no write ever loses a setup. The
// flows call the keeper the front end gave the link; the front end decides
// where the settings go and what happens when they cannot be kept.
#include <string>

#include "settings/EscSettings.h"

namespace komba {

// Why settings are kept: the write that follows.
enum class WriteReason { Send, Defaults, Flash };

class SnapshotKeeper {
public:
    virtual ~SnapshotKeeper() = default;
    // Keeps `held` (the ESC's own values in the record). False when they could
    // not be kept and the write must not go on; `problem` then says why.
    virtual bool KeepBeforeWrite(const EscSettings& held, WriteReason reason,
                                 std::string& problem) = 0;
    // How the user finds what was kept last ("'before send 2026-…' (setup 5)"),
    // for a failed write's message; empty when nothing was kept.
    virtual std::string LastKeptName() const { return ""; }
};

}  // namespace komba
