#pragma once

#include <cstdint>
#include <vector>

namespace komba {

constexpr uint32_t kSynthRate = 44100;

// Mono 16-bit sounds of the program, made from scratch.
std::vector<int16_t> SynthClick();
std::vector<int16_t> SynthTick();
std::vector<int16_t> SynthEngine(double seconds);

// A canonical 44-byte-header PCM WAV image of mono 16-bit samples.
std::vector<uint8_t> BuildMonoWav(const std::vector<int16_t>& samples, uint32_t rate);

}  // namespace komba
