/*
 * Tests for SoundPlayers, built with a factory that gives each new player a FakeWaveOut over the
 * next log in creation order. Sound files are written into a folder of this process, which is
 * removed after the players are gone. Click and tick use their own pools and their own files, and
 * only the first idle player of a pool writes. A second click reloads the player and resets it
 * before writing again. Missing files write nothing, and CloseAll leaves every player closed and
 * empty.
 */
#include "app/sound/SoundPlayers.h"
#include "tests/sound/FakeWaveOut.h"
#include "tests/sound/WavBytes.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>

namespace komba {
namespace {

namespace fs = std::filesystem;
using test::FakeDeviceLog;
using test::FakeWaveOut;

// Seven fake devices, one per player in creation order: clicks 0-2, ticks 3-5, spare 6.
class SoundPlayersTest : public ::testing::Test {
protected:
    SoundPlayersTest()
    {
        // The process id keeps the folders of test processes running side by side apart.
        folder = fs::temp_directory_path() / ("komba-players-" + std::to_string(::getpid()));
        fs::create_directories(folder / "wav");
        int next = 0;
        // The counter is captured by value and the lambda is mutable, so each call takes the next
        // log; logs.at throws if more than kPlayerCount players are made.
        players = std::make_unique<SoundPlayers>(
            [this, next]() mutable { return std::make_unique<FakeWaveOut>(logs.at(next++)); },
            folder.string());
    }
    ~SoundPlayersTest() override
    {
        // The players are closed before their folder is removed.
        players.reset();
        fs::remove_all(folder);
    }

    // Writes a WAV with one data chunk of 32 bytes of fill at folder / name.
    void WriteSound(const char* name, uint8_t fill)
    {
        test::WavLayout layout;
        layout.chunks = {{"data", test::Bytes(32, fill)}};
        const auto bytes = test::MakeWav(layout);
        std::ofstream(folder / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    int Writes(int player) const
    {
        int n = 0;
        for (const auto& call : logs.at(size_t(player)).calls) n += call == "write";
        return n;
    }

    fs::path folder;
    // One log per player; the fixture's comment gives their roles by index.
    std::array<FakeDeviceLog, SoundPlayers::kPlayerCount> logs;
    std::unique_ptr<SoundPlayers> players;
};

TEST_F(SoundPlayersTest, ClickAndTickPlayFromTheirOwnPoolsAndTheirOwnFiles)
{
    WriteSound(SoundPlayers::kClickFile, 11);
    WriteSound(SoundPlayers::kTickFile, 22);

    EXPECT_TRUE(players->PlayClick());
    EXPECT_TRUE(players->PlayTick());

    // Player 0 is the first in the click pool and player 3 the first in the tick pool.
    ASSERT_EQ(Writes(0), 1);
    EXPECT_EQ(logs[0].written.back(), test::Bytes(32, 11));
    ASSERT_EQ(Writes(3), 1);
    EXPECT_EQ(logs[3].written.back(), test::Bytes(32, 22));
    // The pools are loaded at every use, but only the first idle player sounds.
    for (int i : {1, 2, 4, 5, 6}) EXPECT_EQ(Writes(i), 0) << "player " << i;
    EXPECT_TRUE(logs[6].calls.empty()) << "the spare player is never loaded";
}

TEST_F(SoundPlayersTest, ASecondClickCutsTheFirstOffAndStartsFromTheTop)
{
    WriteSound(SoundPlayers::kClickFile, 11);
    ASSERT_TRUE(players->PlayClick());
    ASSERT_TRUE(players->Player(0).IsPlaying());

    ASSERT_TRUE(players->PlayClick());
    // The reload stopped the first click (reset) before the second one was written.
    const auto& calls = logs[0].calls;
    // Exactly one write follows the first reset, so the second click went out only after the first
    // was stopped.
    const auto reset = std::find(calls.begin(), calls.end(), "reset");
    ASSERT_NE(reset, calls.end());
    EXPECT_EQ(std::count(reset, calls.end(), "write"), 1);
    EXPECT_EQ(Writes(0), 2);
    // The newest write begins with the file's first byte, so the second click starts from the top.
    EXPECT_EQ(logs[0].written.back().front(), 11);
}

TEST_F(SoundPlayersTest, MissingFilesPlayNothingAndReportNothing)
{
    EXPECT_FALSE(players->PlayClick());
    EXPECT_FALSE(players->PlayTick());
    // With no files found, no player is left open.
    EXPECT_FALSE(players->AnyOpen());
    for (int i = 0; i < SoundPlayers::kPlayerCount; ++i) EXPECT_EQ(Writes(i), 0);
}

TEST_F(SoundPlayersTest, CloseAllLeavesNoPlayerOpen)
{
    WriteSound(SoundPlayers::kClickFile, 11);
    WriteSound(SoundPlayers::kTickFile, 22);
    players->PlayClick();
    players->PlayTick();
    ASSERT_TRUE(players->AnyOpen());

    players->CloseAll();

    EXPECT_FALSE(players->AnyOpen());
    for (int i = 0; i < SoundPlayers::kPlayerCount; ++i) {
        EXPECT_FALSE(players->Player(i).IsPlaying()) << "player " << i;
        // CloseAll also leaves each player with no loaded length.
        EXPECT_EQ(players->Player(i).TotalLength(), 0u) << "player " << i;
    }
    EXPECT_EQ(logs[0].calls.back(), "close");
    EXPECT_EQ(logs[3].calls.back(), "close");
}

}  // namespace
}  // namespace komba
