#include "sim/EscSimulator.h"

#include <utility>

#include "sim/FirmwareChecksum.h"
#include "sim/ParameterMap.h"

namespace komba::sim {
namespace {

constexpr uint8_t kConfirm = 213;
constexpr uint8_t kReadyStatus = 213;
constexpr uint8_t kAccepted = 38;   // '&': the ESC enters programming mode
constexpr uint8_t kConnected = 65;  // 'A': third poll byte once programming
constexpr uint8_t kWriteOk = 3;
constexpr uint8_t kWriteRefused = 0;
constexpr int kConfirmationLength = 3;
constexpr uint8_t kEnterLoader = 220;
constexpr uint8_t kIdentify = 214;
constexpr uint8_t kLeaveLoader = 221;
constexpr uint8_t kLoaderBusy = 209;  // poll status while in the loader
constexpr uint8_t kProductIdFrame = 241;
constexpr uint8_t kNameFrame = 242;
constexpr size_t kNameLength = 8;
constexpr uint8_t kIdentityMark[2] = {85, 170};  // ends the long identity forms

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

std::vector<uint8_t> EscSimulator::HandleFrame(const std::vector<uint8_t>& sent) {
    if (sent.empty()) return {};
    received_.push_back(sent);
    const std::vector<uint8_t> frame = OnTheLine(sent);
    if (exitRequested_ || unplugged_) return {};
    // Records and card data are payload: the faults keyed on command codes must
    // not see their first byte as a command.
    if (loader_.Active() && frame.size() > 1) return loader_.Record(frame, faults_);
    if (profile_.card != CardKind::None && frame.size() == 1 && card_.ExpectsData()) {
        // A corrupted byte is kept and echoed as the card took it.
        const bool corrupt =
            faults_.cardCorruptByte == static_cast<int>(card_.Received().size()) + 1;
        const uint8_t byte = corrupt ? static_cast<uint8_t>(~frame[0]) : frame[0];
        return card_.Data(byte, faults_.cardQuietData ? CardData::Quiet : profile_.cardData);
    }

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

std::vector<uint8_t> EscSimulator::OnTheLine(const std::vector<uint8_t>& sent) {
    std::vector<uint8_t> frame = sent;
    int seen = 0;  // this frame's number among those of its command; 0: not counted yet
    for (const FrameFlip& flip : faults_.frameFlips) {
        if (flip.command != sent[0]) continue;
        if (seen == 0) seen = ++flipSeen_[flip.command];
        if (flip.nth == seen) frame[0] ^= flip.mask;
    }
    return frame;
}

FrameCut EscSimulator::CutFrame(const uint8_t* data, size_t size) const {
    if (size == 0) return {};
    if (profile_.card != CardKind::None) return {1, true};
    if (loader_.Active()) return loader_.Cut(data, size);
    return NextFrame(data, size);
}

std::vector<uint8_t> EscSimulator::Answer(const std::vector<uint8_t>& frame) {
    const uint8_t code = frame[0];
    // Only the frame right after a 220 may open the loader.
    const bool armed = loaderArmed_;
    loaderArmed_ = false;
    if (profile_.card != CardKind::None && frame.size() == 1) {
        std::vector<uint8_t> reply;
        if (card_.Command(code, faults_.cardSilent, reply)) return reply;
    }
    if (loader_.Active()) return LoaderCommand(code, armed);  // records never get here
    std::vector<uint8_t> reply = FirmwareAnswer(frame, armed);
    // The lead byte is the running firmware's: a program card and the loader
    // (which this frame may just have opened) keep their own, and the checksum
    // words carry theirs as part of the word.
    const bool ownLead = profile_.card == CardKind::None && !loader_.Active() &&
                         code != kChecksum1Command && code != kChecksum2Command;
    if (ownLead && profile_.replyLead && !reply.empty()) reply[0] = *profile_.replyLead;
    return reply;
}

std::vector<uint8_t> EscSimulator::FirmwareAnswer(const std::vector<uint8_t>& frame, bool armed) {
    const uint8_t code = frame[0];
    if (code == kProductIdFrame || code == kNameFrame) return Identity(frame);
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
                if (ackReadies_) {
                    ackReadies_ = false;
                    return {0, kReadyStatus};
                }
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
        case kChecksum1Command:
            return {p.checksum1Echo, p.checksum1[0], p.checksum1[1], p.checksum1Mark};
        case kChecksum2Command:
            return {p.checksum2Echo, p.checksum2[0], p.checksum2[1], p.checksum2Mark};
        case kEnterLoader:
            // A running firmware hands over to its loader only once the host holds
            // it in programming mode; a busy ESC has no firmware holding it.
            loaderArmed_ = p.card == CardKind::None &&
                           (programming_ || p.state == EscState::Busy);
            return {code, 0};
        case kIdentify:
            if (!armed) return {};
            loader_.Enter();
            return {kIdentify, faults_.loaderPid.value_or(p.productId)};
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

std::vector<uint8_t> EscSimulator::LoaderCommand(uint8_t code, bool armed) {
    switch (code) {
        case kIdentify:
            // Repeated until the host accepts, then twice more as wake bytes. A 214
            // between records is noise unless a 220 starts the loader over.
            if (armed) {
                loader_.Enter();
            } else if (loader_.CurrentStage() != EscLoader::Stage::Identify) {
                return {};
            }
            return {kIdentify, faults_.loaderPid.value_or(profile_.productId)};
        case kEnterLoader:
            loaderArmed_ = true;
            return {code, 0};
        case kLeaveLoader:
            Restart();
            return {};
        case 250:
        case 249:
        case 233:
            return {code, kLoaderBusy};
        case 0:
            return {0, 0};
        default:
            return {};
    }
}

void EscSimulator::Restart() {
    loader_.Leave();
    std::array<uint8_t, 2> sum = FirmwareChecksum(loader_.Image());
    if (faults_.wrongChecksum) {
        const auto value = static_cast<uint16_t>((sum[0] << 8 | sum[1]) + 1);
        sum = {static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value & 0xFF)};
    }
    // The new firmware reports the word of the image just written, as a valid word.
    profile_.checksum1[0] = sum[0];
    profile_.checksum1[1] = sum[1];
    profile_.checksum1Echo = kChecksum1Command;
    profile_.checksum1Mark = 1;
    for (const auto& [byte, count] : faults_.flashedCounts) {
        if (byte >= 1 && byte < static_cast<int>(profile_.counts.size())) {
            profile_.counts[static_cast<size_t>(byte)] = count;
        }
    }
    profile_.state = faults_.restartWaiting ? EscState::Waiting : EscState::Ready;
    ackReadies_ = faults_.restartWaiting;
    // The host verifies without confirming again: the new firmware comes up
    // answering polls as in programming mode.
    programming_ = true;
    confirmRun_ = 0;
    ++revision_;
}

std::vector<uint8_t> EscSimulator::Identity(const std::vector<uint8_t>& frame) {
    const bool productId = frame[0] == kProductIdFrame;
    const size_t shortLength = productId ? 4 : 1 + kNameLength;
    const bool longForm = frame.size() == shortLength + 2 &&
                          frame[shortLength] == kIdentityMark[0] &&
                          frame[shortLength + 1] == kIdentityMark[1];
    std::vector<uint8_t> reply = frame;
    reply.push_back(kWriteOk);
    if (!longForm && frame.size() != shortLength) {
        reply.back() = kWriteRefused;
        return reply;
    }
    // The lot bytes travel along but are not stored: the model change sends them
    // swapped.
    if (productId) {
        profile_.productId = frame[1];
    } else {
        profile_.identityName.assign(frame.begin() + 1, frame.begin() + 1 + kNameLength);
    }
    ++revision_;
    return reply;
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
