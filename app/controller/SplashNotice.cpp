#include "app/controller/SplashNotice.h"

namespace komba {

SplashNotice ChooseSplashNotice(const std::string& portTrouble, const std::string& identifyProblem,
                                bool cardAttached, const std::string& cardKind) {
    SplashNotice notice;
    if (!portTrouble.empty()) {
        // A reason kept from an earlier identification would be stale: nothing
        // was asked of the ESC through a shut port.
        notice.reason = SplashReason::PortShut;
        notice.title = "The ESC cannot be reached";
        notice.text = portTrouble;
    } else if (cardAttached) {
        // Asking for an ESC while a card is plugged in would send the user to
        // look for a fault that is not there.
        notice.reason = SplashReason::CardAttached;
        notice.text =
            (cardKind.empty() ? std::string("A program card") : cardKind + " program card") +
            " attached: UPDATE FIRMWARE writes a card file into it";
    } else if (!identifyProblem.empty()) {
        // The ESC is there, so connecting it is not what is missing: its replies
        // are damaged on the way, which points at the adapter and the cable.
        notice.reason = SplashReason::IdentificationDamaged;
        notice.text =
            "The ESC answers, but its identification arrives damaged: " + identifyProblem +
            "; check the adapter and cable.";
    } else {
        notice.text = "Connect the ESC through its USB adapter and power it on";
    }
    return notice;
}

}  // namespace komba
