#pragma once

#include "app/sound/WavReader.h"
#include "app/sound/WaveOut.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace komba {

// One player of a short uncompressed WAV sound.
class CWave {
public:
    explicit CWave(std::unique_ptr<WaveOut> output = MakePlatformWaveOut());
    ~CWave();

    CWave(const CWave&) = delete;
    CWave& operator=(const CWave&) = delete;

    // True when the file was read and the output device opened.
    bool Load(const std::string& path);
    // Loads from bytes already in memory; same rules as Load.
    bool LoadBytes(const uint8_t* bytes, size_t size);
    // False when the device refuses the format.
    bool Open(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample);
    bool Play();
    bool Stop();
    bool Pause();
    void Close();

    bool IsPlaying() const { return !m_stopped && !m_paused; }
    // Loaded and holding its output device.
    bool IsOpen() const { return Loaded(); }
    // The device has handed the sample block back (played to its end or stopped).
    bool IsDone() const { return !m_prepared; }
    const std::vector<uint8_t>& Samples() const { return m_samples; }
    size_t TotalLength() const { return m_total; }

private:
    void OnBufferDone();
    bool Loaded() const { return m_output && m_output->isOpen(); }

    std::unique_ptr<WaveOut> m_output;
    PcmFormat m_format;
    std::vector<uint8_t> m_samples;
    size_t m_total = 0;

    // Playback header: set from the UI thread, released by the audio thread.
    std::atomic<bool> m_prepared{false};
    std::atomic<bool> m_stopped{true};
    std::atomic<bool> m_paused{false};
};

}  // namespace komba
