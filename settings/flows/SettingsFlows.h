#pragma once
// The read and send commands: each stops the monitor, opens the port, runs its
// fixed command sequence, closes the port, restarts the monitor and tells the
// user how it went.
#include <string>
#include <vector>

#include "link/EscLink.h"

namespace komba {

// A write item that is neither acknowledged nor shown in the dump after this many
// frames ends the send: an ESC that answers normally needs one.
constexpr int kMaxWriteTries = 20;

enum class FlowOutcome {
    Done,         // "Read OK" / "Send OK"
    NoPort,       // the port could not be opened; nothing was sent
    NotReady,     // "Please connect the ESC"
    Declined,     // the user had declined "Connect ESC?": command 0 was sent instead
    WriteFailed,  // a write item reached its bound
    PortLost,     // the port went away during the exchange
    Stopped,      // a stop request (a signal) ended the flow between two exchanges
    BadReplies,   // replies missing or damaged (read), or a record unfit to send
    NotKept,      // the ESC's settings could not be kept before the send: nothing was sent
};

struct FlowResult {
    FlowOutcome outcome = FlowOutcome::Done;
    std::string failedItem;  // the item a failed send stopped at; the replies a read lacked;
                             // why the settings could not be kept (NotKept)
    int itemsWritten = 0;    // send items written and verified, in the send's order
    // Items a send wrote back with the ESC's own code because the record holds
    // no value the ESC offers for them ("Voltage Cutoff kept as the ESC had it").
    std::vector<std::string> keptAsHeld;
    PortError portError;     // why the port could not be opened or went away
};

FlowResult ReadSettings(EscLink& link);
FlowResult SendSettings(EscLink& link);

// Keeps the settings the ESC holds (the record's ESC side) through the link's
// keeper before a write; true when there is no keeper. On false the user has
// been told that nothing is written, and `problem` says why.
bool KeepBeforeWrite(EscLink& link, WriteReason reason, std::string& problem);

// The fifteen writes of the send, in their order, each acknowledged and verified
// on the open port. False when one failed; `result` then says why and the user
// has been told.
bool WriteAllItems(EscLink& link, FlowResult& result);

// One line for each item a send kept as the ESC had it, each starting with a
// line break, to follow the send's own message; empty when none was kept.
std::string KeptText(const std::vector<std::string>& kept);

}  // namespace komba
