#include "firmware/flows/CardUpdate.h"

#include <cstdio>

#include "firmware/FirmwareImage.h"
#include "link/StopRequest.h"

namespace komba {

namespace {

constexpr uint8_t kCardEnter = 235;
constexpr uint8_t kCardOpen = 223;
constexpr uint8_t kCardData = 207;
constexpr uint8_t kCardStore = 253;
constexpr uint8_t kCardFinish = 14;
constexpr uint8_t kCardOk = 9;
constexpr int kCardEntryReplyMs = 1000;
constexpr int kCardByteReplyMs = 10;
constexpr size_t kRowBytes = 16;

uint8_t Nibble(char ch) {
    if (ch >= '0' && ch <= '9') return static_cast<uint8_t>(ch - '0');
    if (ch >= 'a' && ch <= 'f') return static_cast<uint8_t>(ch - 'a' + 10);
    if (ch >= 'A' && ch <= 'F') return static_cast<uint8_t>(ch - 'A' + 10);
    return 0;
}

// One exchange of the card protocol: purge, one byte, the reply.
bool CardExchange(EscChannel& ch, uint8_t byte, uint8_t* reply, size_t n, int timeoutMs) {
    for (size_t i = 0; i < n; ++i) reply[i] = 0;
    return Exchange(ch, byte, reply, n, timeoutMs);
}

// Repeats a byte until the card answers it with (byte, 9): bounded, and the user
// can abandon the wait.
bool EnterStep(FirmwareContext& c, uint8_t byte) {
    uint8_t reply[2];
    for (int i = 0; i < kCardEntryTries; ++i) {
        if (c.link.host.CancelRequested() || StopRequested() || c.link.channel.Vanished()) {
            return false;
        }
        CardExchange(c.link.channel, byte, reply, 2, kCardEntryReplyMs);
        if (reply[0] == byte && reply[1] == kCardOk) return true;
    }
    return false;
}

// The card transfer proper: true when it succeeded.
bool Transfer(FirmwareContext& c, const std::vector<uint8_t>& v) {
    EscLink& link = c.link;
    EscChannel& ch = link.channel;
    const size_t length = v.size();
    size_t step = (length / 4) / 100;
    if (step < 1) step = 1;
    c.progress = 0;

    if (!EnterStep(c, kCardEnter) || !EnterStep(c, kCardOpen)) {
        link.Trace("\ncard did not answer its entry");
        return false;
    }
    // Bytes past the end of the file read as 0, never outside the data.
    auto at = [&](size_t i) -> uint8_t { return i < length ? v[i] : 0; };
    uint8_t reply[6];
    size_t row = 0;
    int pageRows = 0;
    size_t i = 0;
    while (i < length) {
        if (ch.Vanished() || c.link.host.CancelRequested() || StopRequested()) return false;
        if (row < kRowBytes) {
            CardExchange(ch, kCardData, reply, 2, kCardByteReplyMs);
            if (i % (2 * step) == 0) {
                ++c.progress;
                link.host.SetProgress(c.progress);
            }
            CardExchange(ch, static_cast<uint8_t>(at(i) * 16 + at(i + 1)), reply, 1,
                         kCardByteReplyMs);
            CardExchange(ch, static_cast<uint8_t>(at(i + 2) * 16 + at(i + 3)), reply, 6,
                         kCardByteReplyMs);
            row += 2;
            i += 4;
        } else {
            ++pageRows;
            row = 0;
            i += 2;  // the line break
            if (pageRows > link.monitor.cardKind) {
                CardExchange(ch, kCardStore, reply, 2, kCardByteReplyMs);
                pageRows = 0;
            }
        }
    }
    bool ok = true;
    if (pageRows > 0 && pageRows <= link.monitor.cardKind) {
        CardExchange(ch, kCardStore, reply, 2, kCardByteReplyMs);
        ok = reply[0] == kCardStore && reply[1] == kCardOk;
    }
    link.clock.SleepMs(link.clock.Scale(1000));
    uint8_t last[2] = {0, 0};
    ch.Read(last, 2, 1000);
    return ok && !ch.Vanished();
}

}  // namespace

std::vector<uint8_t> CardNibbles(const std::string& text) {
    std::vector<uint8_t> v;
    v.reserve(text.size());
    for (char ch : text) v.push_back(Nibble(ch));
    return v;
}

void UpdateCard(FirmwareContext& c) {
    EscLink& link = c.link;
    Host& host = link.host;
    link.StopMonitor();
    link.channel.OpenFlow(link.port);

    c.chooser.SetSource("*.pgd", c.assetFolder);
    c.chooser.SetCardKind(link.monitor.cardText);
    c.chooser.SetModel("pgd");
    c.chooser.SetPreselectedFile("");
    std::string message;
    std::string chosen;
    if (c.chooser.Open(message)) {
        host.RunFirmwareChooser(c.chooser);
        chosen = c.chooser.ChosenFile();
    } else {
        host.Message(message, "");
    }
    bool done = false;
    if (chosen.empty()) {
        link.escMode = kModeNone;
    } else {
        const bool yes = host.AskYesNo("Confirm Update?", "");
        link.monitor.connectAnswer = yes ? ConnectYes : ConnectNo;
        std::string text;
        if (yes && !ReadTextFile(c.assetFolder + chosen, kImageTextLimit, text)) {
            host.Message("Open Fail", "Fail");
        } else if (yes) {
            const bool transferred = Transfer(c, CardNibbles(text));
            uint8_t reply[2] = {0, 0};
            if (transferred) CardExchange(link.channel, kCardFinish, reply, 2, kCardByteReplyMs);
            if (!transferred && StopRequested()) {
                // A stop request (a signal) ended the transfer between two data
                // exchanges: the card keeps what it took so far, and the front
                // end says so.
                c.stop = UpdateStop::CardPartial;
            } else if (transferred && reply[0] == kCardFinish && reply[1] == kCardOk) {
                host.ShowControl(kProgressBar, false);
                host.Message("Download success", "OK");
                link.escMode = kModeNone;
                host.ShowSettingsControls(false);
                done = true;
            } else {
                host.Message("Fail", "");
            }
        }
    }
    link.channel.Close();
    host.Redraw();
    // The card stays attached after a failure; the monitor waits for the next try.
    if (done) link.StartMonitor();
}

}  // namespace komba
