#pragma once
// Reading a reply the host may build on. A reply counts only when it arrived in
// full; a reply the record is filled from must also read the same twice in a
// row, so that a byte damaged on the line (a flipped bit, a dropped or doubled
// byte) is never taken for what the ESC holds. A reply that fails is asked for
// again, a bounded number of times.
//
// Damage is told from content by those two tests alone. What a reply that read
// the same twice holds is the ESC's truth, however unusual (a code outside the
// catalogue, a first byte that does not repeat the command, an invalid checksum
// mark): the decoders give it its meaning, they never refuse it.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "link/EscChannel.h"

namespace komba {

// Exchanges of one command before its reply counts as missing or invalid: two
// for a confirmed reply, with room for two damaged ones.
constexpr int kMaxReplyReads = 4;

enum class ReplyFault {
    None,
    Missing,   // no complete reply arrived
    Unsteady,  // complete, but no two readings in a row agreed
    PortLost,  // the port went away
};

struct ReplyRequest {
    const char* what;  // how the user knows it: "settings", "option counts"
    uint8_t command;
    size_t length;      // bytes the host uses
    int timeoutMs;      // the reply deadline handed to the channel
    size_t wireLength;  // bytes the ESC sends when more than `length` (0: the same)
    bool confirm;       // two readings in a row must agree
    // A steady reply this says no to is asked for again while reads are left
    // and taken only when no preferred one comes; nullptr: any.
    bool (*preferred)(const uint8_t* reply) = nullptr;
};

// Reads until the reply counts or kMaxReplyReads exchanges were made. `reply`
// holds the last reading (at least `length` bytes); it is only to be used when
// the result is ReplyFault::None.
ReplyFault ReadReply(EscChannel& channel, const ReplyRequest& request, uint8_t* reply);

// What a fault means to the user: "no answer", "changed between two readings".
std::string ReplyProblemText(ReplyFault fault);

// The replies of one operation that did not count, for the user.
class ReplyProblems {
public:
    void Add(const char* what, ReplyFault fault);
    bool empty() const { return items_.empty(); }
    bool portLost() const { return portLost_; }
    // "settings (no answer), option counts (changed between two readings)".
    std::string Text() const;
    void Append(const ReplyProblems& other);

private:
    std::vector<std::string> items_;
    bool portLost_ = false;
};

}  // namespace komba
