#pragma once
// What a program card's answers to its data bytes prove. The host reads them (one
// byte after the first byte of each pair, six after the second) but the card's
// protocol gives them no meaning, and cards differ: one echoes each byte, one
// answers with its status byte 9, one answers nothing. Only an echo can show that
// a byte arrived otherwise, so only a card that has shown itself an echoing card
// is held to its echoes; the others are judged by their closing exchanges.
#include <cstddef>
#include <cstdint>

namespace komba {

// How much the data replies confirm, once the closing exchanges are confirmed.
enum class CardDataProof {
    Confirmed,    // every byte echoed, or a status card (its replies say nothing more)
    Unconfirmed,  // replies missing or unexplained: the data cannot be vouched for
};

class CardDataCheck {
public:
    // One data byte (`index` counts from 0) and the first byte of its reply;
    // `complete` when every reply byte arrived. A reply that did not arrive
    // leaves `first` at 0.
    void Take(size_t index, uint8_t sent, uint8_t first, bool complete);

    // The card has echoed data, and a reply differs from the byte sent: that byte
    // did not arrive as sent (or its echo did not come back as sent).
    bool Contradicted() const { return echoShown_ && mismatch_; }
    size_t MismatchIndex() const { return mismatchIndex_; }
    uint8_t MismatchReply() const { return mismatchReply_; }
    uint8_t MismatchSent() const { return mismatchSent_; }

    // Nothing at all came back to this byte (for telling a dead card).
    static bool Silent(uint8_t first, bool complete) { return !complete && first == 0; }

    CardDataProof Proof() const;

private:
    bool echoShown_ = false;    // a byte other than 9 came back as itself
    bool statusShown_ = false;  // a byte other than 9 was answered with 9
    bool unanswered_ = false;   // a reply missing or cut short
    bool mismatch_ = false;     // a reply differed from its byte (the first one is kept)
    size_t mismatchIndex_ = 0;
    uint8_t mismatchReply_ = 0;
    uint8_t mismatchSent_ = 0;
};

}  // namespace komba
