#include "teamsettings/TeamSettingCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/RecordingHost.h"

namespace komba {
namespace {

TEST(TeamSettingCommand, EveryPressClicksThenSaysComingSoon) {
    test::RecordingHost host;
    std::vector<std::string> order;
    for (int press = 0; press < 2; ++press) {
        TeamSettingCommand(
            host, [&] { order.push_back("click " + std::to_string(host.messages.size())); });
    }
    EXPECT_EQ(order, (std::vector<std::string>{"click 0", "click 1"}));
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{"Team Setting: Coming soon", "Team Setting: Coming soon"}));
    // Nothing else about the window changes.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"message Coming soon", "message Coming soon"}));
    EXPECT_TRUE(host.traces.empty() && host.questions.empty() && host.layouts.empty());
}

TEST(TeamSettingCommand, WithoutASound) {
    test::RecordingHost host;
    TeamSettingCommand(host, {});
    EXPECT_EQ(host.messages, std::vector<std::string>{"Team Setting: Coming soon"});
}

}  // namespace
}  // namespace komba
