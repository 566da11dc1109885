/*
 * Tests for DecodeMp3 and DriftSound. They use the drift track produced at build time and skip
 * when no encoder made it. The decoder must give one-channel 44100 Hz 16-bit audio of about four
 * seconds, and must refuse text, empty and missing files. DriftSound plays through the capture
 * device, which must receive exactly the decoded bytes. A fake output shows the call order for
 * pause and resume, and missing files or devices keep it from starting.
 */
#include "app/sound/DriftSound.h"
#include "app/sound/Mp3Decoder.h"
#include "tests/sound/CaptureDevice.h"
#include "tests/sound/FakeWaveOut.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>

namespace komba {
namespace {

using test::CaptureDevice;

// KOMBA_WAV_DIR comes from the build, as a string literal.
const std::string kDriftPath = std::string(KOMBA_WAV_DIR) + "/aggressive_drifting_sounds.mp3";

bool HaveDriftFile() { return std::ifstream(kDriftPath).good(); }

// Expands to a bare if, so a test returns on the spot when the track is absent.
#define SKIP_WITHOUT_DRIFT_FILE()                                                     \
    if (!HaveDriftFile())                                                             \
    GTEST_SKIP() << "no MP3 encoder at build time, so no drift sound file to decode"

TEST(Mp3Decoder, DecodesTheDriftSound)
{
    SKIP_WITHOUT_DRIFT_FILE();
    DecodedAudio audio;
    ASSERT_TRUE(DecodeMp3(kDriftPath, audio));
    EXPECT_EQ(audio.format.channels, 1);
    EXPECT_EQ(audio.format.samplesPerSec, 44100u);
    EXPECT_EQ(audio.format.bitsPerSample, 16);
    // Four seconds of engine, give or take the encoder's frame padding.
    const double seconds = double(audio.samples.size()) / audio.format.bytesPerSec();
    EXPECT_NEAR(seconds, 4.0, 0.1);
    int peak = 0;
    for (size_t i = 0; i + 1 < audio.samples.size(); i += 2)
        peak = std::max(peak, std::abs(int(int16_t(audio.samples[i] | audio.samples[i + 1] << 8))));
    EXPECT_GT(peak, 8000);
}

TEST(Mp3Decoder, RefusesWhatIsNotAudio)
{
    const std::string text = ::testing::TempDir() + "/komba_not_audio.mp3";
    std::ofstream(text) << "just some words, no frames here\n";
    const std::string empty = ::testing::TempDir() + "/komba_empty.mp3";
    // Creates an empty file.
    std::ofstream{empty};
    for (const std::string& path : {text, empty, ::testing::TempDir() + "/komba_missing.mp3"}) {
        SCOPED_TRACE(path);
        DecodedAudio audio;
        // Filled beforehand so that a failure can be seen to clear the samples.
        audio.samples = {1};
        EXPECT_FALSE(DecodeMp3(path, audio));
        EXPECT_TRUE(audio.samples.empty());
    }
}

TEST(DriftSound, PlaysTheTrackThroughTheDevice)
{
    SKIP_WITHOUT_DRIFT_FILE();
    DecodedAudio audio;
    ASSERT_TRUE(DecodeMp3(kDriftPath, audio));
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    {
        DriftSound drift(device.output());
        ASSERT_TRUE(drift.Play(kDriftPath));
        ASSERT_TRUE(test::WaitFor([&] { return drift.IsFinished(); }));
        // Play on a track that has finished returns true and starts nothing new.
        EXPECT_TRUE(drift.Play(kDriftPath));  // a finished track is left alone
    }
    // The capture is cut at the decoded length wherever only zero bytes follow.
    EXPECT_EQ(device.played(audio.samples.size(), 0), audio.samples);
}

TEST(DriftSound, SwitchingOnAgainResumes)
{
    SKIP_WITHOUT_DRIFT_FILE();
    test::FakeDeviceLog log;
    DriftSound drift(std::make_unique<test::FakeWaveOut>(log));
    ASSERT_TRUE(drift.Play(kDriftPath));
    ASSERT_TRUE(drift.Pause());
    EXPECT_TRUE(drift.IsPaused());
    ASSERT_TRUE(drift.Play(kDriftPath));
    EXPECT_TRUE(drift.Play(kDriftPath));
    drift.Stop();
    // One write carries the whole track. The second Play resumes the paused track, and the third
    // adds no call. Stop ends with close.
    EXPECT_EQ(log.calls, (std::vector<std::string>{"open", "write", "pause", "resume", "close"}));
    EXPECT_EQ(log.format.samplesPerSec, 44100u);
}

TEST(DriftSound, MissingFileOrDeviceIsSilent)
{
    CaptureDevice device;
    DriftSound noFile(device.output());
    // A missing file fails before any device is used.
    EXPECT_FALSE(noFile.Play(::testing::TempDir() + "/komba_missing.mp3"));
    EXPECT_FALSE(noFile.IsStarted());

    // The device part needs the track, so that each failure comes from the device and not from the
    // file.
    if (!HaveDriftFile())
        return;
    for (auto& [name, output] : device.missingOutputs()) {
        SCOPED_TRACE(name);
        DriftSound noDevice(std::move(output));
        EXPECT_FALSE(noDevice.Play(kDriftPath));
        EXPECT_FALSE(noDevice.IsStarted());
    }
}

}  // namespace
}  // namespace komba
