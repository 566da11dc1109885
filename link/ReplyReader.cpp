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
    bool havePrevious = false;
    // The worst fault seen decides what the user is told when nothing counts.
    ReplyFault worst = ReplyFault::Missing;
    for (int read = 0; read < kMaxReplyReads; ++read) {
        std::memset(reply, 0, n);
        const bool complete =
            Exchange(channel, request.command, reply, n, request.timeoutMs, request.wireLength);
        if (channel.Vanished()) return ReplyFault::PortLost;
        if (!complete) {
            havePrevious = false;
            continue;
        }
        if (!request.confirm) return ReplyFault::None;
        if (havePrevious && std::memcmp(previous, reply, n) == 0) return ReplyFault::None;
        if (havePrevious) worst = std::max(worst, ReplyFault::Unsteady);
        std::memcpy(previous, reply, n);
        havePrevious = true;
    }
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
