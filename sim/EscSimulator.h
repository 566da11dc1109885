#pragma once
// The simulated ESC: takes command frames as the host writes them and returns
// the replies the ESC would send, keeping what the writes store. It models the
// protocol only; serving it on a terminal is EscsimServer's job.
//
// Loader: a 220 in programming mode (or from a busy ESC, or inside the loader)
// lets the next 214 open the loader, which answers 214 with its product id,
// takes the records and is left by 221. The ESC then restarts ready and in
// programming mode, its 208 checksum (FirmwareChecksum) that of the image received.
// A program card profile answers the card's own commands instead.
#include <cstddef>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "sim/EscLoader.h"
#include "sim/EscProfile.h"
#include "sim/Faults.h"
#include "sim/Framing.h"
#include "sim/ProfileText.h"
#include "sim/ProgramCard.h"

namespace komba::sim {

class EscSimulator {
public:
    explicit EscSimulator(EscProfile profile = DefaultProfile(), Faults faults = {});

    // One complete command frame in (1, 2 or 4 bytes), the reply out (empty: no reply).
    std::vector<uint8_t> HandleFrame(const std::vector<uint8_t>& frame);
    // The frame as it reaches the ESC: the same, or damaged by a frame flip.
    std::vector<uint8_t> OnTheLine(const std::vector<uint8_t>& sent);
    // How much of what has arrived (`data`) the next frame takes: command frames,
    // the loader's records by their length, or single bytes for a program card.
    FrameCut CutFrame(const uint8_t* data, size_t size) const;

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

    // Between the loader's identification and its leave.
    bool InLoader() const { return loader_.Active(); }
    // The records taken since the loader was last entered, in order.
    const std::vector<uint8_t>& ReceivedImage() const { return loader_.Image(); }
    // Loader records (numbered from 1 over the whole run) answered with babble.
    const std::vector<int>& BabbledRecords() const { return loader_.Babbled(); }
    // The program card's data bytes since its last opening, and the data count
    // at each page store.
    const std::vector<uint8_t>& CardData() const { return card_.Received(); }
    const std::vector<size_t>& CardPageStores() const { return card_.PageStores(); }

private:
    std::vector<uint8_t> Answer(const std::vector<uint8_t>& frame);
    // What the running firmware answers (the loader is entered from here too).
    std::vector<uint8_t> FirmwareAnswer(const std::vector<uint8_t>& frame, bool armed);
    std::vector<uint8_t> Poll(uint8_t code) const;
    std::vector<uint8_t> Confirm();
    std::vector<uint8_t> Write(const std::vector<uint8_t>& frame);
    uint8_t PollStatus() const;
    std::vector<uint8_t> LoaderCommand(uint8_t code, bool armed);
    std::vector<uint8_t> Identity(const std::vector<uint8_t>& frame);
    void Restart();

    EscProfile profile_;
    Faults faults_;
    std::vector<std::vector<uint8_t>> received_;
    std::map<uint8_t, int> receipts_;  // per command, for exitOn
    std::map<uint8_t, int> flipSeen_;  // per command, for frameFlips
    int polls_ = 0;
    int writes_ = 0;
    int confirmRun_ = 0;  // consecutive 213s while ready
    bool programming_ = false;
    bool exitRequested_ = false;
    bool unplugged_ = false;
    uint64_t revision_ = 0;
    EscLoader loader_;
    bool loaderArmed_ = false;  // the last frame was a 220 that may open the loader
    bool ackReadies_ = false;   // a restarted ESC waiting for 0: the reply shows it ready
    ProgramCard card_;
};

}  // namespace komba::sim
