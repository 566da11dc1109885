// The command line's progress line: drawn only on a terminal, with the time
// left, completed to 100 % by a success and ended by any line that follows.
#include "cli/CliHost.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace komba {
namespace {

// Time moves only when the test sets now or the host sleeps, so the time-left text is the same on
// every run; now is mutable because the overrides are const.
class StepClock : public Clock {
public:
    int64_t NowMs() const override { return now; }
    void SleepMs(int64_t ms) const override { now += ms; }
    mutable int64_t now = 0;
};

// Flushes and rewinds so that everything written to the temporary file is read back from its
// start.
std::string Contents(std::FILE* f) {
    std::fflush(f);
    std::rewind(f);
    std::string text;
    for (int c; (c = std::fgetc(f)) != EOF;) text += static_cast<char>(c);
    return text;
}

TEST(CliHostProgress, LineOnATerminal) {
    enum class Kind { Progress, Ended, Message, Question, End };
    struct Event {
        Kind kind;
        int64_t atMs = 0;
        int percent = 0;
        const char* text = "";
        const char* caption = "";
    };
    struct Case {
        const char* name;
        bool terminal;
        std::vector<Event> events;
        std::string err;
    };
    // The time left comes from the rate since the line began. At 10000 ms and 50 %, 50 points took
    // 10 s, so 50 more take about 10 s. Starting at 5000 ms and 20 %, 10 points took 30 s, so 70
    // left give 210 s, "3 min 30 s". On reaching 100 %, trailing blanks overwrite the longer text
    // before it: 17 after "  about 10 s left", 16 after "  about 1 s left".
    const Case cases[] = {
        {"a success completes the line, then has its own",
         true,
         {{Kind::Progress, 0, 0},
          {Kind::Progress, 10000, 50},
          {Kind::Message, 12000, 0, "Download Success", "OK"}},
         "\rprogress   0%\rprogress  50%  about 10 s left\rprogress 100%                 \n"
         "OK: Download Success\n"},
        {"a failure leaves it where it stopped",
         true,
         {{Kind::Progress, 0, 0},
          {Kind::Progress, 3000, 30},
          {Kind::Message, 3100, 0, "Update Fail", "Fail"},
          {Kind::Message, 3200, 0, "Download Failure !", "Fail"}},
         "\rprogress   0%\rprogress  30%  about 7 s left\nFail: Update Fail\n"
         "Fail: Download Failure !\n"},
        {"long waits in minutes, measured from where the line began",
         true,
         {{Kind::Progress, 5000, 20}, {Kind::Progress, 35000, 30}, {Kind::End}},
         "\rprogress  20%\rprogress  30%  about 3 min 30 s left\n"},
        {"too early to tell the time left",
         true,
         {{Kind::Progress, 0, 0}, {Kind::Progress, 400, 40}, {Kind::End}, {Kind::End}},
         "\rprogress   0%\rprogress  40%\n"},
        {"the card's end, then its success",
         true,
         {{Kind::Progress, 0, 0},
          {Kind::Progress, 2000, 98},
          {Kind::Ended},
          {Kind::Message, 2100, 0, "Download success", "OK"}},
         "\rprogress   0%\rprogress  98%  about 1 s left\rprogress 100%                \n"
         "OK: Download success\n"},
        {"a question during the transfer",
         true,
         {{Kind::Progress, 0, 5}, {Kind::Question, 10, 0, "Go on?"}},
         "\rprogress   5%\nGo on? yes (--yes)\n"},
        {"not a terminal: no line at all",
         false,
         {{Kind::Progress, 0, 0},
          {Kind::Progress, 10000, 50},
          {Kind::Ended},
          {Kind::Message, 12000, 0, "Download Success", "OK"},
          {Kind::End}},
         "OK: Download Success\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::FILE* err = std::tmpfile();
        ASSERT_NE(err, nullptr);
        StepClock clock;
        CliHost host(true, false, nullptr, err);
        host.SetTerminal(c.terminal);
        host.SetClock(clock);
        for (const Event& e : c.events) {
            // The clock only moves forward; events left at atMs 0, such as End and Ended, happen
            // at the current time.
            if (e.atMs > clock.now) clock.now = e.atMs;
            switch (e.kind) {
                case Kind::Progress: host.TransferProgress(e.percent); break;
                case Kind::Ended: host.TransferEnded(); break;
                case Kind::Message: host.Message(e.text, e.caption); break;
                // The question is expected to be answered yes without waiting, and the answer is
                // echoed on its own line after the progress line is ended.
                case Kind::Question: EXPECT_TRUE(host.AskYesNo(e.text, e.caption)); break;
                case Kind::End: host.EndProgress(); break;
            }
        }
        // A second End, as in the "too early" case, must add nothing after the line is already
        // ended.
        EXPECT_EQ(Contents(err), c.err);
        std::fclose(err);
    }
}

}  // namespace
}  // namespace komba
