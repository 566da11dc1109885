#pragma once
// `komba setups ...` and `komba team ...`: the user's own library of setups in
// the data folder, the team settings stored in the asset folder's database, and
// the automatic snapshot kept before anything is written to the ESC.
#include <cstdio>
#include <optional>
#include <string>

#include "cli/Options.h"
#include "link/EscLink.h"
#include "link/SnapshotKeeper.h"
#include "setups/SetupStore.h"
#include "setups/StoreSnapshotKeeper.h"

namespace komba {

// The keeper of every command that writes to the ESC. It refuses when the
// settings cannot be kept, so a damaged or unwritable store stops the write
// instead of letting it lose the ESC's settings. It tells the user on `err`,
// with the other messages, under which name the settings were kept.
class CliSnapshotKeeper : public SnapshotKeeper {
public:
    CliSnapshotKeeper(const std::string& dataFolder, std::FILE* err);
    bool KeepBeforeWrite(const EscSettings& held, WriteReason reason,
                         std::string& problem) override;
    std::string LastKeptName() const override { return keeper_.LastKeptName(); }
    // The setup kept before the last firmware update, if one was.
    const std::optional<Setup>& LastFlashSnapshot() const {
        return keeper_.LastFlashSnapshot();
    }

private:
    StoreSnapshotKeeper keeper_;  // no question: a failure refuses the write
    std::FILE* err_;
};

// True for the actions that need the connected ESC (save, apply, diff against
// it, team apply); the others run on the files alone.
bool LibraryCommandNeedsEsc(const CliOptions& o);

// `setups diff` keeps exit status 1 for "different": a failure that would be 1
// for another command is 2 for it.
int ComparisonTrouble(const CliOptions& o, int status);

// A `setups` or `team` action that needs no ESC.
int RunLibraryCommand(const CliOptions& o, const std::string& assetFolder, std::FILE* out,
                      std::FILE* err);

// Before a command that writes to the ESC looks for it: the store that keeps
// the ESC's settings first can be used. -1 to go on, else the exit status (the
// problem and the way out were printed).
int CheckStoreBeforeWrite(const CliOptions& o, std::FILE* err);

// What can be checked before the ESC is looked for: the setup or team entry
// exists, a name to save is free. -1 to go on, else the exit status.
int PrepareLibraryCommandOnEsc(const CliOptions& o, const std::string& assetFolder,
                               std::FILE* err);

// A `setups` or `team` action once the ESC's settings have been read into
// `link.settings`; a write goes through the link's keeper.
int RunLibraryCommandOnEsc(const CliOptions& o, EscLink& link, const std::string& assetFolder,
                           std::FILE* out, std::FILE* err);

// `flash NAME --restore` when the flash failed: where the settings kept before
// it are, for a restore once a flash succeeds. Nothing when none were kept.
void TellWhereThePreFlashSettingsAre(const CliSnapshotKeeper& keeper, std::FILE* err);

// `flash NAME --restore` after "Download Success": reads the ESC again and
// sends the settings kept before the flash.
int RestoreAfterFlashCommand(EscLink& link, const CliSnapshotKeeper& keeper, std::FILE* out,
                             std::FILE* err);

}  // namespace komba
