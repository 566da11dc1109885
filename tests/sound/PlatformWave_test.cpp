/*
 * Tests that play CWave and the platform WaveOut through the capture device and compare, byte for
 * byte, what reached it. CWave must play a file's samples, play two data chunks in turn, and load
 * nothing when the device is missing. WaveOut must refuse formats it cannot play and refuse a
 * second open. It must hand each buffer back in write order and drop a trailing half frame. reset
 * must return pending buffers at once, a paused device must hold its buffers until resumed, and
 * close must not return a buffer twice.
 */
#include "app/sound/Wave.h"
#include "app/sound/WavReader.h"
#include "tests/sound/CaptureDevice.h"
#include "tests/sound/WavBytes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <fstream>
#include <iterator>
#include <mutex>

namespace komba {
namespace {

using test::CaptureDevice;
using test::WaitFor;

std::vector<uint8_t> ReadFile(const std::string& path)
{
    std::ifstream file(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(file)),
                                std::istreambuf_iterator<char>());
}

TEST(PlatformWave, ClickSamplesReachTheDevice)
{
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    const std::string path = std::string(KOMBA_WAV_DIR) + "/sound32.wav";
    const auto file = ReadFile(path);
    WavContent expected;
    // The file is parsed separately to find the samples the device must receive.
    ASSERT_EQ(ReadWav(file.data(), file.size(), expected), WavStatus::Ok);
    ASSERT_FALSE(expected.samples.empty());
    {
        CWave click(device.output());
        ASSERT_TRUE(click.Load(path));
        ASSERT_TRUE(click.Play());
        ASSERT_TRUE(WaitFor([&] { return click.IsDone(); }));
        // IsPlaying stays true after the sound is done, until Close.
        EXPECT_TRUE(click.IsPlaying());
        click.Close();
    }
    // The silence byte follows the file's sample width: 0x80 for 8 bits, otherwise 0.
    EXPECT_EQ(device.played(expected.samples.size(), test::SilenceOf(expected.format.bitsPerSample)),
              expected.samples);
}

TEST(PlatformWave, TwoDataChunksPlayOneAfterTheOther)
{
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    test::WavLayout layout;
    // The LIST chunk between the two data chunks is not played; the two data chunks play back to
    // back.
    layout.chunks = {{"data", test::Bytes(400, 3)}, {"LIST", test::Bytes(10, 0)},
                   {"data", test::Bytes(200, 77)}};
    const auto file = test::MakeWav(layout);
    {
        CWave wave(device.output());
        ASSERT_TRUE(wave.LoadBytes(file.data(), file.size()));
        ASSERT_TRUE(wave.Play());
        ASSERT_TRUE(WaitFor([&] { return wave.IsDone(); }));
    }
    auto expected = test::Bytes(400, 3);
    const auto second = test::Bytes(200, 77);
    expected.insert(expected.end(), second.begin(), second.end());
    EXPECT_EQ(device.played(expected.size(), 0), expected);
}

TEST(PlatformWave, NoDeviceMeansLoadFailsSilently)
{
    const std::string path = std::string(KOMBA_WAV_DIR) + "/sound13.wav";
    CaptureDevice device;
    for (auto& [name, output] : device.missingOutputs()) {
        SCOPED_TRACE(name);
        CWave wave(std::move(output));
        EXPECT_FALSE(wave.Load(path));
        // Play still returns true after the failed load, but nothing plays.
        EXPECT_TRUE(wave.Play());
        EXPECT_FALSE(wave.IsPlaying());
    }
}

TEST(PlatformWaveOut, RefusesFormatsItCannotPlay)
{
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    auto out = device.output();
    // Each refused format differs from the playable ones in a single field: 12 instead of 16, or a
    // 0.
    const PcmFormat refused[] = {{1, 8000, 12}, {0, 8000, 16}, {1, 0, 16}};
    for (const PcmFormat& f : refused) {
        EXPECT_FALSE(out->open(f, [](const uint8_t*) {}));
        EXPECT_FALSE(out->isOpen());
    }
    EXPECT_TRUE(out->open({2, 48000, 16}, [](const uint8_t*) {}));
    EXPECT_FALSE(out->open({2, 48000, 16}, [](const uint8_t*) {}));  // already open
    EXPECT_TRUE(out->close());
    EXPECT_FALSE(out->isOpen());
}

// Done callbacks can arrive from the device's own thread, so a mutex guards the list and order()
// returns a copy.
class Notices {
public:
    WaveOut::DoneFn fn()
    {
        return [this](const uint8_t* b) {
            std::lock_guard<std::mutex> lock(mutex_);
            order_.push_back(b);
        };
    }
    std::vector<const uint8_t*> order()
    {
        std::lock_guard<std::mutex> lock(mutex_);
        return order_;
    }

private:
    std::mutex mutex_;
    std::vector<const uint8_t*> order_;
};

TEST(PlatformWaveOut, BuffersPlayInOrderAndComeBack)
{
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    const auto a = test::Bytes(4000, 1);
    const auto b = test::Bytes(1001, 9);  // odd: the trailing half frame is not played
    Notices notices;
    {
        auto out = device.output();
        ASSERT_TRUE(out->open({1, 8000, 16}, notices.fn()));
        ASSERT_TRUE(out->write(a.data(), a.size()));
        ASSERT_TRUE(out->write(b.data(), b.size()));
        // Waits until both buffers have come back before their order is checked.
        ASSERT_TRUE(WaitFor([&] { return notices.order().size() == 2; }));
        EXPECT_EQ(notices.order(), (std::vector<const uint8_t*>{a.data(), b.data()}));
    }
    auto expected = a;
    // A 16-bit mono frame is 2 bytes, so the last byte of the 1001 is dropped.
    expected.insert(expected.end(), b.begin(), b.end() - 1);
    EXPECT_EQ(device.played(expected.size(), 0), expected);
}

TEST(PlatformWaveOut, ResetHandsBackPendingBuffersAtOnce)
{
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    const auto a = test::Bytes(800, 1);
    Notices notices;
    {
        auto out = device.output();
        // An 8-bit format, so silence is 0x80, as the check at the end expects.
        ASSERT_TRUE(out->open({1, 8000, 8}, notices.fn()));
        ASSERT_TRUE(out->pause());
        ASSERT_TRUE(out->write(a.data(), a.size()));
        // The second buffer is the upper half of the same vector, so its pointer differs from the
        // first.
        ASSERT_TRUE(out->write(a.data() + 400, 400));
        // Both paused buffers come back before reset returns, so the notices are checked without
        // waiting.
        ASSERT_TRUE(out->reset());
        EXPECT_EQ(notices.order(), (std::vector<const uint8_t*>{a.data(), a.data() + 400}));

        // After the reset the device plays again without a resume.
        ASSERT_TRUE(out->write(a.data(), 100));
        ASSERT_TRUE(WaitFor([&] { return notices.order().size() == 3; }));
    }
    // Only the 100 bytes written after the reset reach the device; the paused buffers were never
    // played.
    EXPECT_EQ(device.played(100, 0x80), test::Bytes(100, 1));
}

TEST(PlatformWaveOut, ResetWhilePlayingHandsBackTheBufferInFlight)
{
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    // A minute of sound, far longer than the test waits: the device is in the middle
    // of it (or, on a fast device, already through it) when the reset comes.
    const auto a = test::Bytes(8000 * 60, 1);
    const auto b = test::Bytes(400, 3);
    Notices notices;
    auto out = device.output();
    ASSERT_TRUE(out->open({1, 8000, 8}, notices.fn()));
    // 480,000 one-byte samples at 8000 a second last 60 seconds.
    ASSERT_TRUE(out->write(a.data(), a.size()));
    ASSERT_TRUE(out->write(b.data(), b.size()));
    // Gives the device time to start on the first buffer.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    ASSERT_TRUE(out->reset());
    EXPECT_EQ(notices.order(), (std::vector<const uint8_t*>{a.data(), b.data()}));
    EXPECT_TRUE(out->close());
    // The close after the reset hands back nothing more.
    EXPECT_EQ(notices.order().size(), 2u);  // nothing handed back twice
}

TEST(PlatformWaveOut, PausedDeviceHoldsItsBuffersUntilResumed)
{
    CaptureDevice device;
    SKIP_WITHOUT_CAPTURE(device);
    const auto a = test::Bytes(600, 5);
    Notices notices;
    {
        auto out = device.output();
        ASSERT_TRUE(out->open({1, 8000, 8}, notices.fn()));
        ASSERT_TRUE(out->pause());
        ASSERT_TRUE(out->write(a.data(), a.size()));
        // For 50 ms the paused device hands back nothing.
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(notices.order().empty());
        ASSERT_TRUE(out->resume());
        ASSERT_TRUE(WaitFor([&] { return notices.order().size() == 1; }));
    }
    EXPECT_EQ(device.played(a.size(), 0x80), a);
}

}  // namespace
}  // namespace komba
