#include "sim/ReplyChaos.h"

#include "sim/NumberText.h"

namespace komba::sim {
namespace {

// Damage done to a reply, drawn with equal weight.
constexpr ChaosKind kReplyKinds[] = {
    ChaosKind::Garble,     ChaosKind::Zero,        ChaosKind::BitFlip, ChaosKind::DropFirst,
    ChaosKind::InsertFirst, ChaosKind::Short,      ChaosKind::Long,    ChaosKind::Delay,
    ChaosKind::EchoBefore, ChaosKind::EchoInstead, ChaosKind::Flood,   ChaosKind::DropFrame,
    ChaosKind::FrameFlip,
};
constexpr int kReplyKindCount = sizeof kReplyKinds / sizeof kReplyKinds[0];

// Delays around the host's reply deadlines: well within, just past a short
// reply's, past a checksum's.
constexpr int kDelaysMs[] = {30, 120, 260, 2300};

uint64_t SplitMix(uint64_t& state) {
    uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
    return z ^ (z >> 31);
}

}  // namespace

bool ParseChaosSettings(const std::string& text, ChaosSettings& out) {
    const size_t colon = text.find(':');
    long seed = 0;
    long percent = kDefaultChaosPercent;
    if (!ParseUnsignedText(text.substr(0, colon), 0xFFFFFFFFL, seed)) return false;
    if (colon != std::string::npos && !ParseUnsignedText(text.substr(colon + 1), 100, percent)) {
        return false;
    }
    out.seed = static_cast<uint64_t>(seed);
    out.percent = static_cast<int>(percent);
    return true;
}

const char* ChaosKindName(ChaosKind kind) {
    switch (kind) {
        case ChaosKind::None: return "none";
        case ChaosKind::Garble: return "garble";
        case ChaosKind::Zero: return "zero";
        case ChaosKind::BitFlip: return "bit-flip";
        case ChaosKind::DropFirst: return "drop-first";
        case ChaosKind::InsertFirst: return "insert-first";
        case ChaosKind::Short: return "short";
        case ChaosKind::Long: return "long";
        case ChaosKind::Delay: return "delay";
        case ChaosKind::EchoBefore: return "echo-before";
        case ChaosKind::EchoInstead: return "echo-instead";
        case ChaosKind::Flood: return "flood";
        case ChaosKind::DropFrame: return "drop-frame";
        case ChaosKind::FrameFlip: return "frame-flip";
        case ChaosKind::Silent: return "silent";
        case ChaosKind::RemovePort: return "remove-port";
    }
    return "?";
}

ReplyChaos::ReplyChaos(ChaosSettings settings) : settings_(settings), state_(settings.seed) {
    if (!Active()) return;
    // Whole-run events: now and then the line goes quiet or the port goes away,
    // early (inside a read) or late (inside a send or a flash).
    auto when = [this] { return Below(2) == 0 ? 1 + Below(40) : 1 + Below(400); };
    if (Below(8) == 0) silentAfter_ = when();
    if (Below(12) == 0) removeAfter_ = when();
}

uint64_t ReplyChaos::Next() { return SplitMix(state_); }

std::vector<uint8_t> ReplyChaos::RandomBytes(size_t count) {
    std::vector<uint8_t> bytes(count);
    for (uint8_t& b : bytes) b = static_cast<uint8_t>(Next());
    return bytes;
}

ChaosKind ReplyChaos::Intake(const std::vector<uint8_t>&) {
    pending_ = ChaosKind::None;
    if (!Active()) return ChaosKind::None;
    ++frames_;
    // Two draws for every frame whatever happens, so that one frame's damage
    // does not shift which frames are damaged after it.
    const uint64_t roll = Next();
    const uint64_t pick = Next();
    if (removeAfter_ > 0 && frames_ >= removeAfter_) return ChaosKind::RemovePort;
    if (silentAfter_ > 0 && frames_ > silentAfter_) return ChaosKind::Silent;
    if (static_cast<int>(roll % 100) < settings_.percent) {
        pending_ = kReplyKinds[pick % kReplyKindCount];
    }
    if (pending_ == ChaosKind::DropFrame || pending_ == ChaosKind::FrameFlip) {
        const ChaosKind intake = pending_;
        // The reply to what arrived goes back undamaged: one fault per exchange.
        pending_ = ChaosKind::None;
        return intake;
    }
    return ChaosKind::None;
}

std::vector<uint8_t> ReplyChaos::Arriving(const std::vector<uint8_t>& frame) {
    std::vector<uint8_t> out = frame;
    if (!out.empty()) {
        out[static_cast<size_t>(Below(static_cast<int>(out.size())))] ^=
            static_cast<uint8_t>(1u << Below(8));
    }
    return out;
}

std::vector<ChaosStep> ReplyChaos::Reply(const std::vector<uint8_t>& frame,
                                         const std::vector<uint8_t>& reply, ChaosKind& kind) {
    kind = pending_;
    pending_ = ChaosKind::None;
    if (kind == ChaosKind::None) return {ChaosStep{0, reply}};
    std::vector<uint8_t> out = reply;
    switch (kind) {
        case ChaosKind::Garble:
            out = RandomBytes(reply.size());
            break;
        case ChaosKind::Zero:
            out.assign(reply.size(), 0);
            break;
        case ChaosKind::BitFlip:
            if (!out.empty()) {
                out[static_cast<size_t>(Below(static_cast<int>(out.size())))] ^=
                    static_cast<uint8_t>(1u << Below(8));
            }
            break;
        case ChaosKind::DropFirst:
            if (!out.empty()) out.erase(out.begin());
            break;
        case ChaosKind::InsertFirst:
            out.insert(out.begin(), static_cast<uint8_t>(Next()));
            break;
        case ChaosKind::Short:
            out.resize(out.empty() ? 0 : static_cast<size_t>(Below(static_cast<int>(out.size()))));
            break;
        case ChaosKind::Long: {
            const std::vector<uint8_t> extra = RandomBytes(static_cast<size_t>(1 + Below(6)));
            out.insert(out.end(), extra.begin(), extra.end());
            break;
        }
        case ChaosKind::Delay:
            return {ChaosStep{kDelaysMs[Below(4)], reply}};
        case ChaosKind::EchoBefore:
            out.insert(out.begin(), frame.begin(), frame.end());
            break;
        case ChaosKind::EchoInstead:
            out = frame;
            break;
        case ChaosKind::Flood: {
            std::vector<uint8_t> noise = RandomBytes(static_cast<size_t>(1 + Below(40)));
            if (Below(2) == 0) {
                noise.insert(noise.end(), reply.begin(), reply.end());
                return {ChaosStep{0, noise}};
            }
            // After the reply, while the host may already be in its next exchange.
            return {ChaosStep{0, reply}, ChaosStep{Below(40), noise}};
        }
        case ChaosKind::DropFrame:
            // The caller does not hand such a frame to the ESC; nothing comes back.
            return {};
        case ChaosKind::None:
        case ChaosKind::FrameFlip:  // the frame was hurt, its reply goes back whole
        case ChaosKind::Silent:
        case ChaosKind::RemovePort:
            break;
    }
    return {ChaosStep{0, out}};
}

}  // namespace komba::sim
