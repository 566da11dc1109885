/*
 * Plays one WAV sound held in memory through a WaveOut: Load or LoadBytes parses it and opens the
 * device in its format, Play writes the whole sample block as one buffer or resumes it, and Stop
 * resets the device. m_stopped and m_paused give IsPlaying, and the audio thread's completion
 * notice clears m_prepared.
 */
#include "app/sound/Wave.h"

#include <fstream>
#include <iterator>

namespace komba {

CWave::CWave(std::unique_ptr<WaveOut> output) : m_output(std::move(output)) {}

CWave::~CWave() { Close(); }

bool CWave::Load(const std::string& path)
{
    Close();
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return false;
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(file)),
                                     std::istreambuf_iterator<char>());
    return LoadBytes(bytes.data(), bytes.size());
}

bool CWave::LoadBytes(const uint8_t* bytes, size_t size)
{
    Close();
    WavContent content;
    if (ReadWav(bytes, size, content) != WavStatus::Ok)
        return false;
    m_format = content.format;
    m_samples = std::move(content.samples);
    m_total = m_samples.size();
    return Open(m_format.channels, m_format.samplesPerSec, m_format.bitsPerSample);
}

bool CWave::Open(uint16_t channels, uint32_t samplesPerSec, uint16_t bitsPerSample)
{
    if (!m_output)
        return false;
    PcmFormat format;
    format.channels = channels;
    format.samplesPerSec = samplesPerSec;
    format.bitsPerSample = bitsPerSample;
    if (!m_output->open(format, [this](const uint8_t*) { OnBufferDone(); }))
        return false;
    m_paused = false;
    // An open player starts stopped, so the first Play writes the samples from the start.
    m_stopped = true;
    return true;
}

bool CWave::Play()
{
    if (!Loaded() || IsPlaying())
        return true;
    if (m_paused) {
        if (!m_output->resume())
            return false;
    } else {
        // Set before the write, so a notice for this buffer cannot arrive first and then be
        // overwritten.
        m_prepared = true;
        if (!m_output->write(m_samples.data(), m_total)) {
            m_prepared = false;
            return false;
        }
    }
    m_paused = false;
    m_stopped = false;
    return true;
}

bool CWave::Stop()
{
    if (!Loaded() || m_stopped)
        return true;
    m_stopped = true;
    // A stopped player starts from the first sample again, so it is no longer paused.
    m_paused = false;
    // reset returns only after the buffer's notice has come, so the device no longer holds the
    // samples.
    const bool reset = m_output->reset();
    m_prepared = false;
    return reset;
}

bool CWave::Pause()
{
    if (!Loaded() || m_paused || m_stopped)
        return true;
    m_paused = true;
    return m_output->pause();
}

void CWave::Close()
{
    if (Stop() && Loaded())
        m_output->close();
    // The samples are freed only after the device is stopped and closed, since it reads them while
    // playing.
    m_samples.clear();
    m_samples.shrink_to_fit();
    m_total = 0;
}

void CWave::OnBufferDone()
{
    if (!(m_stopped && m_paused))
        m_prepared = false;
}

}  // namespace komba
