#pragma once
// What the team-settings code tells its user: a message to acknowledge and a
// developer's trace line. The front end's host stands behind it, so this
// folder needs nothing of the serial link.
#include <string>

namespace komba {

class TeamNotices {
public:
    virtual ~TeamNotices() = default;
    virtual void Message(const std::string& text, const std::string& caption) = 0;
    virtual void Trace(const std::string& line) = 0;
};

}  // namespace komba
