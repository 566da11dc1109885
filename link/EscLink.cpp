/*
 * Carries out EscLink's own calls: port discovery, taking back a declined connection, and starting
 * or stopping the monitor timer, each recorded in the monitor state and passed on to the host.
 */
#include "link/EscLink.h"

#include "link/discovery/PortDiscovery.h"

namespace komba {

EscLink::EscLink(EscChannel& c, Host& h, PortFinder* f, const Clock& k)
    : channel(c), host(h), finder(f), clock(k) {}

void EscLink::DiscoverPort() {
    // With no finder the port named by the user is kept unchanged.
    if (finder == nullptr) return;
    finder->Discover(port);
}

bool EscLink::TakeBackDeclinedConnection() {
    // Only a declined answer is taken back; a yes or no waits for the ESC's next waiting status.
    if (monitor_.connectAnswer != ConnectDeclined) return false;
    monitor_.connectAnswer = ConnectNotAsked;
    host.DeclineWithdrawn();
    return true;
}

void EscLink::StartMonitor() {
    monitor_.timerRunning = true;
    host.StartTimer();
    Trace("\nTimer: started");
}

void EscLink::StopMonitor() {
    monitor_.timerRunning = false;
    host.StopTimer();
    Trace("\nTimer: Stop");
}

}  // namespace komba
