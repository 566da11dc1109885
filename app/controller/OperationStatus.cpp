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
    // After the last data the ESC or card is checked and set up, which takes
    // seconds the transfer's pace says nothing about; a counter past 100 is no
    // percentage of anything.
    if (percent > 100) return "Writing, please wait. " + kKeep;
    if (percent == 100) return "All data sent; finishing. " + kKeep;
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
