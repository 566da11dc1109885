/*
 * Plays the click sound when one is given, then shows "Coming soon" captioned "Team Setting".
 */
#include "teamsettings/TeamSettingCommand.h"

#include "teamsettings/TeamNotices.h"

namespace komba {

void TeamSettingCommand(TeamNotices& notices, const std::function<void()>& playClick) {
    if (playClick) playClick();
    notices.Message("Coming soon", "Team Setting");
}

}  // namespace komba
