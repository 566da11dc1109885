#pragma once
// The snapshot keeper of the front ends: the ESC's settings go into the
// user's setups store as an automatic setup before every write. The store is
// opened at the first snapshot, so a front end that never writes never makes it.
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "link/SnapshotKeeper.h"
#include "setups/SetupStore.h"

namespace komba {

class StoreSnapshotKeeper : public SnapshotKeeper {
public:
    // Asked when the settings could not be kept, with the store's problem in
    // words; true lets the write go on without a snapshot. Without one the
    // write is refused.
    using WriteAnyway = std::function<bool(const std::string& problem)>;

    explicit StoreSnapshotKeeper(std::string folder, WriteAnyway ask = nullptr);
    ~StoreSnapshotKeeper() override;

    bool KeepBeforeWrite(const EscSettings& held, WriteReason reason,
                         std::string& problem) override;
    std::string LastKeptName() const override;

    // The setup kept before the last firmware update that was kept, for
    // restoring it once the new firmware runs.
    const std::optional<Setup>& LastFlashSnapshot() const { return lastFlash_; }
    // The last setup kept for any reason.
    const std::optional<Setup>& LastKept() const { return lastKept_; }
    // The store, opened on first use (its Problem says when it could not be).
    SetupStore& Store();

private:
    std::string folder_;
    WriteAnyway ask_;
    std::unique_ptr<SetupStore> store_;
    std::optional<Setup> lastFlash_;
    std::optional<Setup> lastKept_;
};

}  // namespace komba
