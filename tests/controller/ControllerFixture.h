#pragma once
// A controller on a link to the in-process simulated ESC, its window recorded.
#include "app/controller/MainWindowController.h"
#include "app/controller/WindowHost.h"
#include "link/ConnectionMonitor.h"
#include "link/EscLink.h"
#include "sim/EscSimulator.h"
#include "tests/controller/RecordingSurface.h"
#include "tests/support/SimChannel.h"

namespace komba::test {

struct ControllerFixture {
    explicit ControllerFixture(bool large = false)
        : esc(sim::DefaultProfile(), {}), channel(esc), link(channel, windowHost, nullptr, clock),
          controller(link, surface) {
        link.port.path = "/dev/sim";
        controller.Initialise(large);
    }

    // The monitor's first tick: the ESC is identified and shown.
    void Connect() {
        link.StartMonitor();
        OnMonitorTick(link);
        surface.calls.clear();
        surface.host.messages.clear();
    }

    // Every item offered with `count` values.
    void Counts(int count) {
        for (int n = 1; n <= kParameterCount; ++n) {
            link.settings.optionCount[static_cast<size_t>(n)] = count;
        }
    }

    void Select(int item) {
        controller.OnButton(ItemButtonId(item));
        surface.calls.clear();
    }

    sim::EscSimulator esc;
    ScaledClock clock{1};
    SimChannel channel;
    RecordingSurface surface;
    WindowHost windowHost{surface};
    EscLink link;
    MainWindowController controller;
};

}  // namespace komba::test
