/*
 * Writes interleaved samples as a WAV file: a 44-byte header, then the data, every number byte by
 * byte with the low byte first, so the result does not depend on the machine's byte order. The
 * float overload converts its samples and hands them to the 16-bit one.
 */
#include "WavFile.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace Tools {

namespace {
void Put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xff), static_cast<char>(v >> 8)};
    out.write(b, 2);
}
void Put32(std::ofstream& out, uint32_t v) {
    const char b[4] = {static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff),
                       static_cast<char>((v >> 16) & 0xff), static_cast<char>(v >> 24)};
    out.write(b, 4);
}
} // namespace

bool WriteWav(const std::string& path, int sampleRate, int channels, const std::vector<int16_t>& samples) {
    std::ofstream out(path, std::ios::binary);
    if (!out) return false;
    const uint32_t bytes = static_cast<uint32_t>(samples.size() * 2);
    out.write("RIFF", 4);
    // The RIFF size leaves out its own first 8 bytes: 44 header bytes less 8 is 36, so 100 samples
    // (200 bytes) give 236.
    Put32(out, 36 + bytes);
    out.write("WAVEfmt ", 8);
    Put32(out, 16);
    Put16(out, 1); // PCM
    Put16(out, static_cast<uint16_t>(channels));
    Put32(out, static_cast<uint32_t>(sampleRate));
    Put32(out, static_cast<uint32_t>(sampleRate * channels * 2));
    Put16(out, static_cast<uint16_t>(channels * 2));
    Put16(out, 16);
    out.write("data", 4);
    Put32(out, bytes);
    for (int16_t s : samples)
        Put16(out, static_cast<uint16_t>(s));
    return static_cast<bool>(out);
}

bool WriteWav(const std::string& path, int sampleRate, int channels, const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // The finite test comes first because clamp would let a NaN through to lround.
        float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
    return WriteWav(path, sampleRate, channels, pcm);
}

} // namespace Tools
