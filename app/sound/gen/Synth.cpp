/*
 * Builds the program's click, tick and engine sounds as mono 16-bit samples at kSynthRate, and
 * packs samples into a WAV image. Click and tick both come from Decaying: a sine mixed with noise
 * under an exponential decay and a short attack ramp. The engine sums six harmonics of a firing
 * rate that follows a rev curve. Each sound makes its own fixed-seed Noise, so every run gives the
 * same samples.
 */
#include "app/sound/gen/Synth.h"

#include <algorithm>
#include <cmath>

namespace komba {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Repeatable noise so the generated files are the same on every build.
class Noise {
public:
    double next()
    {
        // Linear congruential step; the uint32_t wraparound does the modulo 2^32.
        state_ = state_ * 1664525u + 1013904223u;
        // The top 24 bits over 2^24 give [0, 1), so the result lies in [-1, 1).
        return double(state_ >> 8) / double(1u << 24) * 2.0 - 1.0;
    }

private:
    uint32_t state_ = 12345u;
};

int16_t ToSample(double v)
{
    // Clamped first, so 1.0 gives 32767 and -1.0 gives -32767; -32768 is never produced.
    return int16_t(std::lround(std::clamp(v, -1.0, 1.0) * 32767.0));
}

std::vector<int16_t> Decaying(double seconds, double toneHz, double tau, double noiseMix,
                              double gain)
{
    Noise noise;
    // Truncated: the click's 0.030 s gives 1323 samples.
    const size_t count = size_t(seconds * kSynthRate);
    std::vector<int16_t> out(count);
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSynthRate;
        // Reaches full level at 0.5 ms, about 22 samples at 44100 Hz.
        const double attack = std::min(1.0, t / 0.0005);  // no step at the first sample
        const double tone = std::sin(2.0 * kPi * toneHz * t);
        const double v = ((1.0 - noiseMix) * tone + noiseMix * noise.next()) * std::exp(-t / tau);
        out[i] = ToSample(gain * attack * v);
    }
    return out;
}

void PutLe(std::vector<uint8_t>& out, uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.push_back(uint8_t(value >> (8 * i)));
}

}  // namespace

std::vector<int16_t> SynthClick() { return Decaying(0.030, 3200.0, 0.004, 0.35, 0.8); }

std::vector<int16_t> SynthTick() { return Decaying(0.012, 5200.0, 0.0015, 0.1, 0.5); }

std::vector<int16_t> SynthEngine(double seconds)
{
    Noise noise;
    const size_t count = size_t(seconds * kSynthRate);
    std::vector<int16_t> out(count);
    double phase = 0.0;
    for (size_t i = 0; i < count; ++i) {
        const double t = double(i) / kSynthRate;
        const double x = t / seconds;
        // Revs climb, hold through the slide and fall back.
        const double rpm = 2500.0 + 4500.0 * std::sin(kPi * std::min(1.0, x * 1.4));
        // Two firings per turn: 7000 rpm gives about 233 Hz.
        const double firingHz = rpm / 60.0 * 2.0;
        phase += firingHz / kSynthRate;
        // Phase is accumulated and kept in [0, 1), so the wave stays continuous while the
        // frequency changes.
        phase -= std::floor(phase);
        double v = 0.0;
        for (int h = 1; h <= 6; ++h)
            v += std::sin(2.0 * kPi * h * phase) / h;
        v = 0.45 * v + 0.12 * noise.next() * (0.5 + 0.5 * std::sin(2.0 * kPi * phase));
        // Fades in over the first 0.15 s and out over the last 0.3 s.
        const double fade = std::min({1.0, t / 0.15, (seconds - t) / 0.3});
        out[i] = ToSample(0.6 * fade * v);
    }
    return out;
}

std::vector<uint8_t> BuildMonoWav(const std::vector<int16_t>& samples, uint32_t rate)
{
    // Two bytes per sample; the RIFF size below counts everything after its own field, 36 header
    // bytes plus the data.
    const uint32_t dataBytes = uint32_t(samples.size() * 2);
    std::vector<uint8_t> out;
    out.reserve(44 + dataBytes);
    out.insert(out.end(), {'R', 'I', 'F', 'F'});
    PutLe(out, 36 + dataBytes, 4);
    out.insert(out.end(), {'W', 'A', 'V', 'E', 'f', 'm', 't', ' '});
    PutLe(out, 16, 4);
    PutLe(out, 1, 2);         // PCM
    PutLe(out, 1, 2);         // mono
    PutLe(out, rate, 4);
    PutLe(out, rate * 2, 4);  // bytes per second
    PutLe(out, 2, 2);         // block align
    PutLe(out, 16, 2);        // bits per sample
    out.insert(out.end(), {'d', 'a', 't', 'a'});
    PutLe(out, dataBytes, 4);
    for (int16_t s : samples)
        PutLe(out, uint16_t(s), 2);
    return out;
}

}  // namespace komba
