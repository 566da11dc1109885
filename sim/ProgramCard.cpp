/*
 * Simulates a program card's loader as it answers a host. Command handles the control codes: 235
 * opens the card and starts a new transfer, and the other loader codes are answered only while the
 * card is open. Each 207 arms two data bytes, which the caller routes to Data while ExpectsData is
 * true; Data keeps every byte and answers it according to the card's kind. Each page store records
 * how many data bytes had arrived by then.
 */
#include "sim/ProgramCard.h"

namespace komba::sim {
namespace {

// The card's "ok" status byte, sent second in every command reply and as the lead of a status
// card's data replies.
constexpr uint8_t kCardOk = 9;
constexpr uint8_t kOpen = 235;
constexpr uint8_t kPrepare = 223;
constexpr uint8_t kDataPair = 207;
constexpr uint8_t kStorePage = 253;
constexpr uint8_t kClose = 14;
constexpr size_t kSecondDataReply = 6;

}  // namespace

std::vector<uint8_t> ProgramCard::Data(uint8_t byte, CardData answer) {
    data_.push_back(byte);
    // True for the first of the two bytes a 207 announced: after 207 the count is 2, so the first
    // byte leaves 1 and gets a one-byte reply, and the second leaves 0 and gets six bytes, the
    // lead and five zeros. A quiet card still keeps the byte.
    const bool first = --dataLeft_ > 0;
    if (answer == CardData::Quiet) return {};
    // A status card shows its status byte where an echo card shows the byte.
    const uint8_t lead = answer == CardData::Status ? kCardOk : byte;
    if (first) return {lead};
    std::vector<uint8_t> reply(kSecondDataReply, 0);
    reply[0] = lead;
    return reply;
}

bool ProgramCard::Command(uint8_t code, bool silent, std::vector<uint8_t>& reply) {
    reply.clear();
    if (code == kOpen) {
        // A silent 235 is recognized but changes nothing and gets no reply.
        if (silent) return true;
        // Each opening starts a new transfer.
        open_ = true;
        dataLeft_ = 0;
        data_.clear();
        stores_.clear();
        reply = {kOpen, kCardOk};
        return true;
    }
    if (code != kPrepare && code != kDataPair && code != kStorePage && code != kClose) {
        return false;
    }
    // Loader codes sent while the card is closed are recognized but answered with nothing.
    if (!open_) return true;
    if (code == kDataPair) dataLeft_ = 2;
    // Records the data count so far, for example 4 after two 207 pairs.
    if (code == kStorePage) stores_.push_back(data_.size());
    if (code == kClose) open_ = false;
    reply = {code, kCardOk};
    return true;
}

}  // namespace komba::sim
