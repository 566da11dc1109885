#pragma once
// The TEAM SETTING button: the stored team settings are not shown in this
// release, so the button only says so.
#include <functional>

namespace komba {

class TeamNotices;

// playClick is the window's click sound; it may be empty.
void TeamSettingCommand(TeamNotices& notices, const std::function<void()>& playClick);

}  // namespace komba
