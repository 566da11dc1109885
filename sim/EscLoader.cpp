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
    return reply;
}

void EscLoader::Leave() {
    stage_ = Stage::Off;
    expectShort_ = false;
}

}  // namespace komba::sim
