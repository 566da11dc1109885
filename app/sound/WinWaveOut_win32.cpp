#include "app/sound/WaveOut.h"

#include <windows.h>
#include <mmsystem.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace komba {

namespace {

// The waveOut output. The device signals an event whenever a buffer comes back; a
// worker thread of ours waits on it, unprepares the finished headers and sends the
// completion notices in order. Nothing of ours runs on the device's own thread: waveOut
// forbids calling it back from there, and the notice may take locks.
class WinWaveOut final : public WaveOut {
public:
    explicit WinWaveOut(UINT device) : device_(device) {}
    ~WinWaveOut() override { close(); }

    WinWaveOut(const WinWaveOut&) = delete;
    WinWaveOut& operator=(const WinWaveOut&) = delete;

    bool open(const PcmFormat& format, DoneFn done) override;
    bool write(const uint8_t* buffer, size_t bytes) override;
    bool pause() override;
    bool resume() override;
    bool reset() override;
    bool close() override;
    bool isOpen() const override { return wave_ != nullptr; }

private:
    struct Pending {
        WAVEHDR header;
        const uint8_t* data;
        bool prepared;  // false: nothing playable, handed back without the device
    };

    bool finished(const Pending& p) const
    {
        // The device sets WHDR_DONE from its own thread.
        return !p.prepared ||
               (static_cast<volatile const DWORD&>(p.header.dwFlags) & WHDR_DONE) != 0;
    }
    void handBack(Pending& p)
    {
        if (p.prepared)
            waveOutUnprepareHeader(wave_, &p.header, sizeof(p.header));
        done_(p.data);
    }
    void run();

    const UINT device_;
    HWAVEOUT wave_ = nullptr;
    HANDLE event_ = nullptr;
    DoneFn done_;
    uint32_t blockAlign_ = 0;

    std::mutex mutex_;
    std::condition_variable idle_;
    // A deque keeps every header where the device was told it is.
    std::deque<Pending> queue_;
    bool busy_ = false;  // the worker is handing a buffer back without the lock
    bool paused_ = false;
    bool restartOnWrite_ = false;  // reset a paused device: it plays again with the next buffer
    bool quit_ = false;
    std::thread worker_;
};

bool WinWaveOut::open(const PcmFormat& format, DoneFn done)
{
    if (wave_)
        return false;
    const uint16_t bits = format.bitsPerSample;
    if (format.channels == 0 || format.samplesPerSec == 0 ||
        (bits != 8 && bits != 16 && bits != 24 && bits != 32))
        return false;

    WAVEFORMATEX wfx{};
    wfx.wFormatTag = WAVE_FORMAT_PCM;
    wfx.nChannels = format.channels;
    wfx.nSamplesPerSec = format.samplesPerSec;
    wfx.wBitsPerSample = bits;
    wfx.nBlockAlign = WORD(format.blockAlign());
    wfx.nAvgBytesPerSec = format.bytesPerSec();
    wfx.cbSize = 0;

    HANDLE event = CreateEventW(nullptr, FALSE, FALSE, nullptr);
    if (!event)
        return false;
    HWAVEOUT wave = nullptr;
    if (waveOutOpen(&wave, device_, &wfx, DWORD_PTR(event), 0, CALLBACK_EVENT) !=
        MMSYSERR_NOERROR) {
        CloseHandle(event);
        return false;
    }
    wave_ = wave;
    event_ = event;
    done_ = std::move(done);
    blockAlign_ = format.blockAlign();
    paused_ = restartOnWrite_ = quit_ = busy_ = false;
    worker_ = std::thread([this] { run(); });
    return true;
}

bool WinWaveOut::write(const uint8_t* buffer, size_t bytes)
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wave_)
        return false;
    // A trailing partial frame is not playable; a buffer longer than the device takes
    // in one header is not a sound of this program.
    const size_t playable = bytes - bytes % blockAlign_;
    if (playable > MAXDWORD)
        return false;
    queue_.push_back(Pending{WAVEHDR{}, buffer, false});
    Pending& p = queue_.back();
    if (playable > 0) {
        p.header.lpData = reinterpret_cast<LPSTR>(const_cast<uint8_t*>(buffer));
        p.header.dwBufferLength = DWORD(playable);
        if (waveOutPrepareHeader(wave_, &p.header, sizeof(p.header)) != MMSYSERR_NOERROR) {
            queue_.pop_back();
            return false;
        }
        if (waveOutWrite(wave_, &p.header, sizeof(p.header)) != MMSYSERR_NOERROR) {
            waveOutUnprepareHeader(wave_, &p.header, sizeof(p.header));
            queue_.pop_back();
            return false;
        }
        p.prepared = true;
        if (restartOnWrite_) {
            waveOutRestart(wave_);
            restartOnWrite_ = false;
        }
    } else {
        // Nothing for the device: the worker hands it back in its turn.
        SetEvent(event_);
    }
    return true;
}

bool WinWaveOut::pause()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wave_)
        return false;
    if (paused_)
        return true;
    if (waveOutPause(wave_) != MMSYSERR_NOERROR)
        return false;
    paused_ = true;
    restartOnWrite_ = false;
    return true;
}

bool WinWaveOut::resume()
{
    std::lock_guard<std::mutex> lock(mutex_);
    if (!wave_)
        return false;
    if (waveOutRestart(wave_) != MMSYSERR_NOERROR)
        return false;
    paused_ = false;
    restartOnWrite_ = false;
    return true;
}

bool WinWaveOut::reset()
{
    std::deque<Pending> dropped;
    bool ok = true;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        if (!wave_)
            return false;
        idle_.wait(lock, [this] { return !busy_; });
        // Every header written comes back marked done. A paused device may stay
        // paused, yet after a reset the output plays what is written next: it is
        // restarted with that buffer, as a device started empty would play silence.
        ok = waveOutReset(wave_) == MMSYSERR_NOERROR;
        restartOnWrite_ = restartOnWrite_ || paused_;
        paused_ = false;
        dropped.swap(queue_);
    }
    // The device may mark the last headers done a moment after the reset returns; a
    // header still in its hands cannot be unprepared, and its memory is the caller's.
    const ULONGLONG until = GetTickCount64() + 2000;
    for (Pending& p : dropped) {
        while (!finished(p) && GetTickCount64() < until)
            Sleep(1);
        handBack(p);
    }
    return ok;
}

bool WinWaveOut::close()
{
    if (!wave_)
        return false;
    reset();
    {
        std::lock_guard<std::mutex> lock(mutex_);
        quit_ = true;
    }
    SetEvent(event_);
    worker_.join();
    const bool closed = waveOutClose(wave_) == MMSYSERR_NOERROR;
    wave_ = nullptr;
    CloseHandle(event_);
    event_ = nullptr;
    done_ = nullptr;
    return closed;
}

void WinWaveOut::run()
{
    for (;;) {
        WaitForSingleObject(event_, INFINITE);
        std::unique_lock<std::mutex> lock(mutex_);
        if (quit_)
            return;
        // Buffers come back in the order written, so only the front can be next.
        while (!queue_.empty() && finished(queue_.front())) {
            Pending& front = queue_.front();
            // Unprepared where it was prepared, before the entry goes.
            if (front.prepared)
                waveOutUnprepareHeader(wave_, &front.header, sizeof(front.header));
            const uint8_t* data = front.data;
            queue_.pop_front();
            busy_ = true;
            lock.unlock();
            done_(data);
            lock.lock();
            busy_ = false;
            idle_.notify_all();
        }
    }
}

}  // namespace

std::unique_ptr<WaveOut> MakeWinWaveOut(unsigned device)
{
    return std::make_unique<WinWaveOut>(UINT(device));
}

std::unique_ptr<WaveOut> MakePlatformWaveOut() { return MakeWinWaveOut(); }

}  // namespace komba
