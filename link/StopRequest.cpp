#include "link/StopRequest.h"

#include <csignal>

namespace komba {

namespace {
// sig_atomic_t is what a signal handler may write; volatile keeps the loops
// that poll it from caching the value.
volatile std::sig_atomic_t gStopSignal = 0;
}  // namespace

void RequestStop(int signal) { gStopSignal = signal == 0 ? -1 : signal; }

bool StopRequested() { return gStopSignal != 0; }

int StopSignal() { return gStopSignal > 0 ? static_cast<int>(gStopSignal) : 0; }

void ClearStopRequest() { gStopSignal = 0; }

}  // namespace komba
