#include "settings/flows/SettingsFlows.h"

#include <cstdio>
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

// The dump shows an item's option, not its custom value: the custom values the
// send carried are read back once all items are in.
bool VerifyCustomValues(EscLink& link, const std::vector<int>& sent, FlowResult& result) {
    EscSettings held;
    const ReplyFault fault = ReadCustomValues(link, held);
    if (fault == ReplyFault::PortLost) {
        result = PortLost(link);
        result.failedItem = "custom values";
        return false;
    }
    if (fault == ReplyFault::None) link.settings.heldCustom = held.custom;
    std::string differing;
    for (int n : sent) {
        if (fault != ReplyFault::None || held.CustomValue(n) != link.settings.CustomValue(n)) {
            differing += std::string(differing.empty() ? "" : ", ") + FindParameter(n)->label;
        }
    }
    if (differing.empty()) return true;
    result.outcome = FlowOutcome::WriteFailed;
    result.failedItem = differing;
    // Every option is written and verified; only the custom values are in doubt,
    // either unread or read back as something else.
    const std::string why = fault == ReplyFault::None
                                ? "The ESC holds another custom value of " + differing
                                : "The ESC's custom values could not be read back (" +
                                      ReplyProblemText(fault) + "), so the custom value of " +
                                      differing + " is unconfirmed";
    link.host.Message("The ESC did not confirm the custom value of " + differing + ". " + why +
                          ": check the connection and send again.",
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
    auto write = [&](const WriteItem& item) {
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
            ++written;
            return true;
        }
        if (outcome == WriteOutcome::PortLost) {
            result = PortLost(link);
        } else {
            result.outcome = FlowOutcome::WriteFailed;
            char text[200];
            std::snprintf(text, sizeof text,
                          "The ESC did not accept %s after %d tries. Nothing after it was "
                          "written: check the connection and send again.",
                          item.name, kMaxWriteTries);
            link.host.Message(text, "Fail");
        }
        result.failedItem = item.name;
        return false;
    };

    std::vector<int> customSent;
    result.keptAsHeld.clear();
    const WriteItem rotation = RotationItem(s);
    const bool rotationKept = s.KeepsEscRotation();
    bool ok = write(rotation);
    if (ok) {
        s.heldCodes[kRotationDumpByte] = rotation.code;
        s.heldRotation = s.rotation;
        s.rotationText = RotationText(s.rotation);
        if (rotationKept) result.keptAsHeld.push_back(rotation.name);
    }
    for (int i = 0; ok && i < kParameterCount; ++i) {
        const int n = kSendOrder[i];
        const WriteItem item = ParameterItem(s, n);
        const bool kept = s.KeepsEscCode(n);
        ok = write(item);
        if (!ok) break;
        s.heldCodes[static_cast<size_t>(item.dumpByte)] = item.code;
        // The record now shows what the ESC was confirmed to hold; a kept code
        // decodes to what it showed before.
        s.current[n] = SettingsOption(n, item.code);
        if (kept) result.keptAsHeld.push_back(item.name);
        if (item.withCustom) customSent.push_back(n);
    }
    if (ok && !customSent.empty()) ok = VerifyCustomValues(link, customSent, result);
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
        if (link.monitor().escNotReady) {
            result = NotReady(link);
        } else if (ReplyProblems problems = FetchRecord(link, RecordRead::ReadCommand);
                   !problems.empty()) {
            result = ReadFailed(link, problems);
        } else {
            DecodeRecord(link);
            link.settings.ClearEditMarks();
            link.host.Message("Read OK", "");
            link.settings.AdoptCurrent();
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
    if (link.monitor().escNotReady) return NotReady(link);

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
        link.host.Message("Send OK" + KeptText(result.keptAsHeld), "");
        s.unsaved = false;
        s.defaultsAdopted = false;
        s.changed.fill(false);
    }
    return result;
}

}  // namespace komba
