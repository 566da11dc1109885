#include "app/controller/OperationStatus.h"

namespace komba {

int TransferSecondsLeft(int firstPercent, int percent, int64_t elapsedMs) {
    const int done = percent - firstPercent;
    if (done <= 0 || elapsedMs <= 0 || percent > 100) return -1;
    const int64_t leftMs = elapsedMs * (100 - percent) / done;
    return static_cast<int>((leftMs + 999) / 1000);
}

std::string OperationStatusText(int percent, int secondsLeft, bool cancelOffered) {
    static const std::string kKeep = "Do not unplug the ESC.";
    if (cancelOffered) {
        return "Waiting for an answer; nothing is written yet. " + kKeep;
    }
    if (percent < 0) return "Working, please wait. " + kKeep;
    // A program card's counter runs on to about twice a hundred on long files: a
    // number past 100 would tell the user nothing true.
    if (percent > 100) return "Writing, please wait. " + kKeep;
    std::string text = "Writing: " + std::to_string(percent) + "%";
    if (secondsLeft >= 60) {
        text += ", about " + std::to_string(secondsLeft / 60) + " min " +
                std::to_string(secondsLeft % 60) + " s left";
    } else if (secondsLeft >= 0) {
        text += ", about " + std::to_string(secondsLeft) + " s left";
    }
    return text + ". " + kKeep;
}

}  // namespace komba
