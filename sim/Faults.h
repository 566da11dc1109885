#pragma once
// Misbehaviour the simulated ESC can be told to show, so that tests reach the
// host's time-out, retry and loss paths.
#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <vector>

namespace komba::sim {

// A command frame damaged on its way to the ESC: the `nth` frame (from 1) whose
// first byte is `command` arrives with its first byte XORed with `mask`. The
// ESC acts on the damaged frame and answers it, as a real one would.
struct FrameFlip {
    uint8_t command = 0;
    int nth = 1;
    uint8_t mask = 0;
};

struct Faults {
    std::set<uint8_t> noReply;             // commands ignored: no reply, no effect
    std::map<uint8_t, size_t> shortReply;  // command -> reply bytes actually sent
    int refuseWrites = 0;                  // first N write frames refused, not stored
    std::set<uint8_t> refuseCommand;       // write commands refused every time
    std::map<uint8_t, int> unreflected;    // write command -> acknowledged writes not stored
                                           // before the first stored one (-1 = never stored)
    int stopAfterPolls = -1;               // N polls (and all between) answered; from
                                           // poll N + 1 on nothing at all ("unplugged")
    std::map<uint8_t, int> exitOn;         // command -> at its Nth receipt (N >= 1),
                                           // answer nothing and ask the server to exit

    // The loader. Records are numbered from 1 over the simulator's whole life.
    std::set<int> loaderNoAck;         // records echoed with 0 in place of the acknowledgement
    int loaderSilentFrom = 0;          // from this record on no record is answered (0: never)
    std::optional<uint8_t> loaderPid;  // product id the loader reports; unset: the profile's
    bool wrongChecksum = false;        // after a flash, 208 reports the image's checksum + 1
    bool restartWaiting = false;       // after a flash the ESC reports 214 'A' until the host's 0
    // The new firmware offers other option counts: dump byte (1..16) -> the count
    // the 211 reply gives after a flash.
    std::map<int, uint8_t> flashedCounts;

    bool cardSilent = false;  // a program card that never answers 235

    // A loader that babbles: seeded, so a run repeats exactly. About one record
    // reply in four gets 1 to 3 unsolicited bytes somewhere before its
    // acknowledgement (in front of the echo counts: between two replies).
    std::optional<uint32_t> loaderBabble;
    int cardCorruptByte = 0;  // the Nth data byte (from 1) arrives bit-flipped (0: never)
    bool cardQuietData = false;  // data bytes are stored but not answered
    std::vector<FrameFlip> frameFlips;  // incoming frames damaged on the line (card_data = quiet)
};

}  // namespace komba::sim
