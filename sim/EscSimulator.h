#pragma once
// The simulated ESC: takes command frames as the host writes them and returns
// the replies the ESC would send, keeping what the writes store. It models the
// protocol only; serving it on a terminal is EscsimServer's job.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/EscProfile.h"
#include "sim/Faults.h"
#include "sim/ProfileText.h"

namespace komba::sim {

class EscSimulator {
public:
    explicit EscSimulator(EscProfile profile = DefaultProfile(), Faults faults = {});

    // One complete command frame in (1, 2 or 4 bytes), the reply out (empty: no reply).
    std::vector<uint8_t> HandleFrame(const std::vector<uint8_t>& frame);

    // Current stored state: settings and custom values change with writes, the
    // state with the acknowledgement of a waiting ESC.
    const EscProfile& Profile() const { return profile_; }
    const std::vector<std::vector<uint8_t>>& ReceivedFrames() const { return received_; }
    // Confirmation done: polls get 3-byte replies.
    bool Programming() const { return programming_; }
    // An exitOn fault fired; every later frame goes unanswered.
    bool ExitRequested() const { return exitRequested_; }
    // The stopAfterPolls fault fired; every later frame goes unanswered.
    bool Unplugged() const { return unplugged_; }
    // Goes up whenever Profile() changes, so a server knows when to save it.
    uint64_t Revision() const { return revision_; }

private:
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& frame);
    std::vector<uint8_t> Poll(uint8_t code) const;
    std::vector<uint8_t> Confirm();
    std::vector<uint8_t> Write(const std::vector<uint8_t>& frame);
    uint8_t PollStatus() const;

    EscProfile profile_;
    Faults faults_;
    std::vector<std::vector<uint8_t>> received_;
    std::map<uint8_t, int> receipts_;  // per command, for exitOn
    int polls_ = 0;
    int writes_ = 0;
    int confirmRun_ = 0;  // consecutive 213s while ready
    bool programming_ = false;
    bool exitRequested_ = false;
    bool unplugged_ = false;
    uint64_t revision_ = 0;
};

}  // namespace komba::sim
