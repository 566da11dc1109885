#include "firmware/flows/CardDataCheck.h"

namespace komba {

namespace {

constexpr uint8_t kCardStatus = 9;  // a status card's answer to everything

}  // namespace

void CardDataCheck::Take(size_t index, uint8_t sent, uint8_t first, bool complete) {
    if (complete && first == sent) {
        // A 9 answered with 9 is what both kinds of card send: no evidence.
        if (sent != kCardStatus) echoShown_ = true;
        return;
    }
    if (!complete) unanswered_ = true;
    // Nothing, or the start of the echo: not contradicted, only unchecked.
    if (!complete && (first == 0 || first == sent)) return;
    if (sent != kCardStatus && first == kCardStatus) statusShown_ = true;
    // Kept even before the card has shown what it is: an echo card whose first
    // byte was damaged shows itself only with the bytes after it.
    if (!mismatch_) {
        mismatch_ = true;
        mismatchIndex_ = index;
        mismatchReply_ = first;
        mismatchSent_ = sent;
    }
}

CardDataProof CardDataCheck::Proof() const {
    // An echo card must have echoed every byte (a mismatch has ended the transfer
    // before this is asked).
    if (echoShown_) return unanswered_ ? CardDataProof::Unconfirmed : CardDataProof::Confirmed;
    // A status card's replies are no check of the data: its closing exchanges are.
    if (statusShown_) return CardDataProof::Confirmed;
    // Every reply equal to its byte (a file of 9s, or no data at all), or else a
    // card that answers nothing or nothing known.
    return unanswered_ || mismatch_ ? CardDataProof::Unconfirmed : CardDataProof::Confirmed;
}

}  // namespace komba
