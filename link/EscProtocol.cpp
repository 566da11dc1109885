#include "link/EscProtocol.h"

#include <cstring>

namespace komba {

bool Exchange(EscChannel& channel, const uint8_t* frame, size_t frameLength, uint8_t* reply,
              size_t replyLength, int replyTimeoutMs, size_t wireLength) {
    channel.Purge();
    if (!channel.Write(frame, frameLength)) return false;
    const bool ok = channel.Read(reply, replyLength, replyTimeoutMs);
    if (ok && wireLength > replyLength) {
        uint8_t tail[32];
        const size_t n = wireLength - replyLength;
        channel.Read(tail, n < sizeof tail ? n : sizeof tail, kTailTimeoutMs);
    }
    return ok;
}

bool Exchange(EscChannel& channel, uint8_t command, uint8_t* reply, size_t replyLength,
              int replyTimeoutMs, size_t wireLength) {
    return Exchange(channel, &command, 1, reply, replyLength, replyTimeoutMs, wireLength);
}

uint8_t PollAlternation::Next(bool identified) {
    if (next_ == kMain) {
        last_ = kMain;
        if (on_) next_ = kAlternate;
        return cmd::kPoll;
    }
    last_ = kAlternate;
    if (on_) next_ = kMain;
    return identified ? cmd::kPollConnectedAlt : cmd::kPollIdleAlt;
}

void PollAlternation::OnReady() {
    on_ = false;
    next_ = last_ == kAlternate ? kAlternate : kMain;
}

void PollAlternation::OnStopAlternating() {
    on_ = false;
    next_ = kAlternate;
}

bool ConfirmProgramming(EscChannel& channel) {
    uint8_t reply[2] = {0, 0};
    for (int i = 0; i < 3; ++i) {
        Exchange(channel, cmd::kConfirm, reply, sizeof reply, kShortReplyMs);
    }
    return reply[1] == status::kConfirmed;
}

WriteOutcome WriteParameter(EscChannel& channel, const WriteItem& item, int maxTries,
                            uint8_t* dump17, const Clock& clock, int* triesUsed) {
    const uint8_t frame[4] = {item.command, item.code, item.customHigh, item.customLow};
    const size_t frameLength = item.withCustom ? 4 : 2;
    const size_t ackLength = item.withCustom ? 5 : 3;
    int tries = 0;
    auto done = [&](WriteOutcome outcome) {
        if (triesUsed) *triesUsed = tries;
        return outcome;
    };
    while (tries < maxTries) {
        if (tries > 0) clock.SleepMs(clock.Scale(kRetrySettleMs));
        // Until acknowledged: the acknowledgement's last byte is 3.
        uint8_t ack[5] = {0, 0, 0, 0, 0};
        ++tries;
        // A reply that did not arrive in full proves nothing: an old byte left in
        // a buffer must never pass for an acknowledgement or a verified value.
        bool acked = Exchange(channel, frame, frameLength, ack, ackLength, item.ackTimeoutMs);
        if (channel.Vanished()) return done(WriteOutcome::PortLost);
        if (!acked || ack[ackLength - 1] != 3) continue;

        bool dumped = Exchange(channel, cmd::kSettings, dump17, item.dumpLength, kShortReplyMs,
                               kDumpWireLength);
        if (channel.Vanished()) return done(WriteOutcome::PortLost);
        if (!dumped || dump17[item.dumpByte] != item.code) continue;
        // A dump that repeats its command is this dump; one whose first byte the
        // ESC fills otherwise is believed when a second reading agrees, so line
        // noise never passes for a verified value either way.
        if (dump17[0] == cmd::kSettings) return done(WriteOutcome::Written);
        uint8_t again[kDumpWireLength] = {0};
        const bool repeated = Exchange(channel, cmd::kSettings, again, item.dumpLength,
                                       kShortReplyMs, kDumpWireLength);
        if (channel.Vanished()) return done(WriteOutcome::PortLost);
        if (repeated && std::memcmp(again, dump17, item.dumpLength) == 0) {
            return done(WriteOutcome::Written);
        }
    }
    return done(WriteOutcome::GaveUp);
}

}  // namespace komba
