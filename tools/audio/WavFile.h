// WavFile: writes 16-bit PCM WAV files (RIFF, little-endian), for listening to the game's sounds
// and checking them with sox.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Tools {

// Floats in [-1, 1] (clamped), interleaved; false when the file cannot be written.
bool WriteWav(const std::string& path, int sampleRate, int channels, const std::vector<float>& samples);
bool WriteWav(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& samples);

} // namespace Tools
