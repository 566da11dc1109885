#include "firmware/flows/CardUpdate.h"

#include <sys/stat.h>

#include <cstdio>
#include <string>

#include "firmware/FirmwareImage.h"
#include "firmware/flows/CardDataCheck.h"
#include "firmware/flows/WhereLooked.h"
#include "link/PortSession.h"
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
constexpr size_t kFirstDataReply = 1;
constexpr size_t kSecondDataReply = 6;
// Nothing at all came back to this many data groups (207 and its two bytes) in a
// row: the card has gone, and running the rest of the file against it (minutes
// for a long file) would tell the user nothing more.
constexpr int kSilentGroupsLimit = 16;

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
// can abandon the wait (`cancelled` says so).
bool EnterStep(FirmwareContext& c, uint8_t byte, bool& cancelled) {
    uint8_t reply[2];
    for (int i = 0; i < kCardEntryTries; ++i) {
        if (c.link.host.CancelRequested()) {
            cancelled = true;
            return false;
        }
        if (StopRequested() || c.link.channel.Vanished()) return false;
        CardExchange(c.link.channel, byte, reply, 2, kCardEntryReplyMs);
        if (reply[0] == byte && reply[1] == kCardOk) return true;
    }
    return false;
}

// How a transfer ended. The card answers its commands with (code, 9); what its
// answers to the data bytes prove depends on the card (CardDataCheck). Stopped:
// a stop request ended it at a page store (or before the first data byte).
enum class CardTransfer { Confirmed, Unconfirmed, Failed, Stopped, Cancelled };

struct CardResult {
    CardTransfer outcome = CardTransfer::Confirmed;
    std::string trouble;  // the first exchange not answered as expected
    size_t sent = 0;      // data bytes sent before it
    size_t stored = 0;    // data bytes up to the last page store the card confirmed
    int pages = 0;        // the pages stored
};

CardResult CardFailed(std::string trouble) { return {CardTransfer::Failed, std::move(trouble)}; }

std::string PairText(const uint8_t* r) {
    char text[32];
    std::snprintf(text, sizeof text, "%u, %u", r[0], r[1]);
    return text;
}

// A command answered (code, 9), or why not.
bool CommandAnswered(FirmwareContext& c, uint8_t code, const char* what, CardResult& result) {
    uint8_t reply[2];
    CardExchange(c.link.channel, code, reply, 2, kCardByteReplyMs);
    if (reply[0] == code && reply[1] == kCardOk) return true;
    char text[160];
    std::snprintf(text, sizeof text, "The card answered %s (%u) with %s instead of %u, %u", what,
                  code, PairText(reply).c_str(), code, kCardOk);
    result.outcome = CardTransfer::Failed;
    result.trouble = text;
    return false;
}

// One data group: the 207 prefix, then two data bytes, each reply read to its
// length (1, then 6 bytes) and handed to the check. True when nothing at all came
// back to any of the three.
bool DataGroup(EscChannel& ch, const uint8_t bytes[2], size_t index, CardDataCheck& check) {
    // The prefix's reply is read and not examined: the card's protocol gives it
    // no meaning, so holding a card to (207, 9) here would turn away a card that
    // answers otherwise. Nothing is lost by that: a prefix that never reached the
    // card leaves it taking the data bytes as commands, which an echoing card then
    // does not echo, and the closing exchanges are checked. Only its silence
    // counts, together with the data's, as the sign of a card that has gone.
    uint8_t prefix[2];
    const bool prefixComplete = CardExchange(ch, kCardData, prefix, 2, kCardByteReplyMs);
    bool silent = CardDataCheck::Silent(prefix[0], prefixComplete);
    const size_t replyLength[2] = {kFirstDataReply, kSecondDataReply};
    for (size_t k = 0; k < 2; ++k) {
        uint8_t reply[kSecondDataReply];
        const bool complete = CardExchange(ch, bytes[k], reply, replyLength[k], kCardByteReplyMs);
        check.Take(index + k, bytes[k], reply[0], complete);
        silent = silent && CardDataCheck::Silent(reply[0], complete);
    }
    return silent;
}

// The data bytes a file of `length` characters makes: the walk of Transfer's
// loop, 16 bytes a row and the line break after it skipped.
size_t DataBytesOf(size_t length) {
    size_t bytes = 0;
    size_t row = 0;
    for (size_t i = 0; i < length;) {
        if (row < kRowBytes) {
            bytes += 2;
            row += 2;
            i += 4;
        } else {
            row = 0;
            i += 2;
        }
    }
    return bytes;
}

// The card transfer proper, up to its last page store.
CardResult Transfer(FirmwareContext& c, const std::vector<uint8_t>& v) {
    EscLink& link = c.link;
    EscChannel& ch = link.channel;
    const size_t length = v.size();
    size_t step = (length / 4) / 100;
    if (step < 1) step = 1;
    c.progress = 0;

    // Until the card has answered its entry nothing is written: the user may
    // abandon the wait for it.
    Host::CancelOffer cancel(link.host);
    bool cancelled = false;
    if (!EnterStep(c, kCardEnter, cancelled) || !EnterStep(c, kCardOpen, cancelled)) {
        link.Trace("\ncard did not answer its entry");
        // A signal during the wait: no data byte went out.
        if (StopRequested()) return {CardTransfer::Stopped, "", 0, 0, 0};
        if (cancelled) return {CardTransfer::Cancelled, "", 0, 0, 0};
        return CardFailed("The transfer did not start: the card did not answer 235 and 223 "
                          "with 9");
    }
    cancel.Withdraw();
    // Bytes past the end of the file read as 0, never outside the data.
    auto at = [&](size_t i) -> uint8_t { return i < length ? v[i] : 0; };
    CardResult result;
    CardDataCheck check;
    size_t row = 0;
    int pageRows = 0;
    int silentGroups = 0;
    const int pageLimit = PageRowsBeforeStore(link.monitor().cardKind);
    size_t sent = 0;  // data bytes sent
    size_t i = 0;
    while (i < length) {
        result.sent = sent;
        if (ch.Vanished()) {
            result.outcome = CardTransfer::Failed;
            result.trouble = "The port went away during the transfer";
            return result;
        }
        // A stop request (a signal) is honoured at a page store: the card writes
        // its data a page at a time when told to store it, so bytes after the
        // last store are not known to be kept. Running on to the next store (one
        // page at most) leaves the card with whole stored pages, and the user is
        // told how many. The window's Cancel is withdrawn before this loop: only
        // a signal ends it early.
        if (StopRequested() && sent == result.stored) {
            result.outcome = CardTransfer::Stopped;
            return result;
        }
        if (row < kRowBytes) {
            if (i % (2 * step) == 0) {
                ++c.progress;
                // The card's own counter runs to about twice a hundred on some
                // lengths; the front end is told the share of the file sent.
                link.host.TransferProgress(static_cast<int>(i * 100 / length));
            }
            const uint8_t bytes[2] = {static_cast<uint8_t>(at(i) * 16 + at(i + 1)),
                                      static_cast<uint8_t>(at(i + 2) * 16 + at(i + 3))};
            silentGroups = DataGroup(ch, bytes, sent, check) ? silentGroups + 1 : 0;
            sent += 2;
            row += 2;
            i += 4;
            result.sent = sent;  // the card took the pair, whatever it answered
            if (check.Contradicted()) {
                char text[160];
                std::snprintf(text, sizeof text,
                              "The card echoed data byte %zu (row %zu) as %u, but %u was sent",
                              check.MismatchIndex() + 1, check.MismatchIndex() / kRowBytes + 1,
                              check.MismatchReply(), check.MismatchSent());
                result.outcome = CardTransfer::Failed;
                result.trouble = text;
                return result;
            }
            if (silentGroups >= kSilentGroupsLimit) {
                result.outcome = CardTransfer::Failed;
                result.trouble = "The card stopped answering: nothing came back to " +
                                 std::to_string(kSilentGroupsLimit) + " data groups in a row";
                return result;
            }
        } else {
            ++pageRows;
            row = 0;
            i += 2;  // the line break
            if (pageRows > pageLimit) {
                // A page the card does not confirm may not be stored.
                if (!CommandAnswered(c, kCardStore, "a page store", result)) return result;
                pageRows = 0;
                result.stored = sent;
                ++result.pages;
            }
        }
    }
    result.sent = sent;
    result.outcome = check.Proof() == CardDataProof::Confirmed ? CardTransfer::Confirmed
                                                               : CardTransfer::Unconfirmed;
    if (pageRows > 0 && pageRows <= pageLimit &&
        !CommandAnswered(c, kCardStore, "the last page store", result)) {
        return result;
    }
    link.clock.SleepMs(link.clock.Scale(1000));
    uint8_t last[2] = {0, 0};
    ch.Read(last, 2, 1000);
    if (ch.Vanished()) {
        result.outcome = CardTransfer::Failed;
        result.trouble = "The port went away during the transfer";
    }
    return result;
}

// What a failed card transfer leaves behind.
std::string CardAdvice(const CardResult& r) {
    if (r.sent == 0) {
        return r.trouble + ": nothing was written to the card. Run the card update again.";
    }
    return r.trouble + ": the transfer stopped there and the card holds an incomplete file. Run "
                       "the card update again.";
}

// The chooser, the question and the transfer; every end has said what it needs
// to say when this returns.
void ChooseAndWrite(FirmwareContext& c) {
    EscLink& link = c.link;
    Host& host = link.host;
    PrepareCardChooser(c);
    std::string message;
    std::string chosen;
    if (c.chooser.Open(message)) {
        host.RunFirmwareChooser(c.chooser);
        chosen = c.chooser.ChosenFile();
    } else {
        host.Message(ChooserClosedText(c.chooser, link, true, message), "");
    }
    if (chosen.empty()) return;
    // The file is read before the user is asked to confirm: a question about a
    // file that cannot be written only to refuse it afterwards misleads.
    const std::string path = c.AssetFilePath(chosen);
    struct stat st {};
    std::string text;
    if (::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
        static_cast<size_t>(st.st_size) > kImageTextLimit) {
        host.Message(chosen + " is too large for a card file (" + std::to_string(st.st_size) +
                         " characters, at most " + std::to_string(kImageTextLimit) +
                         "): nothing was written.",
                     "Fail");
        return;
    }
    if (!ReadTextFile(path, kImageTextLimit, text)) {
        host.Message("Open Fail", "Fail");
        return;
    }
    // As for an ESC, the question names the file and what a Yes does.
    if (!host.AskBeforeLoss("Confirm Update?",
                            "\"" + chosen + "\" will be written to the program card.", "")) {
        link.AnswerConnection(false);
        return;
    }
    link.AnswerConnection(true);
    const std::vector<uint8_t> nibbles = CardNibbles(text);
    CardResult result = Transfer(c, nibbles);
    if (result.outcome == CardTransfer::Confirmed || result.outcome == CardTransfer::Unconfirmed) {
        CommandAnswered(c, kCardFinish, "the end of the transfer", result);
    }
    // The progress of a transfer that is over, however it ended, is not shown.
    host.TransferEnded();
    if (result.outcome == CardTransfer::Stopped) {
        // A stop request (a signal) ended the transfer at a page store, or before
        // any data: the front end says what the card holds.
        c.stop = result.stored == 0 ? UpdateStop::CardNothingWritten : UpdateStop::CardPartial;
        c.cardStop.storedBytes = result.stored;
        c.cardStop.storedPages = result.pages;
        c.cardStop.fileBytes = DataBytesOf(nibbles.size());
    } else if (result.outcome == CardTransfer::Cancelled) {
        // The user's own choice, not a failure: one message says where that leaves
        // the card.
        host.Message("Update cancelled: nothing was written to the program card.", "");
    } else if (result.outcome == CardTransfer::Failed) {
        host.Message("Fail", "");
        host.Message(CardAdvice(result), "Fail");
    } else if (result.outcome == CardTransfer::Confirmed) {
        // The closing exchanges confirmed, and the data replies vouch for the data
        // as far as the card's kind lets them.
        host.Message("Download success", "OK");
    } else {
        host.Message(chosen + " written; the card does not confirm the data", "");
    }
}

}  // namespace

std::vector<uint8_t> CardNibbles(const std::string& text) {
    std::vector<uint8_t> v;
    v.reserve(text.size());
    for (char ch : text) v.push_back(Nibble(ch));
    return v;
}

void PrepareCardChooser(FirmwareContext& c) {
    c.chooser.SetSource("*.pgd", c.assetFolder);
    c.chooser.SetShippedFolder(c.shippedFolder);
    c.chooser.SetCardKind(c.link.monitor().cardText);
    c.chooser.SetModel("pgd");
    c.chooser.SetPreselectedFile("");
}

void UpdateCard(FirmwareContext& c) {
    EscLink& link = c.link;
    PortSession session(link, PortSession::Ending::CloseRedrawResume);
    ChooseAndWrite(c);
    // However the update ended, the card is let go and the monitor runs again
    // once the user has read what happened: a card still on the port is found
    // again at the next tick and offered again, and a device put there instead is
    // found without restarting the window. Until then the update button has
    // nothing to update.
    link.ReleaseCard();
    link.host.CardReleased();
    session.ResumeMonitorAtEnd();
}

}  // namespace komba
