/*
 * Checks that each call of TeamSettingCommand first runs the given sound callback and then posts
 * one "Coming soon" message to the host, with nothing else traced. An empty callback still posts
 * the message.
 */
#include "teamsettings/TeamSettingCommand.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/teamsettings/RecordingNotices.h"

namespace komba {
namespace {

TEST(TeamSettingCommand, EveryPressClicksThenSaysComingSoon) {
    test::RecordingNotices host;
    std::vector<std::string> order;
    for (int press = 0; press < 2; ++press) {
        // The callback records how many messages exist when it runs. Getting "click 0" and then
        // "click 1" proves each click comes before that press's message.
        TeamSettingCommand(
            host, [&] { order.push_back("click " + std::to_string(host.messages.size())); });
    }
    EXPECT_EQ(order, (std::vector<std::string>{"click 0", "click 1"}));
    EXPECT_EQ(host.messages,
              (std::vector<std::string>{"Team Setting: Coming soon", "Team Setting: Coming soon"}));
    // Nothing else is said or traced.
    EXPECT_EQ(host.events,
              (std::vector<std::string>{"message Coming soon", "message Coming soon"}));
}

TEST(TeamSettingCommand, WithoutASound) {
    test::RecordingNotices host;
    TeamSettingCommand(host, {});
    EXPECT_EQ(host.messages, std::vector<std::string>{"Team Setting: Coming soon"});
}

}  // namespace
}  // namespace komba
