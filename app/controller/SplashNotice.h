#pragma once
// What the splash says while no ESC's settings are shown. It says one thing at a
// time: a port that stays shut comes first (nothing behind it can be known), then
// a program card on the port, an ESC that answers but whose identification keeps
// arriving damaged, and otherwise the plain invitation to connect an ESC.
#include <string>

namespace komba {

enum class SplashReason {
    ConnectEsc,             // nothing known to be wrong: the plain line
    PortShut,               // the port could not be opened
    IdentificationDamaged,  // the ESC answers its polls, its identification arrives damaged
    CardAttached,           // a program card, not an ESC, is on the port
};

struct SplashNotice {
    SplashReason reason = SplashReason::ConnectEsc;
    std::string title;  // heading over the text; empty: none
    std::string text;

    bool operator==(const SplashNotice& other) const {
        return reason == other.reason && title == other.title && text == other.text;
    }
    bool operator!=(const SplashNotice& other) const { return !(*this == other); }
};

// `portTrouble`: why the port stayed shut at the last tick, with what to do (empty:
// it opened). `identifyProblem`: the replies the last identification could not use,
// as the monitor keeps them (empty: none, or the ESC stopped answering since).
// `cardAttached`: the monitor found a program card of kind `cardKind` ("LED",
// "LCD"; empty: not known).
SplashNotice ChooseSplashNotice(const std::string& portTrouble, const std::string& identifyProblem,
                                bool cardAttached = false, const std::string& cardKind = "");

}  // namespace komba
