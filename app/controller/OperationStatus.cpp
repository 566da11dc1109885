#include "app/controller/OperationStatus.h"

namespace komba {

int TransferSecondsLeft(int firstPercent, int percent, int64_t elapsedMs) {
    const int done = percent - firstPercent;
    if (done <= 0 || elapsedMs <= 0 || percent > 100) return -1;
    const int64_t leftMs = elapsedMs * (100 - percent) / done;
    return static_cast<int>((leftMs + 999) / 1000);
}

std::string OperationStatusText(const OperationStatus& status) {
    const std::string keep =
        status.card ? "Do not unplug the program card." : "Do not unplug the ESC.";
    if (status.cancelOffered) {
        return "Waiting for an answer; nothing is written yet. " + keep;
    }
    // Once every record is in, the last percent would stand still for the many
    // seconds the check and the set-up take: they are named instead.
    if (status.phase == TransferPhase::Checking) {
        return "All data sent; checking the new firmware. " + keep;
    }
    if (status.phase == TransferPhase::SettingUp) {
        return "Firmware checked; setting up the ESC. " + keep;
    }
    const int percent = status.percent;
    if (percent < 0) return "Working, please wait. " + keep;
    // After the last data the ESC or card is checked and set up, which takes
    // seconds the transfer's pace says nothing about; a counter past 100 is no
    // percentage of anything.
    if (percent > 100) return "Writing, please wait. " + keep;
    if (percent == 100) return "All data sent; finishing. " + keep;
    std::string text = "Writing: " + std::to_string(percent) + "%";
    const int secondsLeft = status.secondsLeft;
    if (secondsLeft >= 60) {
        text += ", about " + std::to_string(secondsLeft / 60) + " min " +
                std::to_string(secondsLeft % 60) + " s left";
    } else if (secondsLeft >= 0) {
        text += ", about " + std::to_string(secondsLeft) + " s left";
    }
    return text + ". " + keep;
}

}  // namespace komba
