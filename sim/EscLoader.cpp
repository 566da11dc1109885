#include "sim/EscLoader.h"

namespace komba::sim {
namespace {

constexpr uint8_t kIdentify = 214;
constexpr uint8_t kLeave = 221;

}  // namespace

FrameCut EscLoader::Cut(const uint8_t* data, size_t size) const {
    if (size == 0) return {};
    // The host purges 20 ms after its last wake byte: answer those at once, or the
    // reply lands in front of the first record's echo.
    if (stage_ == Stage::Identify && size == 1 && data[0] == kIdentify) return {1, true};
    size_t want = kLongRecordSize;
    if (expectShort_) want = size >= 2 ? 2 + size_t{data[1]} : 0;
    if (want != 0 && size >= want) return {want, true};
    // Short of a record: if nothing more comes, a lone byte is a command, and so
    // is a leave with the restarted ESC's first command behind it. Anything else
    // is a record broken in transit.
    if (size == 1 || data[0] == kLeave) return {1, false};
    return {size, false};
}

void EscLoader::Enter() {
    stage_ = Stage::Identify;
    expectShort_ = false;
    image_.clear();
}

std::vector<uint8_t> EscLoader::Record(const std::vector<uint8_t>& frame, const Faults& faults) {
    if (frame.size() < 2) return {};
    const size_t want = expectShort_ ? 2 + size_t{frame[1]} : kLongRecordSize;
    if (frame.size() != want) return {};
    stage_ = Stage::Records;
    expectShort_ = !expectShort_;
    image_.insert(image_.end(), frame.begin(), frame.end());
    const int number = ++records_;
    if (faults.loaderSilentFrom > 0 && number >= faults.loaderSilentFrom) return {};
    std::vector<uint8_t> reply = frame;
    reply.push_back(faults.loaderNoAck.count(number) != 0 ? 0 : kLoaderAck);
    if (faults.loaderBabble) Babble(reply, *faults.loaderBabble, number);
    return reply;
}

void EscLoader::Babble(std::vector<uint8_t>& reply, uint32_t seed, int number) {
    if (!seeded_) {
        rng_.seed(seed);
        seeded_ = true;
    }
    if (rng_() % 4 != 0) return;
    const size_t count = 1 + rng_() % 3;
    // Anywhere before the acknowledgement, so the reply no longer lines up.
    const size_t at = rng_() % reply.size();
    for (size_t i = 0; i < count; ++i) {
        reply.insert(reply.begin() + static_cast<std::ptrdiff_t>(at),
                     static_cast<uint8_t>(rng_() & 0xFF));
    }
    babbled_.push_back(number);
}

void EscLoader::Leave() {
    stage_ = Stage::Off;
    expectShort_ = false;
}

}  // namespace komba::sim
