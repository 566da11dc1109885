#include "teamsettings/TeamSettingCommand.h"

#include "link/Host.h"

namespace komba {

void TeamSettingCommand(Host& host, const std::function<void()>& playClick) {
    if (playClick) playClick();
    host.Message("Coming soon", "Team Setting");
}

}  // namespace komba
