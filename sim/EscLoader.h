#pragma once
// The ESC's loader: after 220 and an identifying 214 it takes the firmware image
// as alternating long and short records, echoing each with an acknowledgement,
// until 221 leaves it. It keeps the image it received; the commands around the
// records are EscSimulator's.
#include <cstddef>
#include <cstdint>
#include <random>
#include <vector>

#include "sim/Faults.h"
#include "sim/Framing.h"

namespace komba::sim {

constexpr size_t kLongRecordSize = 153;
constexpr size_t kShortRecordSize = 25;  // 2 + its data length; the last may be shorter
constexpr uint8_t kShortRecordData = 23;  // data length of every short record but the last
constexpr uint8_t kLoaderAck = 17;

class EscLoader {
public:
    enum class Stage {
        Off,       // not in the loader
        Identify,  // answering 214s; no record yet
        Records,   // records arriving
    };

    Stage CurrentStage() const { return stage_; }
    bool Active() const { return stage_ != Stage::Off; }

    // The next frame in the loader: a record by its expected length, otherwise a
    // single command byte.
    FrameCut Cut(const uint8_t* data, size_t size) const;

    // Identification starts (again): a new image, beginning with a long record.
    void Enter();
    // A frame of more than one byte: a record, answered with its echo and the
    // acknowledgement. A frame of the wrong length is neither kept nor answered.
    std::vector<uint8_t> Record(const std::vector<uint8_t>& frame, const Faults& faults);
    void Leave();

    // Every record taken since the last Enter(), in order.
    const std::vector<uint8_t>& Image() const { return image_; }
    // The records (numbered as for the faults) whose reply carried babble.
    const std::vector<int>& Babbled() const { return babbled_; }

private:
    void Babble(std::vector<uint8_t>& reply, uint32_t seed, int number);

    Stage stage_ = Stage::Off;
    bool expectShort_ = false;
    int records_ = 0;  // over the whole life, for the faults
    std::vector<uint8_t> image_;
    bool seeded_ = false;
    std::minstd_rand rng_;  // its sequence is fixed by the standard: runs repeat
    std::vector<int> babbled_;
};

}  // namespace komba::sim
