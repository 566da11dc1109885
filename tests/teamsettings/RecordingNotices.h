#pragma once
// Records what the team-settings code told its user, in order, written as the
// recording host writes it: "caption: text", or the text alone.
#include <string>
#include <vector>

#include "teamsettings/TeamNotices.h"

namespace komba::test {

class RecordingNotices : public TeamNotices {
public:
    void Message(const std::string& text, const std::string& caption) override {
        messages.push_back(caption.empty() ? text : caption + ": " + text);
        events.push_back("message " + text);
    }
    void Trace(const std::string& line) override {
        traces.push_back(line);
        events.push_back("trace " + line);
    }

    std::vector<std::string> messages;
    std::vector<std::string> traces;
    std::vector<std::string> events;
};

}  // namespace komba::test
