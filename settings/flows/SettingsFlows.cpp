#include "settings/flows/SettingsFlows.h"

#include <algorithm>
#include <cstdio>
#include <functional>
#include <vector>

#include "link/ConnectionMonitor.h"
#include "link/PortSession.h"
#include "link/RecordReads.h"
#include "link/StopRequest.h"
#include "settings/ParameterCatalogue.h"
#include "settings/ValueTexts.h"

namespace komba {

namespace {

// Parameters in the order the send writes them, after the motor rotation.
constexpr int kSendOrder[] = {2, 1, 3, 4, 7, 5, 6, 9, 8, 10, 11, 12, 13, 14};
constexpr size_t kRotationDumpLength = 13;

// The port could not be opened: the caller says why from the port's error.
FlowResult NoPort(EscLink& link) {
    FlowResult result;
    result.outcome = FlowOutcome::NoPort;
    result.portError = link.channel.LastError();
    return result;
}

// The port is open but the monitor has not seen a ready ESC on it.
FlowResult NotReady(EscLink& link) {
    FlowResult result;
    link.host.Message("Please connect the ESC", "");
    result.outcome = FlowOutcome::NotReady;
    return result;
}

FlowResult PortLost(EscLink& link) {
    FlowResult result;
    result.outcome = FlowOutcome::PortLost;
    result.portError = link.channel.LastError();
    link.host.Message(DescribePortError(result.portError), "Fail");
    return result;
}

// Nothing of a read that did not count reaches the record: the user keeps what
// was shown and is told which replies were missing or damaged.
FlowResult ReadFailed(EscLink& link, const ReplyProblems& problems) {
    if (problems.portLost()) return PortLost(link);
    FlowResult result;
    result.outcome = FlowOutcome::BadReplies;
    result.failedItem = problems.Text();
    link.host.Message(
        "The ESC's answers to the read were missing or damaged: " + result.failedItem +
            ". Nothing was taken from them: check the connection and read again.",
        "Fail");
    return result;
}

WriteItem RotationItem(const EscSettings& s) {
    return WriteItem{"Motor Rotation",  cmd::kWriteRotation, s.RotationWriteCode(), false, 0, 0,
                     kRotationDumpByte, kRotationDumpLength, kRotationAckMs};
}

WriteItem ParameterItem(const EscSettings& s, int n) {
    const ParameterInfo* p = FindParameter(n);
    WriteItem item{p->label, p->writeCommand, s.WriteCode(n), false, 0, 0, p->dumpByte,
                   17,       kShortReplyMs};
    if (s.IsCustom(n)) {
        std::array<uint8_t, 2> bytes = s.CustomBytes(n);
        item.withCustom = true;
        item.customHigh = bytes[0];
        item.customLow = bytes[1];
    }
    return item;
}

// Where the settings the ESC held before a write are kept, for a message that
// must say how to bring them back; empty when nothing was kept.
std::string KeptWhere(const EscLink& link) {
    if (link.keeper == nullptr) return "";
    const std::string name = link.keeper->LastKeptName();
    if (name.empty()) return "";
    return " The settings it held before are kept in your setups as " + name + ".";
}

// Whether parameter n carries a custom value on this ESC (its custom option
// exists), so a frame landing on it can change that value.
bool HasCustomOption(const EscSettings& s, int n) {
    const ParameterInfo* p = FindParameter(n);
    return p->customCount > 0 && s.optionCount[n] == p->customCount;
}

// The custom value parameter n must hold after the send: the one sent with
// it, or for an item sent without one, what the ESC held before.
int ExpectedCustom(const EscSettings& s, const EscSettings& before, int n,
                   const std::vector<int>& customSent) {
    const bool sent = std::find(customSent.begin(), customSent.end(), n) != customSent.end();
    return sent ? s.CustomValue(n) : before.CustomValue(n);
}

// The items (0 for the motor rotation) whose dump byte is not what the send
// left there, or whose custom value is not what it must hold. `dump` and
// `custom` are confirmed readings of the ESC.
std::vector<int> Differing(const EscSettings& s, const EscSettings& before, const uint8_t* dump,
                           const EscSettings& custom, const std::vector<int>& customSent) {
    std::vector<int> items;
    if (dump[kRotationDumpByte] != s.heldCodes[kRotationDumpByte]) items.push_back(0);
    for (int n : kSendOrder) {
        const size_t at = static_cast<size_t>(FindParameter(n)->dumpByte);
        if (dump[at] != s.heldCodes[at] ||
            (HasCustomOption(s, n) &&
             custom.CustomValue(n) != ExpectedCustom(s, before, n, customSent))) {
            items.push_back(n);
        }
    }
    return items;
}

// A frame damaged on its way can land on an item already confirmed (one
// flipped bit turns one write command into another, and the ESC stores the
// value there): once every item is in, the whole dump and the custom values are
// read again and compared with what the send asked for (the values sent; for
// untouched items, what the ESC held). An item that differs is written again,
// for a bounded number of rounds.
constexpr int kWholeEscRounds = 3;

// `before` holds the custom values the ESC had before the send; `writeItem`
// writes the rotation (0) or a parameter again, with the ESC's old custom value
// first where that is what changed.
bool CheckWholeEsc(EscLink& link, const EscSettings& before, const std::vector<int>& customSent,
                   FlowResult& result, const std::function<bool(int, bool)>& writeItem) {
    EscSettings& s = link.settings;
    std::vector<int> differing;
    bool onlyCustom = false;
    for (int round = 0; round <= kWholeEscRounds; ++round) {
        uint8_t dump[kDumpReplyLength] = {0};
        EscSettings held;
        ReplyFault fault = ReadSettingsDump(link, dump);
        if (fault == ReplyFault::None) fault = ReadCustomValues(link, held);
        if (fault == ReplyFault::PortLost) {
            result = PortLost(link);
            result.failedItem = "the check after the send";
            return false;
        }
        if (fault != ReplyFault::None) {
            result.outcome = FlowOutcome::WriteFailed;
            result.failedItem = customSent.empty() ? "settings" : ParameterLabels(customSent);
            // Each item was confirmed as it went in; only the whole is in doubt.
            link.host.Message("Every item was written, but the ESC's settings could not be read "
                              "back as a whole (" + ReplyProblemText(fault) +
                                  "), so the send is unconfirmed: check the connection and "
                                  "send again." + KeptWhere(link),
                              "Fail");
            return false;
        }
        s.heldCustom = held.custom;
        s.heldCustomReported = held.heldCustomReported;
        differing = Differing(s, before, dump, held, customSent);
        if (differing.empty()) return true;
        onlyCustom = true;
        for (int n : differing) {
            const size_t at = static_cast<size_t>(n == 0 ? kRotationDumpByte
                                                         : FindParameter(n)->dumpByte);
            if (dump[at] != s.heldCodes[at]) onlyCustom = false;
        }
        link.Trace("\nthe ESC after the send differs in: " + ParameterLabels(differing));
        if (round == kWholeEscRounds) break;
        for (int n : differing) {
            const bool customChanged =
                n != 0 && HasCustomOption(s, n) && !s.IsCustom(n) &&
                held.CustomValue(n) != ExpectedCustom(s, before, n, customSent);
            if (!writeItem(n, customChanged)) return false;
        }
    }
    result.outcome = FlowOutcome::WriteFailed;
    result.failedItem = ParameterLabels(differing);
    const std::string what = onlyCustom ? "another custom value of " : "another value of ";
    link.host.Message("The ESC holds " + what + result.failedItem +
                          " than was sent, and writing it again did not put it right: check "
                          "the connection and send again." + KeptWhere(link),
                      "Fail");
    return false;
}

}  // namespace

std::string KeptText(const std::vector<std::string>& kept) {
    std::string text;
    for (const std::string& name : kept) text += "\n" + name + " kept as the ESC had it";
    return text;
}

bool KeepBeforeWrite(EscLink& link, WriteReason reason, std::string& problem) {
    problem.clear();
    if (link.keeper == nullptr) return true;
    if (link.keeper->KeepBeforeWrite(link.settings, reason, problem)) return true;
    link.host.Message("Nothing was written to the ESC: the settings it holds could not be kept" +
                          (problem.empty() ? std::string(".") : " (" + problem + ")."),
                      "Fail");
    return false;
}

bool WriteAllItems(EscLink& link, FlowResult& result) {
    EscSettings& s = link.settings;
    uint8_t* dump = link.replies.settings.data();
    int written = 0;
    // `again`: an item put right after the whole ESC was checked.
    auto write = [&](const WriteItem& item, bool again) {
        // Between two items is a safe point: every item before is verified, none
        // after has been sent.
        if (StopRequested()) {
            result.outcome = FlowOutcome::Stopped;
            result.failedItem = item.name;
            return false;
        }
        int tries = 0;
        WriteOutcome outcome =
            WriteParameter(link.channel, item, kMaxWriteTries, dump, link.clock, &tries);
        char line[96];
        std::snprintf(line, sizeof line, "\nwrite %u: %d tries", item.command, tries);
        link.Trace(line);
        if (outcome == WriteOutcome::Written) {
            if (!again) ++written;
            return true;
        }
        if (outcome == WriteOutcome::PortLost) {
            result = PortLost(link);
        } else {
            result.outcome = FlowOutcome::WriteFailed;
            char text[200];
            if (again) {
                std::snprintf(text, sizeof text,
                              "%s changed on the ESC during the send and could not be put "
                              "right after %d tries: check the connection and send again.",
                              item.name, kMaxWriteTries);
            } else {
                std::snprintf(text, sizeof text,
                              "The ESC did not accept %s after %d tries. Nothing after it was "
                              "written: check the connection and send again.",
                              item.name, kMaxWriteTries);
            }
            link.host.Message(text + (again ? KeptWhere(link) : std::string()), "Fail");
        }
        result.failedItem = item.name;
        return false;
    };
    // Writes the rotation (0) or parameter n and notes what the ESC now holds.
    // `restoreCustom` (an item put right after the whole ESC was checked, whose
    // custom value a damaged frame changed while it is not at its custom
    // option): its custom option goes first, with the value the ESC held, since
    // only that frame carries a custom value; then the item's own option.
    const EscSettings before = s;
    std::vector<int> customSent;
    auto writeItem = [&](int n, bool again, bool restoreCustom) {
        if (n == 0) {
            const WriteItem rotation = RotationItem(s);
            if (!write(rotation, again)) return false;
            s.heldCodes[kRotationDumpByte] = rotation.code;
            s.heldRotation = s.rotation;
            s.rotationText = RotationText(s.rotation);
            return true;
        }
        if (restoreCustom) {
            const ParameterInfo* p = FindParameter(n);
            const std::array<uint8_t, 2> held = before.CustomBytes(n);
            const WriteItem custom{p->label, p->writeCommand, static_cast<uint8_t>(p->customCount - 1),
                                   true,     held[0],        held[1],
                                   p->dumpByte, 17,           kShortReplyMs};
            if (!write(custom, true)) return false;
        }
        const WriteItem item = ParameterItem(s, n);
        if (!write(item, again)) return false;
        s.heldCodes[static_cast<size_t>(item.dumpByte)] = item.code;
        // The record now shows what the ESC was confirmed to hold; a kept code
        // decodes to what it showed before.
        s.current[n] = SettingsOption(n, item.code);
        if (item.withCustom && std::find(customSent.begin(), customSent.end(), n) ==
                                   customSent.end()) {
            customSent.push_back(n);
        }
        return true;
    };

    result.keptAsHeld.clear();
    if (s.KeepsEscRotation()) result.keptAsHeld.push_back("Motor Rotation");
    for (int n : kSendOrder) {
        if (s.KeepsEscCode(n)) result.keptAsHeld.push_back(FindParameter(n)->label);
    }
    bool ok = writeItem(0, false, false);
    for (int i = 0; ok && i < kParameterCount; ++i) ok = writeItem(kSendOrder[i], false, false);
    if (ok) {
        ok = CheckWholeEsc(link, before, customSent, result, [&](int n, bool restoreCustom) {
            return writeItem(n, true, restoreCustom);
        });
    }
    result.itemsWritten = written;
    return ok;
}

FlowResult ReadSettings(EscLink& link) {
    FlowResult result;
    PortSession session(link, PortSession::Ending::CloseResumeRedraw);
    link.replies.Clear();

    if (link.TakeBackDeclinedConnection()) {
        // The user said No to "Connect ESC?": acknowledge the ESC instead of reading.
        Exchange(link.channel, cmd::kAcknowledge, link.replies.small.data(), 2, kShortReplyMs);
        result.outcome = FlowOutcome::Declined;
    } else if (session.IsOpen()) {
        if (!ConfirmReady(link)) {
            result = NotReady(link);
        } else if (ReplyProblems problems = FetchRecord(link, RecordRead::ReadCommand);
                   !problems.empty()) {
            result = ReadFailed(link, problems);
        } else {
            DecodeRecord(link);
            link.settings.ClearEditMarks();
            link.settings.AdoptCurrent();
            // The message speaks of the values read: they are on show first.
            link.host.SettingsChanged(link.settings);
            link.host.Message("Read OK", "");
        }
    } else {
        result = NoPort(link);
    }
    return result;
}

FlowResult SendSettings(EscLink& link) {
    FlowResult result;
    EscSettings& s = link.settings;
    PortSession session(link, PortSession::Ending::CloseResumeRedraw);
    link.replies.Clear();

    if (!session.IsOpen()) return NoPort(link);
    if (!ConfirmReady(link)) return NotReady(link);

    // A custom value from a file or a setup is held to what the custom editor
    // offers, as one typed on the command line is; the ESC's own value passes.
    if (const int n = s.CustomTheEscCannotTake(); n != 0) {
        const CustomEditorRange* range = FindCustomEditor(n);
        const std::vector<std::string> entries = CustomEditorEntries(n);
        result.outcome = FlowOutcome::BadReplies;
        result.failedItem = FindParameter(n)->label;
        link.host.Message("The custom value " + std::to_string(s.CustomValue(n)) + " of " +
                              result.failedItem + " is none this ESC offers (" +
                              entries.front() + " to " + entries.back() + " in steps of " +
                              std::to_string(range->step) + "). Nothing was written.",
                          "Fail");
        return result;
    }
    // Nothing is written before the ESC's own settings are kept.
    const WriteReason reason = s.defaultsAdopted ? WriteReason::Defaults : WriteReason::Send;
    if (std::string problem; !KeepBeforeWrite(link, reason, problem)) {
        result.outcome = FlowOutcome::NotKept;
        result.failedItem = problem;
        return result;
    }
    const bool ok = WriteAllItems(link, result);
    if (ok) {
        s.unsaved = false;
        s.defaultsAdopted = false;
        s.changed.fill(false);
        // The values stop being marked unsent before the message says they went.
        link.host.SettingsChanged(s);
        link.host.Message("Send OK" + KeptText(result.keptAsHeld), "");
    }
    return result;
}

}  // namespace komba
