/*
 * Plays PCM through ALSA on a worker thread: write only queues a caller-owned buffer, and run()
 * feeds the front buffer to the device a period at a time, handing each back through the done
 * notice once it is played out. The queue and flags are shared under mutex_; busy_ marks the spans
 * where the worker writes to the device or runs a notice with the lock released, and pause and
 * reset wait on idle_ for those to end before touching the device. open must succeed before the
 * other calls act, and close joins the worker.
 */
#include "app/sound/WaveOut.h"

#include <alsa/asoundlib.h>

#include <condition_variable>
#include <cstdarg>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace komba {

namespace {

struct PcmCloser {
    void operator()(snd_pcm_t* pcm) const { snd_pcm_close(pcm); }
};
struct ConfigDeleter {
    void operator()(snd_config_t* config) const { snd_config_delete(config); }
};
struct InputCloser {
    void operator()(snd_input_t* input) const { snd_input_close(input); }
};
using PcmPtr = std::unique_ptr<snd_pcm_t, PcmCloser>;
using ConfigPtr = std::unique_ptr<snd_config_t, ConfigDeleter>;
using InputPtr = std::unique_ptr<snd_input_t, InputCloser>;

// A missing or busy sound device is an ordinary state for this program; ALSA's own
// messages on stderr would only alarm the user.
void QuietAlsaError(const char*, int, const char*, int, const char*, ...) {}

// call_once installs the handler once per process even if several outputs open at the same time on
// different threads.
void SilenceAlsaOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { snd_lib_error_set_handler(QuietAlsaError); });
}

bool SampleFormat(uint16_t bits, snd_pcm_format_t& format)
{
    switch (bits) {
    case 8: format = SND_PCM_FORMAT_U8; return true;
    case 16: format = SND_PCM_FORMAT_S16_LE; return true;
    // 24-bit samples are packed in three bytes each, matching PcmFormat's blockAlign of channels *
    // 3.
    case 24: format = SND_PCM_FORMAT_S24_3LE; return true;
    case 32: format = SND_PCM_FORMAT_S32_LE; return true;
    default: return false;
    }
}

ConfigPtr ParseConfig(const std::string& text)
{
    snd_config_t* top = nullptr;
    if (snd_config_top(&top) < 0)
        return nullptr;
    // Held from here, so each early return below frees the config and the input.
    ConfigPtr config(top);
    snd_input_t* raw = nullptr;
    if (snd_input_buffer_open(&raw, text.data(), ssize_t(text.size())) < 0)
        return nullptr;
    InputPtr input(raw);
    if (snd_config_load(config.get(), input.get()) < 0)
        return nullptr;
    return config;
}

class AlsaWaveOut final : public WaveOut {
public:
    AlsaWaveOut(std::string device, std::string configText)
        : device_(std::move(device)), configText_(std::move(configText))
    {
    }
    ~AlsaWaveOut() override { close(); }

    AlsaWaveOut(const AlsaWaveOut&) = delete;
    AlsaWaveOut& operator=(const AlsaWaveOut&) = delete;

    bool open(const PcmFormat& format, DoneFn done) override;
    bool write(const uint8_t* buffer, size_t bytes) override;
    bool pause() override;
    bool resume() override;
    bool reset() override;
    bool close() override;
    bool isOpen() const override { return pcm_ != nullptr; }

private:
    struct Pending {
        const uint8_t* data;
        size_t bytes;
        size_t written;
    };

    void run();
    void waitIdle(std::unique_lock<std::mutex>& lock)
    {
        idle_.wait(lock, [this] { return !busy_; });
    }

    const std::string device_;
    const std::string configText_;
    ConfigPtr config_;  // declared before pcm_: the device may refer to it until closed
    PcmPtr pcm_;
    DoneFn done_;
    size_t frameBytes_ = 0;
    snd_pcm_uframes_t chunkFrames_ = 0;
    bool canPause_ = false;

    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable idle_;
    std::deque<Pending> queue_;
    uint64_t generation_ = 0;  // bumped by reset so a write in flight is not counted
    bool busy_ = false;        // the worker is writing or notifying without the lock
    bool paused_ = false;
    bool devicePaused_ = false;
    bool quit_ = false;
    std::thread worker_;
};

bool AlsaWaveOut::open(const PcmFormat& format, DoneFn done)
{
    if (pcm_)
        return false;
    snd_pcm_format_t sampleFormat;
    if (format.channels == 0 || format.samplesPerSec == 0 ||
        !SampleFormat(format.bitsPerSample, sampleFormat))
        return false;
    SilenceAlsaOnce();

    ConfigPtr config;
    snd_pcm_t* raw = nullptr;
    if (configText_.empty()) {
        if (snd_pcm_open(&raw, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0) < 0)
            return false;
    } else {
        config = ParseConfig(configText_);
        if (!config ||
            snd_pcm_open_lconf(&raw, device_.c_str(), SND_PCM_STREAM_PLAYBACK, 0,
                               config.get()) < 0)
            return false;
    }
    PcmPtr pcm(raw);

    // 100 ms of device buffer keeps a click's start prompt without underruns.
    if (snd_pcm_set_params(pcm.get(), sampleFormat, SND_PCM_ACCESS_RW_INTERLEAVED,
                           format.channels, format.samplesPerSec, 1, 100000) < 0)
        return false;
    snd_pcm_uframes_t bufferFrames = 0;
    snd_pcm_uframes_t periodFrames = 0;
    // When the parameters cannot be read back, chunks of 1024 frames are written.
    if (snd_pcm_get_params(pcm.get(), &bufferFrames, &periodFrames) < 0 || periodFrames == 0)
        periodFrames = 1024;

    snd_pcm_hw_params_t* hw = nullptr;
    snd_pcm_hw_params_alloca(&hw);
    // Without pause support, pause only stops feeding the device.
    canPause_ = snd_pcm_hw_params_current(pcm.get(), hw) == 0 &&
                snd_pcm_hw_params_can_pause(hw) == 1;

    config_ = std::move(config);
    pcm_ = std::move(pcm);
    done_ = std::move(done);
    frameBytes_ = format.blockAlign();
    chunkFrames_ = periodFrames;
    paused_ = devicePaused_ = quit_ = busy_ = false;
    // The worker starts only after every field it reads is set.
    worker_ = std::thread([this] { run(); });
    return true;
}

bool AlsaWaveOut::write(const uint8_t* buffer, size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pcm_)
        return false;
    // Only the pointer is queued; the bytes are read from the caller's buffer while it plays.
    queue_.push_back(Pending{buffer, bytes, 0});
    wake_.notify_all();
    return true;
}

bool AlsaWaveOut::pause()
{
    std::unique_lock<std::mutex> lock(mutex_);
    if (!pcm_)
        return false;
    if (paused_)
        return true;
    paused_ = true;
    // Waiting for the worker to leave the device keeps snd_pcm_pause from racing a snd_pcm_writei
    // in flight; setting paused_ first stops it taking the next chunk.
    waitIdle(lock);
    // Without device support the device simply runs dry; the worker recovers on resume.
    if (canPause_ && snd_pcm_state(pcm_.get()) == SND_PCM_STATE_RUNNING)
        devicePaused_ = snd_pcm_pause(pcm_.get(), 1) == 0;
    return true;
}

bool AlsaWaveOut::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!pcm_)
        return false;
    if (devicePaused_)
        snd_pcm_pause(pcm_.get(), 0);
    devicePaused_ = false;
    paused_ = false;
    wake_.notify_all();
    return true;
}

bool AlsaWaveOut::reset()
{
    std::deque<Pending> dropped;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!pcm_)
            return false;
        // The bump tells a worker now writing without the lock that its front buffer was dropped,
        // so it does not add those frames to whatever is queued next.
        ++generation_;
        dropped.swap(queue_);
        waitIdle(lock);
        snd_pcm_drop(pcm_.get());
        // drop discards what the device holds; prepare makes it ready for the next write.
        snd_pcm_prepare(pcm_.get());
        paused_ = devicePaused_ = false;
    }
    // The notices run after the lock is released, so a notice that calls write does not deadlock
    // on mutex_.
    for (const Pending& p : dropped)
        done_(p.data);
    return true;
}

bool AlsaWaveOut::close()
{
    if (!pcm_)
        return false;
    // reset first delivers every pending notice, so none arrives after close returns.
    reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
        wake_.notify_all();
    }
    worker_.join();
    // The device is closed before config_, which it may still use.
    const bool closed = snd_pcm_close(pcm_.release()) == 0;
    config_.reset();
    done_ = nullptr;
    return closed;
}

void AlsaWaveOut::run()
{
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        // The worker sleeps while paused or with nothing queued, and quit_ wins over any queued
        // buffer.
        wake_.wait(lock, [this] { return quit_ || (!paused_ && !queue_.empty()); });
        if (quit_)
            return;

        Pending& front = queue_.front();
        const size_t frames =
            std::min<size_t>(chunkFrames_, (front.bytes - front.written) / frameBytes_);
        if (frames == 0) {
            // Played to its end (a trailing partial frame is not playable).
            const uint8_t* finished = front.data;
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            // The buffer is popped before the notice, so reset and close never hand it back a
            // second time.
            done_(finished);
            lock.lock();
            busy_ = false;
            idle_.notify_all();
            continue;
        }

        const uint8_t* src = front.data + front.written;
        const uint64_t generation = generation_;
        busy_ = true;
        lock.unlock();
        snd_pcm_sframes_t n = snd_pcm_writei(pcm_.get(), src, frames);
        // Recovery with the silent flag retries after an underrun or a suspended device; a failure
        // it cannot recover keeps n negative.
        if (n < 0 && snd_pcm_recover(pcm_.get(), int(n), 1) == 0)
            n = 0;  // underrun or resume: the same frames go again
        lock.lock();
        busy_ = false;
        idle_.notify_all();

        if (generation != generation_)
            continue;  // reset dropped this buffer while it was being written
        Pending& current = queue_.front();
        if (n < 0)
            current.written = current.bytes;  // the device failed: give the buffer back
        else
            current.written += size_t(n) * frameBytes_;
    }
}

}  // namespace

std::unique_ptr<WaveOut> MakeAlsaWaveOut(const std::string& device, const std::string& configText)
{
    return std::make_unique<AlsaWaveOut>(device, configText);
}

// Uses the "default" device with the system's own configuration.
std::unique_ptr<WaveOut> MakePlatformWaveOut() { return MakeAlsaWaveOut(); }

}  // namespace komba
