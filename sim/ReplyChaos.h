#pragma once
// A hostile line between the simulated ESC and the host: from a seed, a share of
// the frames and replies is damaged on the wire (garbled, zeroed, bit-flipped,
// shifted, cut short, lengthened, delayed, echoed, flooded, frames lost), and a
// run may go silent or lose its port after some frames. Only the wire is hurt:
// the ESC itself stores and reports the truth, so its state after a run says
// what the host really achieved. The same seed and the same frames give the
// same damage, so a case found once can be run again.
#include <cstdint>
#include <string>
#include <vector>

namespace komba::sim {

struct ChaosSettings {
    uint64_t seed = 0;  // 0 .. 2^32 - 1
    int percent = 0;  // share of frames whose exchange is damaged, 0..100 (0: a clean line)
};

// "SEED" or "SEED:PERCENT"; the percent defaults to kDefaultChaosPercent.
constexpr int kDefaultChaosPercent = 5;
bool ParseChaosSettings(const std::string& text, ChaosSettings& out);

enum class ChaosKind {
    None,
    Garble,       // the reply's bytes replaced by random ones
    Zero,         // the reply's bytes all 0
    BitFlip,      // one bit of the reply flipped
    DropFirst,    // the reply's first byte lost
    InsertFirst,  // a random byte before the reply
    Short,        // only a part of the reply
    Long,         // random bytes after the reply
    Delay,        // the reply late, sometimes past the host's deadline
    EchoBefore,   // the frame echoed back, then the reply
    EchoInstead,  // the frame echoed back, no reply
    Flood,        // unsolicited bytes before or after the reply
    DropFrame,    // the frame never reaches the ESC: no effect, no reply
    FrameFlip,    // one bit of the frame flipped on its way: the ESC acts on what arrived
    Silent,       // the line has gone quiet for good: the ESC acts, answers nothing
    RemovePort,   // the ESC acts on the frame, then its port vanishes
};

const char* ChaosKindName(ChaosKind kind);

// Bytes written to the host after waiting `delayMs`.
struct ChaosStep {
    int delayMs = 0;
    std::vector<uint8_t> bytes;
};

class ReplyChaos {
public:
    explicit ReplyChaos(ChaosSettings settings);

    bool Active() const { return settings_.percent > 0; }

    // Decided when a frame arrives, before the ESC sees it: None (hand it to the
    // ESC and send back what `Reply` makes of the answer), DropFrame (lost on the
    // way), FrameFlip (hand `Arriving(frame)` to the ESC instead), Silent (the ESC acts, nothing goes back) or RemovePort (the ESC acts,
    // then the port vanishes).
    ChaosKind Intake(const std::vector<uint8_t>& frame);
    // After Intake said FrameFlip: the frame as it reaches the ESC.
    std::vector<uint8_t> Arriving(const std::vector<uint8_t>& frame);
    // What goes back for the ESC's `reply` to the frame just taken in (`reply` may
    // be empty). `kind` receives the damage done (None: the reply as it is).
    std::vector<ChaosStep> Reply(const std::vector<uint8_t>& frame,
                                 const std::vector<uint8_t>& reply, ChaosKind& kind);

    // The frame after which the line goes silent or the port vanishes (0: never).
    int SilentAfter() const { return silentAfter_; }
    int RemoveAfter() const { return removeAfter_; }

private:
    uint64_t Next();
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }
    std::vector<uint8_t> RandomBytes(size_t count);

    ChaosSettings settings_;
    uint64_t state_;
    int frames_ = 0;
    ChaosKind pending_ = ChaosKind::None;  // drawn by Intake for Reply
    int silentAfter_ = 0;
    int removeAfter_ = 0;
};

}  // namespace komba::sim
