/*
 * Keeps one hook per thread and the time it last ran, so WhileWaiting runs it at most once per
 * slice. Each ScopedWhileWaiting saves the previous hook and time and puts them back when it dies,
 * so nested scopes must end in reverse order of creation.
 */
#include "link/WhileWaiting.h"

#include <chrono>

namespace komba {

namespace {

thread_local const WhileWaitingHook* tHook = nullptr;
thread_local int64_t tLastCallMs = 0;
thread_local bool tInside = false;

int64_t SteadyMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

ScopedWhileWaiting::ScopedWhileWaiting(WhileWaitingHook hook)
    : hook_(std::move(hook)), previous_(tHook), previousCallMs_(tLastCallMs) {
    // An empty function installs nothing, so WhileWaitingInstalled stays false and waits behave as
    // without a hook.
    tHook = hook_ ? &hook_ : nullptr;
    tLastCallMs = SteadyMs();
}

ScopedWhileWaiting::~ScopedWhileWaiting() {
    tHook = previous_;
    tLastCallMs = previousCallMs_;
}

bool WhileWaitingInstalled() { return tHook != nullptr; }

WaitTurn WhileWaiting() {
    if (tHook == nullptr || tInside) return WaitTurn::NotRun;
    const int64_t now = SteadyMs();
    if (now - tLastCallMs < kWhileWaitingSliceMs) return WaitTurn::NotRun;
    // A wait started from inside the hook (it should start none) must not run
    // the hook again underneath itself.
    tInside = true;
    const bool abandon = (*tHook)();
    tInside = false;
    // The clock restarts after the hook returns, so a hook that takes 50 ms still leaves a full 10
    // ms before its next run.
    tLastCallMs = SteadyMs();
    return abandon ? WaitTurn::Abandon : WaitTurn::Ran;
}

}  // namespace komba
