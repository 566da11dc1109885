#pragma once

#include "app/sound/PcmFormat.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

namespace komba {

// One waveform output device. Buffers are played in the order written; each is handed
// back through the completion notice when played to its end or dropped by reset. The
// notice may come from the audio thread and must only do light work.
class WaveOut {
public:
    using DoneFn = std::function<void(const uint8_t* buffer)>;

    virtual ~WaveOut() = default;

    virtual bool open(const PcmFormat& format, DoneFn done) = 0;
    // The buffer must stay valid until its completion notice.
    virtual bool write(const uint8_t* buffer, size_t bytes) = 0;
    virtual bool pause() = 0;
    virtual bool resume() = 0;
    // Drops every pending buffer; their notices have come by the time it returns.
    virtual bool reset() = 0;
    virtual bool close() = 0;
    virtual bool isOpen() const = 0;
};

// The platform's own output on its default device: ALSA on Linux, waveOut on Windows.
std::unique_ptr<WaveOut> MakePlatformWaveOut();

#ifdef _WIN32
// The waveOut output on device number `device`; the default is the wave mapper, the
// device the user chose in Windows.
std::unique_ptr<WaveOut> MakeWinWaveOut(unsigned device = 0xFFFFFFFFu);
#else
// The ALSA output on `device`. A non-empty `configText` is used as the whole ALSA
// configuration in place of the system's (tests define their own devices this way).
std::unique_ptr<WaveOut> MakeAlsaWaveOut(const std::string& device = "default",
                                         const std::string& configText = std::string());
#endif

}  // namespace komba
