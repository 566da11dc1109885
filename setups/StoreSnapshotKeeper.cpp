/*
 * Keeps the ESC's held settings as an automatic setup in the user's store before each write, and
 * remembers the last setup kept and the last one kept for a firmware update. The store is made on
 * the first call to Store. A failed keep lets the write go on only when the ask callback agrees.
 */
#include "setups/StoreSnapshotKeeper.h"

namespace komba {

StoreSnapshotKeeper::StoreSnapshotKeeper(std::string folder, WriteAnyway ask)
    : folder_(std::move(folder)), ask_(std::move(ask)) {}

StoreSnapshotKeeper::~StoreSnapshotKeeper() = default;

SetupStore& StoreSnapshotKeeper::Store() {
    if (!store_) store_ = std::make_unique<SetupStore>(folder_);
    // Open runs on every call, not only the first, so a store that could not be opened before is
    // tried again.
    store_->Open();
    return *store_;
}

bool StoreSnapshotKeeper::KeepBeforeWrite(const EscSettings& held, WriteReason reason,
                                          std::string& problem) {
    problem.clear();
    Setup setup = SetupFromSettings(held, SetupValues::Held);
    SetupStore& store = Store();
    if (store.KeepAutomatic(setup, reason)) {
        lastKept_ = setup;
        if (reason == WriteReason::Flash) lastFlash_ = setup;
        return true;
    }
    problem = store.ProblemText();
    // The write goes on only when someone said so, never silently.
    return ask_ && ask_(problem);
}

std::string StoreSnapshotKeeper::LastKeptName() const {
    if (!lastKept_) return "";
    // Empty while nothing has been kept; otherwise, for example, 'name' (setup 12).
    return "'" + lastKept_->name + "' (setup " + std::to_string(lastKept_->id) + ")";
}

}  // namespace komba
