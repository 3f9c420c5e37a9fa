// AudioClip: a decoded sound, 16-bit PCM, mono or stereo, interleaved. Clips are immutable once
// made, so backends can upload one once and keep it for as long as the clip lives (keyed by
// Id()).
//
// Content clips load through Resources::Load<AudioClip>("Audio/Coin"): "<path>.ogg" (Ogg
// Vorbis), or a JSON synthesiser description "<path>.json" (see Synth.h), so the game can ship
// its own sounds without binary files.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    const std::vector<int16_t>& Samples() const { return _samples; }
    int64_t FrameCount() const { return static_cast<int64_t>(_samples.size()) / _channels; }
    // Seconds.
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(_sampleRate); }
    // Unique for the life of the process.
    uint64_t Id() const { return _id; }

    // For Resources::Load<AudioClip>; logs one error line and returns nullptr on failure.
    static std::shared_ptr<AudioClip> LoadAsset(std::string_view path);
    // Decodes an Ogg Vorbis file held in memory; more than two channels are mixed down to stereo.
    static std::shared_ptr<AudioClip> FromOggVorbis(std::string_view bytes, std::string name);
    static std::shared_ptr<AudioClip> FromSamples(std::string name, int sampleRate, int channels,
                                                  std::vector<int16_t> samples) {
        return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(samples));
    }
    // Floats in [-1, 1] (clamped), interleaved.
    static std::shared_ptr<AudioClip> FromFloats(std::string name, int sampleRate, int channels,
                                                 const std::vector<float>& samples);

private:
    std::string _name;
    int _sampleRate;
    int _channels;
    std::vector<int16_t> _samples;
    uint64_t _id;
};

} // namespace Engine
