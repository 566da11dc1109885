#pragma once

#include "app/sound/Mp3Decoder.h"
#include "app/sound/WaveOut.h"

#include <atomic>
#include <memory>
#include <string>

namespace komba {

// The drift profile's background track: an MP3 file played once through a wave output.
class DriftSound {
public:
    explicit DriftSound(std::unique_ptr<WaveOut> output = MakePlatformWaveOut());
    ~DriftSound();

    DriftSound(const DriftSound&) = delete;
    DriftSound& operator=(const DriftSound&) = delete;

    // The first call decodes the file and starts it; later calls resume a paused track
    // and leave a playing or finished one alone. False when the file does not decode or
    // no device takes it.
    bool Play(const std::string& mp3Path);
    bool Pause();
    // Ends the track and releases the device; the next Play starts afresh.
    void Stop();

    bool IsStarted() const { return m_started; }
    bool IsPaused() const { return m_paused; }
    bool IsFinished() const { return m_started && m_finished; }

private:
    std::unique_ptr<WaveOut> m_output;
    DecodedAudio m_audio;
    bool m_started = false;
    bool m_paused = false;
    std::atomic<bool> m_finished{false};
};

}  // namespace komba
