/*
 * Plays a decoded MP3 as one buffer written once to the output; m_finished is set by the output's
 * completion notice, which may come on the audio thread, hence atomic.
 */
#include "app/sound/DriftSound.h"

namespace komba {

DriftSound::DriftSound(std::unique_ptr<WaveOut> output) : m_output(std::move(output)) {}

DriftSound::~DriftSound() { Stop(); }

bool DriftSound::Play(const std::string& mp3Path)
{
    if (m_started) {
        if (!m_paused)
            return true;
        m_paused = false;
        return m_output->resume();
    }
    if (!m_output || !DecodeMp3(mp3Path, m_audio))
        return false;
    if (!m_output->open(m_audio.format, [this](const uint8_t*) { m_finished = true; }))
        return false;
    m_finished = false;
    if (!m_output->write(m_audio.samples.data(), m_audio.samples.size())) {
        // A failed write leaves the device closed, so the next Play can open it again.
        m_output->close();
        return false;
    }
    m_started = true;
    return true;
}

bool DriftSound::Pause()
{
    if (!m_started || m_paused)
        return true;
    m_paused = true;
    return m_output->pause();
}

void DriftSound::Stop()
{
    if (m_started)
        m_output->close();
    m_started = false;
    m_paused = false;
    m_finished = false;
    // The samples are freed only after close, since the output reads them until then.
    m_audio = DecodedAudio{};
}

}  // namespace komba
