#include "link/ReplyReader.h"

#include <algorithm>
#include <cstring>

#include "link/EscProtocol.h"

namespace komba {

namespace {

constexpr size_t kMaxReplyLength = 32;

const char* FaultText(ReplyFault fault) {
    switch (fault) {
        case ReplyFault::None:
            return "";
        case ReplyFault::Missing:
            return "no answer";
        case ReplyFault::Unsteady:
            return "changed between two readings";
        case ReplyFault::PortLost:
            return "the port went away";
    }
    return "";
}

}  // namespace

ReplyFault ReadReply(EscChannel& channel, const ReplyRequest& request, uint8_t* reply) {
    const size_t n = std::min(request.length, kMaxReplyLength);
    uint8_t previous[kMaxReplyLength];
    int agreeing = 0;  // readings in a row equal to `previous`
    // A steady reply the request does not prefer, kept in case no preferred one comes.
    uint8_t settled[kMaxReplyLength];
    bool haveSettled = false;
    bool sawPreferred = false;  // a complete reading the request prefers came at all
    // The worst fault seen decides what the user is told when nothing counts.
    ReplyFault worst = ReplyFault::Missing;
    for (int read = 0; read < kMaxReplyReads; ++read) {
        std::memset(reply, 0, n);
        const bool complete =
            Exchange(channel, request.command, reply, n, request.timeoutMs, request.wireLength);
        if (channel.Vanished()) return ReplyFault::PortLost;
        if (!complete) {
            agreeing = 0;
            continue;
        }
        if (!request.confirm) return ReplyFault::None;
        if (request.preferred != nullptr && request.preferred(reply)) sawPreferred = true;
        if (agreeing > 0 && std::memcmp(previous, reply, n) == 0) {
            ++agreeing;
        } else {
            if (agreeing > 0) worst = std::max(worst, ReplyFault::Unsteady);
            std::memcpy(previous, reply, n);
            agreeing = 1;
        }
        // Nothing but zero bytes is also what a line held low gives, and a run of
        // them can repeat: such a reply counts when it reads the same three times.
        const bool allZero = std::all_of(reply, reply + n, [](uint8_t b) { return b == 0; });
        if (agreeing < (allZero ? 3 : 2)) continue;
        if (request.preferred == nullptr || request.preferred(reply)) return ReplyFault::None;
        // Steady but not what the request prefers (a checksum word the ESC marks
        // invalid): asked again in case line damage made it so, and taken as
        // the ESC's own only when nothing better comes.
        std::memcpy(settled, reply, n);
        haveSettled = true;
        agreeing = 0;
    }
    // A preferred reading that came but was not confirmed makes the steady
    // other one doubtful too (a reply cut short can read the same twice): the
    // read is asked for again later rather than settled.
    if (haveSettled && !sawPreferred) {
        std::memcpy(reply, settled, n);
        return ReplyFault::None;
    }
    if (haveSettled) worst = std::max(worst, ReplyFault::Unsteady);
    return worst;
}

std::string ReplyProblemText(ReplyFault fault) { return FaultText(fault); }

void ReplyProblems::Add(const char* what, ReplyFault fault) {
    if (fault == ReplyFault::None) return;
    if (fault == ReplyFault::PortLost) portLost_ = true;
    items_.push_back(std::string(what) + " (" + FaultText(fault) + ")");
}

std::string ReplyProblems::Text() const {
    std::string text;
    for (const std::string& item : items_) {
        if (!text.empty()) text += ", ";
        text += item;
    }
    return text;
}

void ReplyProblems::Append(const ReplyProblems& other) {
    items_.insert(items_.end(), other.items_.begin(), other.items_.end());
    portLost_ = portLost_ || other.portLost_;
}

}  // namespace komba
