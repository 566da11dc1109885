#pragma once
// The team-settings code's notices, passed on to the front end's host.
#include <string>

#include "link/Host.h"
#include "teamsettings/TeamNotices.h"

namespace komba {

class HostTeamNotices : public TeamNotices {
public:
    explicit HostTeamNotices(Host& host) : host_(host) {}
    void Message(const std::string& text, const std::string& caption) override {
        host_.Message(text, caption);
    }
    void Trace(const std::string& line) override { host_.Trace(line); }

private:
    Host& host_;
};

}  // namespace komba
