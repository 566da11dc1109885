#pragma once
// A front end that must keep answering its user while the port waits for the ESC
// (a window whose system marks it "Not Responding" after a few seconds without
// pumping its events) installs a hook here. The port's read waits and the
// protocol's pauses call it at most every kWhileWaitingSliceMs, on the thread
// that installed it and never from inside the hook itself; the deadlines of the
// waits stay those of the protocol. Without a hook nothing changes.
#include <cstdint>
#include <functional>

namespace komba {

constexpr int kWhileWaitingSliceMs = 10;

// Runs the front end's pending work. True asks to abandon the wait in progress:
// the front end does so only where the flow may stop safely (its Cancel).
using WhileWaitingHook = std::function<bool()>;

// Installs `hook` for the calling thread while the object lives; an earlier hook
// comes back afterwards.
class ScopedWhileWaiting {
public:
    explicit ScopedWhileWaiting(WhileWaitingHook hook);
    ~ScopedWhileWaiting();
    ScopedWhileWaiting(const ScopedWhileWaiting&) = delete;
    ScopedWhileWaiting& operator=(const ScopedWhileWaiting&) = delete;

private:
    WhileWaitingHook hook_;
    const WhileWaitingHook* previous_;
    int64_t previousCallMs_;
};

// Whether a hook is installed on this thread: waits then look at the port in
// slices of kWhileWaitingSliceMs.
bool WhileWaitingInstalled();

enum class WaitTurn {
    NotRun,   // no hook, inside it already, or it ran less than a slice ago
    Ran,      // it ran: time passed that the caller did not watch the port for
    Abandon,  // it ran and asks to abandon the wait
};

// Called by the waits as often as they like; the hook runs when its slice is due.
WaitTurn WhileWaiting();

}  // namespace komba
