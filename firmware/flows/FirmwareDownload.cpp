#include "firmware/flows/FirmwareDownload.h"

#include <cstdio>
#include <cstring>

#include "firmware/flows/ProductIds.h"
#include "link/ConnectionMonitor.h"
#include "link/StopRequest.h"
#include "settings/ValueTexts.h"
#include "settings/flows/SettingsFlows.h"

namespace komba {

namespace {

constexpr uint8_t kEnter = 220;
constexpr uint8_t kIdentify = 214;
constexpr uint8_t kLeave = 221;
constexpr uint8_t kProductIdFrame = 241;
constexpr uint8_t kNameFrame = 242;
constexpr int kLoaderReplyMs = 1000;
constexpr int kLeaveWaitMs = 2500;
constexpr int kWakeReplyMs = 20;
constexpr int kLeaveSettleMs = 50;
constexpr int kIdentityAttempts = 6;

// Where a flash leaves the ESC when the image is in but the end was not reached.
const char* const kUncheckedImage =
    "The whole image was sent and the ESC left its loader, but the port went away before "
    "its firmware checksum was compared: the new firmware is unchecked. Reconnect the ESC; "
    "if it does not come back ready, run the flash again.";
const char* const kSilentAfterFlash =
    "The whole image was sent and the ESC left its loader, but it did not answer afterwards, "
    "so its firmware checksum was not compared: the new firmware is unchecked. Reconnect the "
    "ESC; if it does not come back ready, run the flash again.";
const char* const kSetupUnfinished =
    "The new firmware is in and its checksum holds, but the port went away before the ESC's "
    "identity and factory settings were all written: reconnect it and run the flash again "
    "to finish them.";

void UpdateFail(FirmwareContext& c, const char* text) {
    // One box per transfer is enough to say it went wrong; the rest are traced.
    if (c.failBoxes++ == 0) {
        c.link.host.Message(text, "Fail");
    } else {
        c.link.Trace(std::string("\n") + text + " (box spared)");
    }
}

bool Send(EscChannel& ch, const uint8_t* data, size_t n) { return ch.Write(data, n); }

bool ReadReply(EscChannel& ch, uint8_t* reply, size_t n) {
    std::memset(reply, 0, n);
    return ch.Read(reply, n, kLoaderReplyMs);
}

// The loader answers a record with its echo and then the acknowledgement. Stray
// bytes on the line shift everything after them, so the echo is compared too: a
// reply that does not line up with the record sent ends the transfer there,
// rather than sending further records out of step.
enum class RecordReply { InStep, Missing, OutOfStep };

RecordReply ReadRecordReply(EscChannel& ch, const uint8_t* sent, size_t n, uint8_t* reply) {
    if (!ReadReply(ch, reply, n + 1)) return RecordReply::Missing;
    const bool echoed = std::memcmp(reply, sent, n) == 0;
    return echoed && reply[n] == kLoaderAck ? RecordReply::InStep : RecordReply::OutOfStep;
}

// "the long record of block 9 (record 17 of 24)"
std::string RecordTrouble(RecordReply r, bool isLong, int block, int blocks) {
    char text[160];
    const int record = 2 * block - (isLong ? 1 : 0);
    std::snprintf(text, sizeof text, "%s the %s record of block %d (record %d of %d)%s",
                  r == RecordReply::Missing ? "The loader did not answer"
                                            : "The loader's answer to",
                  isLong ? "long" : "short", block, record, 2 * blocks,
                  r == RecordReply::Missing ? "" : " did not match the record sent");
    return text;
}

// What a failed transfer leaves behind and what the user does next.
std::string TransferAdvice(const std::string& stopped, bool vanished, bool allSent,
                           bool leftLoader) {
    if (vanished && allSent) {
        return "The port went away after the whole image was sent, before the ESC was told to "
               "leave its loader: it waits there. Reconnect it and run the flash again.";
    }
    if (vanished) {
        return "The port went away during the transfer: the ESC waits in its loader with an "
               "incomplete image. Reconnect it and run the flash again.";
    }
    std::string text = stopped.empty() ? "The transfer did not complete" : stopped;
    if (leftLoader) {
        return text + ": the ESC was told to leave its loader without the last record. Run "
                      "the flash again.";
    }
    return text + ": the transfer stopped there and the ESC waits in its loader with an "
                  "incomplete image. Run the flash again.";
}

void AdvanceProgress(FirmwareContext& c, int block, int blockCount) {
    int step = blockCount / 100;
    if (step < 1) step = 1;
    if ((block - 1) % step == 0 && c.progress < 99) {
        ++c.progress;
        c.link.host.TransferProgress(c.progress);
    }
}

// The identification after a flash: the command 212's ids count only when its
// reply is complete and marked.
void ReadIdentificationAfterFlash(FirmwareContext& c) {
    EscLink& link = c.link;
    EscChannel& ch = link.channel;
    ReplyBuffers& r = link.replies;
    EscSettings& s = link.settings;
    Exchange(ch, cmd::kVersion, r.version.data(), 15, kShortReplyMs);
    s.DecodeVersionMarker(r.version.data());
    Exchange(ch, cmd::kSettings, r.settings.data(), 17, kShortReplyMs);
    link.clock.SleepMs(link.clock.Scale(1000));
    Exchange(ch, cmd::kSettings, r.settings.data(), 17, kShortReplyMs);
    s.DecodeSettings(r.settings.data());
    Exchange(ch, cmd::kCustom, r.custom.data(), 15, kShortReplyMs);
    s.DecodeCustom(r.custom.data());
    Exchange(ch, cmd::kVersion, r.version.data(), 15, kShortReplyMs);
    s.DecodeVersionText(r.version.data());
    ReadModelReplies(link);
    Exchange(ch, cmd::kTemperature, r.temperature.data(), 2, kShortReplyMs);
    char temp[48];
    const float celsius = r.temperature[1];
    std::snprintf(temp, sizeof temp, "%.1fC /\n %.0fF", celsius, celsius * 9.0f / 5.0f + 32.0f);
    s.temperatureText = temp;
    Exchange(ch, cmd::kVoltage, r.voltage.data(), 2, kShortReplyMs);
    s.voltageText = VoltageText(r.voltage[1]);
    link.host.LiveValues(s.temperatureText, s.voltageText);
    uint8_t ids[17] = {0};
    Exchange(ch, cmd::kIdentifiers, ids, 17, kChecksumReplyMs);
    if (ids[0] == cmd::kIdentifiers && ids[16] == 3) {
        s.productId = ids[13];
        s.lotId1 = ids[14];
        s.lotId2 = ids[15];
        s.productIdHigh = static_cast<uint8_t>(s.productId >> 4);
        s.productIdLow = static_cast<uint8_t>(s.productId & 0x0F);
    }
    ReadChecksums(link);
    c.chooser.SetChecksum(s.checksum2Text);
    Exchange(ch, cmd::kClose, r.small.data(), 2, kShortReplyMs);
}

}  // namespace

DownloadResult Download(FirmwareContext& c, const FirmwareImage& image, LoaderAcceptance accept) {
    EscLink& link = c.link;
    EscChannel& ch = link.channel;
    const Clock& clock = link.clock;
    c.failBoxes = 0;
    uint8_t reply[154];

    // A stop ends the download only where the loader has acknowledged all it
    // was sent: never inside a record, and never with a leave that would start
    // an incomplete firmware. The ESC then waits in its loader for the next try.
    auto stopAt = [&](UpdateStop where) {
        c.stop = where;
        c.transferState = kTransferIdle;
        ch.Close();
        return DownloadResult::Stopped;
    };
    if (StopRequested()) return stopAt(UpdateStop::BeforeSending);

    // Until the loader has accepted, nothing is written: the user may abandon
    // the wait for it.
    Host::CancelOffer cancel(link.host);

    // Enter the loader.
    uint8_t small[2] = {0, 0};
    Exchange(ch, kEnter, small, 2, kLoaderReplyMs);

    // Identify until the model rule accepts the loader's product id.
    int counter = 1;
    while (true) {
        if (StopRequested()) return stopAt(UpdateStop::InLoader);
        // A stop request is the command line's cancel too: it keeps its own ending.
        if (link.host.CancelRequested() && !StopRequested()) return DownloadResult::Cancelled;
        ch.Purge();
        Send(ch, &kIdentify, 1);
        if (++counter > kIdentifyLimit) return DownloadResult::IdentifyGaveUp;
        if (ch.Vanished()) return DownloadResult::IdentifyGaveUp;
        if (!ReadReply(ch, reply, 2)) continue;
        if (accept(reply[1])) break;
    }
    cancel.Withdraw();

    // Wake the loader.
    clock.SleepMs(clock.Scale(100));
    Send(ch, &kIdentify, 1);
    clock.SleepMs(clock.Scale(100));
    Send(ch, &kIdentify, 1);
    clock.SleepMs(clock.Scale(20));
    // A loader that answers the wake bytes late would put its answers in front of
    // the first echo, and the first record would be out of step: take them first.
    uint8_t wake[4];
    ch.Read(wake, sizeof wake, kWakeReplyMs);
    ch.Purge();

    const int n = image.blockCount;
    Send(ch, image.LongRecord(1), kLongRecordSize);
    c.transferState = kTransferIdle;
    c.progress = 0;
    link.host.TransferProgress(0);

    // Why the transfer stopped early, in the user's terms (empty: it did not).
    std::string stopped;
    if (n < 2) stopped = "An image of a single block cannot complete a transfer";
    for (int b = 2; b <= n && !ch.Vanished(); ++b) {
        const RecordReply longReply =
            ReadRecordReply(ch, image.LongRecord(b - 1), kLongRecordSize, reply);
        if (longReply != RecordReply::InStep) {
            UpdateFail(c, longReply == RecordReply::Missing ? "Update Fail" : "Update Fail1");
            stopped = RecordTrouble(longReply, true, b - 1, n);
            break;
        }
        ch.Purge();
        Send(ch, image.ShortRecord(b - 1), image.ShortRecordLength(b - 1));
        const RecordReply shortReply =
            ReadRecordReply(ch, image.ShortRecord(b - 1), image.ShortRecordLength(b - 1), reply);
        if (shortReply != RecordReply::InStep) {
            if (shortReply == RecordReply::OutOfStep) UpdateFail(c, "Update Fail");
            stopped = RecordTrouble(shortReply, false, b - 1, n);
            break;
        }
        // A whole block is acknowledged: the safe point for a stop request.
        if (StopRequested()) return stopAt(UpdateStop::InLoader);
        if (b == n) c.transferState = kTransferLastLong;
        ch.Purge();
        Send(ch, image.LongRecord(b), kLongRecordSize);
        AdvanceProgress(c, b, n);
    }

    bool leftLoader = false;
    if (c.transferState == kTransferLastLong) {
        const RecordReply last = ReadRecordReply(ch, image.LongRecord(n), kLongRecordSize, reply);
        if (last == RecordReply::InStep) {
            ch.Purge();
            Send(ch, image.ShortRecord(n), image.ShortRecordLength(n));
            c.transferState = kTransferComplete;
        } else {
            ch.Purge();
            Send(ch, &kLeave, 1);
            leftLoader = true;
            UpdateFail(c, "Update Fail");
            stopped = RecordTrouble(last, true, n, n);
        }
    }

    if (c.transferState == kTransferComplete && !ch.Vanished()) {
        // Every record is in: from here to the end the ESC restarts and its new
        // firmware is compared, which the percentage says nothing about.
        link.host.TransferPhaseChanged(TransferPhase::Checking);
        clock.SleepMs(clock.Scale(kLeaveWaitMs));
        ch.Purge();
        Send(ch, &kLeave, 1);
        // The leave is the one byte no reply follows. The verification's open
        // purges the port, which on a pseudo-terminal also drops what the far end
        // has not read yet: give the byte time to be taken.
        clock.SleepMs(clock.Scale(kLeaveSettleMs));
        ch.Close();
        VerifyAndFinish(c, image.expectedChecksum);
        return DownloadResult::Complete;
    }
    // A port that went away never completes a transfer, whatever the state says.
    const bool allSent = c.transferState == kTransferComplete;
    c.transferState = kTransferIdle;
    const bool vanished = ch.Vanished();
    // The transfer is over before the messages say how it ended.
    link.host.TransferEnded();
    if (vanished) link.host.Message(DescribePortError(ch.LastError()), "Fail");
    link.host.Message("Download Failure !", "Fail");
    link.host.Message(TransferAdvice(stopped, vanished, allSent, leftLoader), "Fail");
    link.StartMonitor();
    ch.Close();
    return DownloadResult::Failed;
}

bool VerifyAndFinish(FirmwareContext& c, const uint8_t expected[2]) {
    EscLink& link = c.link;
    EscChannel& ch = link.channel;
    bool success = false;
    ch.OpenFlow(link.port);

    bool back = false;
    uint8_t poll[3];
    for (int i = 0; i < kVerifyPolls && !back && ch.IsOpen() && !ch.Vanished() &&
                    !StopRequested();
         ++i) {
        std::memset(poll, 0, sizeof poll);
        const uint8_t code = link.NextPollCode(false);
        if (!Exchange(ch, code, poll, 3, kShortReplyMs)) continue;
        if (poll[1] == status::kWaiting && poll[2] == status::kConnectedMark) {
            Exchange(ch, cmd::kAcknowledge, poll, 2, kShortReplyMs);
        }
        back = poll[1] == status::kReady && poll[2] == status::kConnectedMark;
    }

    uint8_t sum[3] = {0, 0, 0};
    const bool summed = back && Exchange(ch, cmd::kChecksum1, sum, 3, kChecksumReplyMs);
    const bool good = summed && sum[1] == expected[0] && sum[2] == expected[1];
    // Nothing but the ESC's set-up is left once the checksum holds; any other end
    // is told at once, with the transfer's progress gone from the window.
    if (good) {
        link.host.TransferPhaseChanged(TransferPhase::SettingUp);
    } else {
        link.host.TransferEnded();
    }
    if (!summed && (!ch.IsOpen() || ch.Vanished())) {
        // Zeros from a port that is gone are no checksum: the image is unchecked,
        // not known to be bad.
        link.host.Message(DescribePortError(ch.LastError()), "Fail");
        link.host.Message(kUncheckedImage, "Fail");
    } else if (!back) {
        link.host.Message(kSilentAfterFlash, "Fail");
    } else {
        char trace[96];
        std::snprintf(trace, sizeof trace, good ? "\ncheck sum SUCCESS %x%x, %x%x\n"
                                                : "\ncheck sum fail %x%x, %x%x\n",
                      expected[0], expected[1], sum[1], sum[2]);
        link.Trace(trace);
        if (!good) {
            link.host.Message("Check sum Fail !", "Fail");
        } else {
            ShowReadyAfterFlash(link);
            ReadIdentificationAfterFlash(c);

            // The identity every flashed ESC is given.
            IdentityResult identity;
            WriteProductId(c, kProductZelvaronP, false, 100, identity);
            if (identity.productIdAccepted) {
                c.chooser.SetInternalMode(link.internalMode, link.settings.productId);
            }
            link.clock.SleepMs(link.clock.Scale(1000));
            WriteName(c, "Zelvaron", 500, identity);
            link.clock.SleepMs(link.clock.Scale(1000));

            EscSettings& s = link.settings;
            s.edited = s.defaults;
            s.rotation = s.rotationDefault;
            s.rotationText = RotationText(s.rotation);
            // The defaults replace every value edited before, dial positions and
            // marks too: what is shown afterwards is what the ESC is given.
            s.ClearEditMarks();
            FlowResult result;
            const bool written = WriteAllItems(link, result);
            link.host.TransferEnded();
            if (written) {
                link.host.Redraw();
                link.host.Message("Download Success", "OK");
                link.host.FirmwareUpdated();
                success = true;
            } else if (result.outcome == FlowOutcome::PortLost) {
                // The port's own message has been shown; say where that leaves the ESC.
                link.host.Message(kSetupUnfinished, "Fail");
            }
        }
    }
    // The send of the defaults stops between items too; either way the check or
    // the defaults are missing.
    if (!success && StopRequested()) c.stop = UpdateStop::Verifying;
    ch.Close();
    link.StartMonitor();
    return success;
}

void WriteProductId(FirmwareContext& c, uint8_t productId, bool lotsSwapped, int timeoutMs,
                    IdentityResult& result) {
    EscLink& link = c.link;
    EscChannel& ch = link.channel;
    EscSettings& s = link.settings;
    const uint8_t lotA = lotsSwapped ? s.lotId2 : s.lotId1;
    const uint8_t lotB = lotsSwapped ? s.lotId1 : s.lotId2;
    const uint8_t frame[6] = {kProductIdFrame, productId, lotA, lotB, 85, 170};
    uint8_t reply[7];
    for (int i = 0; i < kIdentityAttempts && !result.productIdAccepted; ++i) {
        ++result.productIdAttempts;
        std::memset(reply, 0, sizeof reply);
        Exchange(ch, frame, 6, reply, 7, timeoutMs);
        result.productIdAccepted = reply[1] == productId && reply[6] == 3;
        result.longForm = result.productIdAccepted;
    }
    for (int i = 0; i < kIdentityAttempts && !result.productIdAccepted; ++i) {
        ++result.productIdAttempts;
        std::memset(reply, 0, sizeof reply);
        Exchange(ch, frame, 4, reply, 5, timeoutMs);
        result.productIdAccepted = reply[1] == productId && reply[4] == 3;
    }
    if (!result.productIdAccepted) return;
    char trace[96];
    std::snprintf(trace, sizeof trace, "\nchange from %x to %x\n after looping %d times\n",
                  s.productId, productId, result.productIdAttempts);
    link.Trace(trace);
    s.productId = productId;
}

void WriteName(FirmwareContext& c, const std::string& name, int timeoutMs,
               IdentityResult& result) {
    EscLink& link = c.link;
    EscChannel& ch = link.channel;
    uint8_t frame[11] = {kNameFrame};
    for (size_t k = 0; k < 8; ++k) {
        frame[1 + k] = k < name.size() ? static_cast<uint8_t>(name[k]) : ' ';
    }
    frame[9] = 85;
    frame[10] = 170;
    uint8_t reply[12];
    auto echoed = [&]() { return std::memcmp(reply + 1, frame + 1, 8) == 0; };
    for (int i = 0; i < kIdentityAttempts && !result.nameAccepted; ++i) {
        ++result.nameAttempts;
        std::memset(reply, 0, sizeof reply);
        Exchange(ch, frame, 11, reply, 12, timeoutMs);
        result.nameAccepted = echoed() && reply[11] == 3;
    }
    for (int i = 0; i < kIdentityAttempts && !result.nameAccepted; ++i) {
        ++result.nameAttempts;
        std::memset(reply, 0, sizeof reply);
        Exchange(ch, frame, 9, reply, 10, timeoutMs);
        result.nameAccepted = echoed() && reply[9] == 3;
    }
    if (!result.nameAccepted) return;
    std::memcpy(result.nameReply, reply + 1, 9);
    char trace[160];
    std::snprintf(trace, sizeof trace,
                  "\nreturn '%x'%x'%x'%x'%x'%x'%x'%x'%x'\n after looping %d times\n", reply[1],
                  reply[2], reply[3], reply[4], reply[5], reply[6], reply[7], reply[8], reply[9],
                  result.nameAttempts);
    link.Trace(trace);
}

}  // namespace komba
