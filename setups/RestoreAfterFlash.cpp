#include "setups/RestoreAfterFlash.h"

namespace komba {

namespace {

// Takes the link's keeper away for a scope and gives it back.
class KeeperSetAside {
public:
    explicit KeeperSetAside(EscLink& link) : link_(link), keeper_(link.keeper) {
        link_.keeper = nullptr;
    }
    ~KeeperSetAside() { link_.keeper = keeper_; }
    KeeperSetAside(const KeeperSetAside&) = delete;
    KeeperSetAside& operator=(const KeeperSetAside&) = delete;

private:
    EscLink& link_;
    SnapshotKeeper* keeper_;
};

}  // namespace

FlowResult RestoreAfterFlash(EscLink& link, const Setup& before, ApplyReport& report) {
    report = ApplyReport{};
    FlowResult result = ReadSettings(link);
    if (result.outcome != FlowOutcome::Done) return result;
    report = ApplySetup(before, link.settings);
    if (report.applied.empty() && !report.rotationApplied) return result;
    // No snapshot of this send: the ESC holds only the new firmware's defaults,
    // which DEFAULT SETTING gives back at any time, while the user's own settings
    // are the snapshot being restored. Keeping the defaults would only push an
    // older snapshot of that ESC out of the store's limit.
    KeeperSetAside aside(link);
    return SendSettings(link);
}

}  // namespace komba
