#pragma once
// The ESC's command protocol: one-byte commands, fixed-length replies, poll
// statuses, and the write procedure with acknowledgement and verification.
// No framing bytes, no checksums: every exchange starts from a purged port.
#include <cstddef>
#include <cstdint>
#include <string>

#include "link/Clock.h"
#include "link/EscChannel.h"

namespace komba {

namespace cmd {
constexpr uint8_t kPoll = 250;
constexpr uint8_t kPollIdleAlt = 249;
constexpr uint8_t kPollConnectedAlt = 233;
constexpr uint8_t kConfirm = 213;
constexpr uint8_t kAcknowledge = 0;
constexpr uint8_t kVersion = 215;
constexpr uint8_t kSettings = 216;
constexpr uint8_t kCustom = 245;
constexpr uint8_t kFirmwareName = 218;
constexpr uint8_t kDefaults = 210;
constexpr uint8_t kOptionCounts = 211;
constexpr uint8_t kIdentifiers = 212;
constexpr uint8_t kTemperature = 217;
constexpr uint8_t kVoltage = 219;
constexpr uint8_t kChecksum1 = 208;
constexpr uint8_t kChecksum2 = 209;
constexpr uint8_t kClose = 220;
constexpr uint8_t kWriteRotation = 235;
}  // namespace cmd

namespace status {
constexpr uint8_t kReady = 213;
constexpr uint8_t kWaiting = 214;
constexpr uint8_t kBusy = 209;
constexpr uint8_t kStopAlternating = 210;
constexpr uint8_t kCardLed = 9;
constexpr uint8_t kCardLcdIdle = 21;
constexpr uint8_t kCardLcdConnected = 7;
constexpr uint8_t kConnectedMark = 'A';
constexpr uint8_t kConfirmed = '&';
}  // namespace status

// Reply time-outs handed to the channel (which waits twice as long).
constexpr int kShortReplyMs = 100;
constexpr int kVersionMonitorReplyMs = 500;
constexpr int kChecksumReplyMs = 1000;
constexpr int kRotationAckMs = 1000;

// Purge, send the frame, read the reply. The result is the read's.
//
// Some replies are longer on the wire than the part the host uses (the 17-byte
// dump of which the rotation check reads 13, the 15-byte custom values of which
// the read command reads 14). Purging cannot remove a tail that is still on its
// way, and it would land at the front of the next reply and shift every reply
// after it. `wireLength` names the full length; the tail is then read and
// dropped, outside the caller's buffer, before the exchange ends.
bool Exchange(EscChannel& channel, const uint8_t* frame, size_t frameLength, uint8_t* reply,
              size_t replyLength, int replyTimeoutMs, size_t wireLength = 0);
// A one-byte command.
bool Exchange(EscChannel& channel, uint8_t command, uint8_t* reply, size_t replyLength,
              int replyTimeoutMs, size_t wireLength = 0);

// Reply lengths on the wire where the host reads less.
constexpr size_t kDumpWireLength = 17;
constexpr size_t kCustomWireLength = 15;
constexpr size_t kConnectedPollWireLength = 3;
// How long a tail may take to follow the bytes before it (the channel waits
// twice this): a few byte times and a USB bridge's latency.
constexpr int kTailTimeoutMs = 15;
// Pause before repeating a write whose answer was refused or incomplete, so
// that whatever is still on the line arrives and the next purge removes it.
constexpr int kRetrySettleMs = 20;

// The poll code alternation: the host alternates the main poll code with an
// alternate one until a status tells it which one the ESC listens to.
class PollAlternation {
public:
    enum Choice { kMain = 1, kAlternate = 2 };

    // The code to send now; 249 or 233 is the alternate depending on whether an
    // ESC is identified.
    uint8_t Next(bool identified);
    // Status 213: keep the code just sent for good.
    void OnReady();
    // Status 210 while idle: alternate code from now on.
    void OnStopAlternating();
    void SwitchOn() { on_ = true; }

    bool on() const { return on_; }
    Choice nextChoice() const { return next_; }
    int lastSent() const { return last_; }

private:
    bool on_ = true;
    Choice next_ = kMain;
    int last_ = 0;
};

// The programming confirmation: three 213 exchanges, all made; the ESC accepts
// programming when the third reply's byte 1 is '&'.
bool ConfirmProgramming(EscChannel& channel);

// One parameter write: frame, acknowledgement and the dump byte that must show it.
struct WriteItem {
    const char* name;       // shown to the user when the item cannot be written
    uint8_t command;
    uint8_t code;           // option code (or character code, or rotation)
    bool withCustom;        // 4-byte frame with the two custom bytes
    uint8_t customHigh;
    uint8_t customLow;
    int dumpByte;           // position in the 216 dump that must equal `code`
    size_t dumpLength;      // 17, or 13 when only the rotation is checked (the ESC sends 17)
    int ackTimeoutMs;
};

enum class WriteOutcome { Written, GaveUp, PortLost };

// Repeats the frame until acknowledged with 3, then reads the dump and starts
// again until the dump shows the code. Every frame sent counts as a try; after
// maxTries frames without a verified write it gives up. `dump` receives the last
// dump read (the caller's buffer, not cleared between items).
WriteOutcome WriteParameter(EscChannel& channel, const WriteItem& item, int maxTries,
                            uint8_t* dump17, const Clock& clock, int* triesUsed = nullptr);

}  // namespace komba
