#pragma once

// The platform's playback device as the tests see it: every sample handed to it lands
// raw in a file the test reads back.
//
// On Linux it is an ALSA device of the test's own (AlsaTestDevice). On Windows the
// programs run under wine, whose sound goes through the build machine's ALSA: the test
// runner gives the wine process an ALSA configuration whose default device is such a
// file, and names that file in KOMBA_SOUND_CAPTURE. Wine hands the samples over as
// they were written (same rate, width and channels), so both platforms compare bytes.
#include "app/sound/WaveOut.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#ifndef _WIN32
#include "tests/sound/AlsaTestDevice.h"
#endif

namespace komba::test {

// Polls `done` for up to five seconds.
template <typename Pred>
bool WaitFor(Pred done)
{
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > until)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The byte of silence of a sample width: 8-bit samples are unsigned.
inline uint8_t SilenceOf(uint16_t bitsPerSample) { return bitsPerSample == 8 ? 0x80 : 0; }

using NamedOutput = std::pair<std::string, std::unique_ptr<WaveOut>>;

#ifdef _WIN32

class CaptureDevice {
public:
    CaptureDevice() : path_(CapturePath())
    {
        // Whatever an earlier test played is gone, so "nothing arrived" shows.
        if (!path_.empty())
            std::remove(path_.c_str());
    }
    ~CaptureDevice()
    {
        if (!path_.empty())
            std::remove(path_.c_str());
    }

    bool available() const { return !path_.empty(); }
    std::unique_ptr<WaveOut> output() const { return MakePlatformWaveOut(); }
    std::vector<NamedOutput> missingOutputs() const
    {
        std::vector<NamedOutput> out;
        out.emplace_back("device number 4242", MakeWinWaveOut(4242));
        return out;
    }
    // Wine's mixer, like Windows', runs on for a moment after the last buffer and
    // writes silence: a tail of nothing but `silence` beyond `length` bytes is cut
    // off. Anything else stays, so a wrong or missing sample still shows.
    std::vector<uint8_t> played(size_t length, uint8_t silence) const
    {
        std::ifstream file(path_, std::ios::binary);
        std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                   std::istreambuf_iterator<char>());
        if (bytes.size() > length &&
            std::all_of(bytes.begin() + long(length), bytes.end(),
                        [silence](uint8_t b) { return b == silence; }))
            bytes.resize(length);
        return bytes;
    }

private:
    static std::string CapturePath()
    {
        const char* path = std::getenv("KOMBA_SOUND_CAPTURE");
        if (!path || !*path)
            return std::string();
        // A path of the build machine, seen through wine's drive for its root.
        return path[0] == '/' ? std::string("Z:") + path : std::string(path);
    }

    std::string path_;
};

#else

class CaptureDevice {
public:
    bool available() const { return true; }
    std::unique_ptr<WaveOut> output() const
    {
        return MakeAlsaWaveOut(AlsaTestDevice::kName, alsa_.config());
    }
    std::vector<NamedOutput> missingOutputs() const
    {
        std::vector<NamedOutput> out;
        out.emplace_back("system configuration", MakeAlsaWaveOut("komba_no_such_device"));
        out.emplace_back("test configuration",
                         MakeAlsaWaveOut("komba_no_such_device", alsa_.config()));
        return out;
    }
    // Every byte the device was given.
    std::vector<uint8_t> played(size_t, uint8_t) const { return alsa_.captured(); }

private:
    AlsaTestDevice alsa_;
};

#endif

}  // namespace komba::test

#define SKIP_WITHOUT_CAPTURE(device)                                                   \
    if (!(device).available())                                                         \
    GTEST_SKIP() << "no capture file: run through ctest, which routes the sound of "   \
                    "wine into one"
