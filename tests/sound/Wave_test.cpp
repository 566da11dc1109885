/*
 * Drives CWave through loading, playing, pausing, stopping and closing against a FakeWaveOut,
 * checking both the player's answers and the device calls it records. The fixture hands the fake
 * to CWave but keeps a raw pointer to it and shares a FakeDeviceLog. Tests can therefore inspect
 * the calls, the opened format and the written buffers, and finish playback themselves. The
 * default file is 8-bit stereo at 11025 Hz with a LIST chunk and two data chunks.
 */
#include "app/sound/Wave.h"
#include "tests/sound/FakeWaveOut.h"
#include "tests/sound/WavBytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <fstream>

namespace komba {
namespace {

using test::Bytes;
using test::FakeDeviceLog;
using test::FakeWaveOut;
using test::MakeWav;
using test::WavLayout;
using Calls = std::vector<std::string>;

class WaveTest : public ::testing::Test {
protected:
    WaveTest()
    {
        auto out = std::make_unique<FakeWaveOut>(log);
        // The raw pointer is taken before ownership moves into CWave and stays valid while wave
        // lives.
        device = out.get();
        wave = std::make_unique<CWave>(std::move(out));
        layout.channels = 2;
        layout.rate = 11025;
        layout.bits = 8;
        // The LIST chunk must not reach the device; only first and second are sound.
        layout.chunks = {{"LIST", Bytes(6, 9)}, {"data", first}, {"data", second}};
    }

    bool LoadLayout()
    {
        const auto file = MakeWav(layout);
        return wave->LoadBytes(file.data(), file.size());
    }
    // This is the expected single write: the two data chunks joined, 16 + 8 = 24 bytes.
    std::vector<uint8_t> AllSamples() const
    {
        auto all = first;
        all.insert(all.end(), second.begin(), second.end());
        return all;
    }

    FakeDeviceLog log;
    FakeWaveOut* device = nullptr;
    std::unique_ptr<CWave> wave;
    WavLayout layout;
    std::vector<uint8_t> first = Bytes(16, 1);
    std::vector<uint8_t> second = Bytes(8, 200);
};

TEST_F(WaveTest, EmptyPlayerDoesNothing)
{
    EXPECT_TRUE(wave->Play());
    EXPECT_TRUE(wave->Pause());
    EXPECT_TRUE(wave->Stop());
    EXPECT_FALSE(wave->IsPlaying());
    // With nothing loaded, all three calls report success without touching the device.
    EXPECT_TRUE(log.calls.empty());
}

TEST_F(WaveTest, LoadOpensTheDeviceWithTheFileFormat)
{
    ASSERT_TRUE(LoadLayout());
    EXPECT_EQ(log.format.channels, 2);
    EXPECT_EQ(log.format.samplesPerSec, 11025u);
    EXPECT_EQ(log.format.bitsPerSample, 8);
    EXPECT_EQ(wave->TotalLength(), first.size() + second.size());
    EXPECT_FALSE(wave->IsPlaying());  // loaded and idle
}

TEST_F(WaveTest, LoadRefusals)
{
    const std::string missing = ::testing::TempDir() + "/komba_no_such.wav";
    std::remove(missing.c_str());
    EXPECT_FALSE(wave->Load(missing));

    const std::string text = ::testing::TempDir() + "/komba_not_a.wav";
    std::ofstream(text) << "RIFF....TEXTthis is not a sound file at all";
    EXPECT_FALSE(wave->Load(text));

    layout.tag = 3;
    EXPECT_FALSE(LoadLayout());
    // A non-PCM tag is refused before the device is opened.
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "open"), 0);

    // The device refuses the format: silent, and play stays a no-op.
    layout.tag = 1;
    log.refuseOpen = true;
    EXPECT_FALSE(LoadLayout());
    EXPECT_TRUE(wave->Play());
    EXPECT_FALSE(wave->IsPlaying());
    EXPECT_TRUE(log.written.empty());
}

TEST_F(WaveTest, PlayWritesEveryDataChunkOnce)
{
    ASSERT_TRUE(LoadLayout());
    ASSERT_TRUE(wave->Play());
    EXPECT_TRUE(wave->IsPlaying());
    EXPECT_TRUE(wave->Play());  // already playing
    ASSERT_EQ(log.written.size(), 1u);
    // Both chunks go out in one write, not one write per chunk.
    EXPECT_EQ(log.written[0], AllSamples());
    EXPECT_FALSE(wave->IsDone());

    // Played to its end it still counts as playing until stopped.
    device->finishAll();
    EXPECT_TRUE(wave->IsDone());
    EXPECT_TRUE(wave->IsPlaying());
    // Play after the end writes nothing again until Stop.
    EXPECT_TRUE(wave->Play());
    EXPECT_EQ(log.written.size(), 1u);
}

TEST_F(WaveTest, PauseAndResume)
{
    ASSERT_TRUE(LoadLayout());
    log.calls.clear();
    EXPECT_TRUE(wave->Pause());  // stopped: nothing to pause
    EXPECT_TRUE(log.calls.empty());

    ASSERT_TRUE(wave->Play());
    ASSERT_TRUE(wave->Pause());
    EXPECT_FALSE(wave->IsPlaying());
    EXPECT_TRUE(wave->Pause());  // already paused
    ASSERT_TRUE(wave->Play());
    EXPECT_TRUE(wave->IsPlaying());
    // Only the first Play writes; the second Play resumes the paused device, and the redundant
    // Pause calls add nothing.
    EXPECT_EQ(log.calls, (Calls{"write", "pause", "resume"}));
}

TEST_F(WaveTest, StopThenPlayStartsFromTheFirstSample)
{
    ASSERT_TRUE(LoadLayout());
    ASSERT_TRUE(wave->Play());
    ASSERT_TRUE(wave->Stop());
    EXPECT_TRUE(wave->IsDone());
    EXPECT_TRUE(wave->Stop());  // already stopped
    ASSERT_TRUE(wave->Play());

    // Paused and then stopped: play must not merely resume an emptied device.
    ASSERT_TRUE(wave->Pause());
    ASSERT_TRUE(wave->Stop());
    ASSERT_TRUE(wave->Play());
    EXPECT_TRUE(wave->IsPlaying());

    // Each of the three Play calls that follow a load or a Stop writes the full sample set, and
    // none of them resumes.
    ASSERT_EQ(log.written.size(), 3u);
    for (const auto& w : log.written)
        EXPECT_EQ(w, AllSamples());
    EXPECT_EQ(std::count(log.calls.begin(), log.calls.end(), "resume"), 0);
}

TEST_F(WaveTest, LoadingAPlayingPlayerCutsItOff)
{
    ASSERT_TRUE(LoadLayout());
    ASSERT_TRUE(wave->Play());
    log.calls.clear();
    ASSERT_TRUE(LoadLayout());
    // Reloading while playing resets the device before closing it and reopening it for the new
    // file.
    EXPECT_EQ(log.calls, (Calls{"reset", "close", "open"}));
    EXPECT_FALSE(wave->IsPlaying());
    ASSERT_TRUE(wave->Play());
    ASSERT_EQ(log.written.size(), 2u);
    EXPECT_EQ(log.written[1], AllSamples());
}

TEST_F(WaveTest, CloseReleasesDeviceAndSamples)
{
    ASSERT_TRUE(LoadLayout());
    ASSERT_TRUE(wave->Play());
    wave->Close();
    EXPECT_FALSE(device->isOpen());
    EXPECT_FALSE(wave->IsPlaying());
    EXPECT_EQ(wave->TotalLength(), 0u);
    // Close drops the samples as well as the device, so TotalLength is 0.
    EXPECT_TRUE(wave->Samples().empty());
    log.calls.clear();
    wave->Close();  // closing an empty player touches no device
    EXPECT_TRUE(log.calls.empty());
}

}  // namespace
}  // namespace komba
