#pragma once
// One command's hold on the port: the constructor stops the connection monitor
// and opens the port; the destructor closes the port (the close lets the last
// command reach the ESC), restarts the monitor and redraws the window. A flow
// with many exits then restores the same way at each of them.
#include "link/EscLink.h"

namespace komba {

class PortSession {
public:
    // The order of the restoring steps is each command's own and the window sees
    // it, so a session keeps the order its command always had.
    enum class Ending {
        CloseResumeRedraw,  // the read and send commands
        CloseRedrawResume,  // the program card: the monitor restarts once resumed
        RedrawResumeClose,  // the firmware update: the monitor restarts unless running
    };

    // Opens with the given total read time-out (the read/send one by default);
    // the caller checks IsOpen().
    PortSession(EscLink& link, Ending ending, int totalReadTimeoutMs = kFlowReadTimeoutMs)
        : link_(link), ending_(ending) {
        link_.StopMonitor();
        link_.channel.OpenUnchecked(link_.port, totalReadTimeoutMs);
    }
    ~PortSession() { End(); }

    PortSession(const PortSession&) = delete;
    PortSession& operator=(const PortSession&) = delete;

    bool IsOpen() const { return link_.channel.IsOpen(); }

    // The program card: the monitor restarts at the end, once the card update
    // has let the card go.
    void ResumeMonitorAtEnd() { resumeMonitor_ = true; }

    // Another stage has already restored the port and the monitor (the firmware
    // verification): nothing is left to do at the end.
    void Dismiss() { ended_ = true; }

    // Restores now instead of at the end of the scope; later calls do nothing.
    void End() {
        if (ended_) return;
        ended_ = true;
        switch (ending_) {
            case Ending::CloseResumeRedraw:
                link_.channel.Close();
                link_.StartMonitor();
                link_.host.Redraw();
                break;
            case Ending::CloseRedrawResume:
                link_.channel.Close();
                link_.host.Redraw();
                if (resumeMonitor_) link_.StartMonitor();
                break;
            case Ending::RedrawResumeClose:
                link_.host.Redraw();
                if (!link_.monitor().timerRunning) link_.StartMonitor();
                link_.channel.Close();
                break;
        }
    }

private:
    EscLink& link_;
    Ending ending_;
    bool resumeMonitor_ = false;
    bool ended_ = false;
};

}  // namespace komba
