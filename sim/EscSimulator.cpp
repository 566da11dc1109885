#include "sim/EscSimulator.h"

#include <utility>

#include "sim/ParameterMap.h"

namespace komba::sim {
namespace {

constexpr uint8_t kConfirm = 213;
constexpr uint8_t kAccepted = 38;   // '&': the ESC enters programming mode
constexpr uint8_t kConnected = 65;  // 'A': third poll byte once programming
constexpr uint8_t kWriteOk = 3;
constexpr uint8_t kWriteRefused = 0;
constexpr int kConfirmationLength = 3;

void AppendPadded(std::vector<uint8_t>& out, const std::string& text, size_t width) {
    for (size_t i = 0; i < width; ++i) {
        out.push_back(i < text.size() ? static_cast<uint8_t>(text[i]) : uint8_t{' '});
    }
}

std::vector<uint8_t> Dump(uint8_t code, const std::array<uint8_t, 17>& bytes) {
    std::vector<uint8_t> reply{code};
    reply.insert(reply.end(), bytes.begin() + 1, bytes.end());
    return reply;
}

}  // namespace

EscSimulator::EscSimulator(EscProfile profile, Faults faults)
    : profile_(std::move(profile)), faults_(std::move(faults)) {
    unplugged_ = faults_.stopAfterPolls == 0;
}

std::vector<uint8_t> EscSimulator::HandleFrame(const std::vector<uint8_t>& frame) {
    if (frame.empty()) return {};
    received_.push_back(frame);
    if (exitRequested_ || unplugged_) return {};

    const uint8_t code = frame[0];
    auto exit = faults_.exitOn.find(code);
    if (exit != faults_.exitOn.end() && ++receipts_[code] == exit->second) {
        exitRequested_ = true;
        return {};
    }
    const bool poll = IsPollFrame(frame.data(), frame.size());
    if (poll && faults_.stopAfterPolls > 0 && ++polls_ > faults_.stopAfterPolls) {
        unplugged_ = true;
        return {};
    }
    // Only an unbroken run of confirmations opens programming mode.
    if (code != kConfirm) confirmRun_ = 0;
    if (faults_.noReply.count(code) != 0) return {};

    std::vector<uint8_t> reply = Answer(frame);
    auto cut = faults_.shortReply.find(code);
    if (cut != faults_.shortReply.end() && cut->second < reply.size()) {
        reply.resize(cut->second);
    }
    return reply;
}

std::vector<uint8_t> EscSimulator::Answer(const std::vector<uint8_t>& frame) {
    const uint8_t code = frame[0];
    if (IsWriteCommand(code) && !IsPollFrame(frame.data(), frame.size())) return Write(frame);
    // Every other command is a single byte; anything trailing it is line noise
    // the ESC would not understand.
    if (frame.size() != 1) return {};

    const EscProfile& p = profile_;
    switch (code) {
        case 250:
        case 249:
        case 233:
            return Poll(code);
        case kConfirm:
            return Confirm();
        case 0:
            if (p.state == EscState::Waiting) {
                profile_.state = EscState::Ready;
                ++revision_;
            }
            return {0, 0};
        case 215: {
            std::vector<uint8_t> reply{code};
            AppendPadded(reply, p.version, 13);
            reply.push_back(0);
            return reply;
        }
        case 218: {
            std::vector<uint8_t> reply{code};
            AppendPadded(reply, p.firmware, 10);
            reply.insert(reply.end(), {0, 0});
            return reply;
        }
        case 216:
            return Dump(code, p.settings);
        case 210:
            return Dump(code, p.defaults);
        case 211:
            return Dump(code, p.counts);
        case 212: {
            std::vector<uint8_t> reply{code};
            reply.insert(reply.end(), p.customDefault.begin(), p.customDefault.end());
            reply.insert(reply.end(), {p.productId, p.lotId1, p.lotId2, 0});
            return reply;
        }
        case 245: {
            // The second bytes of the 8-bit values (custom[1], custom[3]) are not sent.
            std::vector<uint8_t> reply{code, uint8_t(p.hasCustom ? 1 : 0), p.custom[0],
                                       p.custom[2]};
            reply.insert(reply.end(), p.custom.begin() + 4, p.custom.end());
            reply.push_back(0);
            return reply;
        }
        case 217:
            return {code, p.temperature};
        case 219:
            return {code, p.voltage};
        case 208:
            return {code, p.checksum1[0], p.checksum1[1], 1};
        case 209:
            return {code, p.checksum2[0], p.checksum2[1], 1};
        case 220:
            return {code, 0};
        default:
            return {};
    }
}

uint8_t EscSimulator::PollStatus() const {
    switch (profile_.card) {
        case CardKind::Led:
            return 9;
        case CardKind::Lcd:
            return programming_ ? 7 : 21;
        case CardKind::None:
            break;
    }
    switch (profile_.state) {
        case EscState::Waiting:
            return 214;
        case EscState::Busy:
            return 209;
        case EscState::Ready:
            break;
    }
    return 213;
}

std::vector<uint8_t> EscSimulator::Poll(uint8_t code) const {
    if (programming_) return {code, PollStatus(), kConnected};
    return {code, PollStatus()};
}

std::vector<uint8_t> EscSimulator::Confirm() {
    if (profile_.state != EscState::Ready) {
        confirmRun_ = 0;
        return {kConfirm, 0};
    }
    if (++confirmRun_ < kConfirmationLength) return {kConfirm, 0};
    confirmRun_ = 0;
    programming_ = true;
    return {kConfirm, kAccepted};
}

std::vector<uint8_t> EscSimulator::Write(const std::vector<uint8_t>& frame) {
    const uint8_t code = frame[0];
    const ParameterInfo* info = FindParameterByCommand(code);
    ++writes_;

    std::vector<uint8_t> reply = frame;
    reply.push_back(kWriteOk);
    const bool wellFormed =
        frame.size() == 2 || (frame.size() == 4 && info->width != CustomWidth::None);
    if (!wellFormed || writes_ <= faults_.refuseWrites || faults_.refuseCommand.count(code)) {
        reply.back() = kWriteRefused;
        return reply;
    }

    auto lost = faults_.unreflected.find(code);
    if (lost != faults_.unreflected.end() && lost->second != 0) {
        if (lost->second > 0) --lost->second;
        return reply;
    }

    profile_.settings[info->byte] = frame[1];
    if (frame.size() == 4) {
        profile_.custom[info->customIndex] = frame[2];
        profile_.custom[info->customIndex + 1] = frame[3];
    }
    ++revision_;
    return reply;
}

}  // namespace komba::sim
