// The controller while a port operation it started runs: the window's events come
// in during the operation's waits, and every command among them is refused.
#include <gtest/gtest.h>

#include "app/controller/OperationStatus.h"
#include "firmware/flows/FirmwareContext.h"
#include "tests/controller/ControllerFixture.h"

namespace komba::test {
namespace {

// Commands given from inside READ SETTING (at its "Read OK"), each on its own: none
// may reach the ESC, close the window, or change the record or the page.
TEST(ControllerBusy, CommandsInsideAnOperationAreRefused) {
    struct Case {
        const char* name;
        std::function<bool(MainWindowController&)> give;  // true: taken
    };
    const int dialX = kSmallWidth / 2 - 100;
    const int dialY = kSmallHeight * 282 / 600;
    const Case cases[] = {
        {"READ SETTING", [](MainWindowController& c) { return c.OnButton(kReadButton); }},
        {"SEND SETTING", [](MainWindowController& c) { return c.OnButton(kSendButton); }},
        {"UPDATE FIRMWARE", [](MainWindowController& c) { return c.OnButton(kFirmwareButton); }},
        {"DEFAULT SETTING", [](MainWindowController& c) { return c.OnButton(kDefaultButton); }},
        {"rotation", [](MainWindowController& c) { return c.OnButton(kRotationButton); }},
        {"close", [](MainWindowController& c) { return c.OnButton(kCloseButton); }},
        {"HOME", [](MainWindowController& c) { return c.OnButton(kHomeButton); }},
        {"an item", [](MainWindowController& c) { return c.OnButton(ItemButtonId(1)); }},
        {"key F", [](MainWindowController& c) { return c.OnKey('F'); }},
        {"key U", [](MainWindowController& c) { return c.OnKey('u'); }},
        {"the dial",
         [dialX, dialY](MainWindowController& c) {
             c.OnPress(dialX, dialY);
             c.OnRelease();
             return true;
         }},
        {"a custom value",
         [](MainWindowController& c) {
             c.OnCustomListChoice("24%");
             return true;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ControllerFixture t;
        FirmwareChooser chooser;
        EscTypeChooser escType;
        FirmwareContext firmware(t.link, chooser, escType, "/nonexistent/");
        t.controller.SetFirmwareContext(&firmware);
        t.Connect();
        t.controller.OnButton(kSetupButton);
        t.Select(5);
        const EscSettings before = t.link.settings;
        const Page page = t.controller.page();
        const int item = t.controller.selectedItem();
        size_t frames = 0;
        bool busyInside = false;
        bool taken = false;
        int boxes = 0;
        t.surface.whileBoxShown = [&] {
            if (boxes++ > 0) return;  // only inside the read's own box
            busyInside = t.controller.busy();
            frames = t.channel.frames.size();
            t.surface.calls.clear();
            taken = c.give(t.controller);
            EXPECT_EQ(t.channel.frames.size(), frames) << "nothing reached the ESC";
            for (const char* call : {"close", "click", "tick", "capture", "editor", "panel"}) {
                EXPECT_EQ(t.surface.Count(call), 0) << call;
            }
        };
        EXPECT_TRUE(t.controller.OnButton(kReadButton));
        t.surface.whileBoxShown = nullptr;
        ASSERT_EQ(t.surface.boxes.front().text, "Read OK");
        EXPECT_EQ(boxes, 1);
        EXPECT_TRUE(busyInside);
        EXPECT_TRUE(taken);
        EXPECT_FALSE(t.controller.busy());
        EXPECT_EQ(t.controller.page(), page);
        EXPECT_EQ(t.controller.selectedItem(), item);
        EXPECT_EQ(t.link.settings.edited, before.edited);
        EXPECT_EQ(t.link.settings.rotation, before.rotation);
        EXPECT_EQ(t.link.settings.unsaved, before.unsaved);
        EXPECT_EQ(t.surface.busyChanges, (std::vector<bool>{true, false}));
    }
}

// The window is busy exactly around the operations that use the port, once each.
TEST(ControllerBusy, BusyOnlyAroundPortOperations) {
    struct Case {
        int button;
        bool busy;
    };
    const Case cases[] = {{kReadButton, true},   {kSendButton, true},  {kDefaultButton, false},
                          {kRotationButton, false}, {kHomeButton, false}, {kSetupButton, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.button);
        ControllerFixture t;
        t.Connect();
        t.controller.OnButton(c.button);
        const std::vector<bool> expected =
            c.busy ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(t.surface.busyChanges, expected);
        EXPECT_FALSE(t.controller.busy());
    }
}

// The question before unsent values are read over comes while nothing is busy: a
// No leaves the port untouched and the window never showed itself busy.
TEST(ControllerBusy, ReadAsksAboutUnsentValuesBeforeTakingThePort) {
    for (bool yes : {false, true}) {
        SCOPED_TRACE(yes);
        ControllerFixture t;
        t.Connect();
        t.link.settings.changed[3] = true;
        t.surface.host.answers = {yes};
        bool busyWhileAsked = true;
        t.surface.whileAsked = [&] { busyWhileAsked = t.controller.busy(); };
        const size_t frames = t.channel.frames.size();
        t.controller.OnButton(kReadButton);
        ASSERT_EQ(t.surface.host.questions.size(), 1u);
        EXPECT_FALSE(busyWhileAsked);
        const std::vector<bool> expected =
            yes ? std::vector<bool>{true, false} : std::vector<bool>{};
        EXPECT_EQ(t.surface.busyChanges, expected);
        EXPECT_EQ(t.channel.frames.size() > frames, yes);
    }
}

// The window's Cancel counts only while a flow offers it, and only for that wait.
TEST(WindowHostCancel, RequestCountsOnlyWhileOffered) {
    struct Step {
        char what;  // 'o' offer, 'w' withdraw, 'c' the user's Cancel
        bool requested;  // CancelRequested afterwards
    };
    struct Case {
        const char* name;
        std::vector<Step> steps;
        std::vector<bool> shown;
    };
    const Case cases[] = {
        {"cancel while offered", {{'o', false}, {'c', true}, {'w', false}}, {true, false}},
        {"cancel before the offer", {{'c', false}, {'o', false}}, {true}},
        {"cancel after the withdrawal", {{'o', false}, {'w', false}, {'c', false}}, {true, false}},
        {"a new offer forgets the old request",
         {{'o', false}, {'c', true}, {'o', false}}, {true, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RecordingSurface surface;
        WindowHost host(surface);
        for (const Step& s : c.steps) {
            if (s.what == 'o') host.CancelOffered(true);
            if (s.what == 'w') host.CancelOffered(false);
            if (s.what == 'c') host.RequestCancel();
            EXPECT_EQ(host.CancelRequested(), s.requested) << s.what;
        }
        EXPECT_EQ(surface.cancelShown, c.shown);
    }
}

TEST(OperationStatus, SaysProgressTimeLeftAndNotToUnplug) {
    struct Case {
        int firstPercent, percent;
        int64_t elapsedMs;
        int secondsLeft;
    };
    const Case left[] = {
        {0, 0, 500, -1},     // no progress yet
        {0, 50, 10000, 10},  // half in 10 s: 10 s left
        {0, 99, 29700, 1},   // rounded up
        {10, 40, 6000, 12},  // counted from where the transfer began
        {5, 5, 0, -1},
        {0, 100, 30000, 0},
    };
    for (const Case& c : left) {
        EXPECT_EQ(TransferSecondsLeft(c.firstPercent, c.percent, c.elapsedMs), c.secondsLeft)
            << c.firstPercent << " " << c.percent << " " << c.elapsedMs;
    }
    struct Text {
        int percent, secondsLeft;
        bool cancel;
        const char* expected;
        TransferPhase phase = TransferPhase::Sending;
        bool card = false;
    };
    const TransferPhase checking = TransferPhase::Checking;
    const TransferPhase settingUp = TransferPhase::SettingUp;
    const Text texts[] = {
        {-1, -1, false, "Working, please wait. Do not unplug the ESC."},
        {-1, -1, true,
         "Waiting for an answer; nothing is written yet. Do not unplug the ESC."},
        {3, -1, false, "Writing: 3%. Do not unplug the ESC."},
        {42, 17, false, "Writing: 42%, about 17 s left. Do not unplug the ESC."},
        {10, 65, false, "Writing: 10%, about 1 min 5 s left. Do not unplug the ESC."},
        // All data in; the check and the set-up that follow have no estimate.
        {100, 0, false, "All data sent; finishing. Do not unplug the ESC."},
        // A counter past 100 is no percentage of anything.
        {101, -1, false, "Writing, please wait. Do not unplug the ESC."},
        {200, 30, false, "Writing, please wait. Do not unplug the ESC."},
        // After the transfer the phases of a firmware update are named, whatever
        // the last percent was.
        {99, 1, false, "All data sent; checking the new firmware. Do not unplug the ESC.",
         checking},
        {99, 0, false, "Firmware checked; setting up the ESC. Do not unplug the ESC.", settingUp},
        // A program card is what must stay plugged in during its update.
        {-1, -1, true,
         "Waiting for an answer; nothing is written yet. Do not unplug the program card.",
         TransferPhase::Sending, true},
        {42, 17, false, "Writing: 42%, about 17 s left. Do not unplug the program card.",
         TransferPhase::Sending, true},
    };
    for (const Text& t : texts) {
        OperationStatus status;
        status.percent = t.percent;
        status.secondsLeft = t.secondsLeft;
        status.cancelOffered = t.cancel;
        status.phase = t.phase;
        status.card = t.card;
        EXPECT_EQ(OperationStatusText(status), t.expected);
    }
}

}  // namespace
}  // namespace komba::test
