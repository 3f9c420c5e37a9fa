// AudioClip: a decoded sound, 16-bit PCM, mono or stereo, interleaved, or a streamed one (an
// AudioStream, made while it plays; it has no samples in memory). Clips are immutable once made,
// so backends can upload one once and keep it for as long as the clip lives (keyed by Id()).
//
// Content clips load through Resources::Load<AudioClip>("Audio/Coin"): "<path>.ogg" (Ogg
// Vorbis), a JSON synthesiser description (see Synth.h) or a JSON score (see Score.h; a looping
// score is streamed, a short one rendered whole), so the game ships its own sounds and music
// without binary files.
#pragma once

#include "platform/audio/AudioStream.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace Engine {

class AudioClip {
public:
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);
    // A streamed mono clip.
    AudioClip(std::string name, std::shared_ptr<const AudioStream> stream);
    // A mono clip of `frames` frames whose samples are rendered on first use (a synthesised
    // effect): loading stays cheap, and a clip that never sounds costs nothing.
    AudioClip(std::string name, int sampleRate, int64_t frames, std::function<std::vector<int16_t>()> render);

    const std::string& Name() const { return _name; }
    int SampleRate() const { return _sampleRate; }
    int Channels() const { return _channels; }
    // Empty for a streamed clip; a clip rendered on first use is rendered here.
    const std::vector<int16_t>& Samples() const {
        if (_render) Render();
        return _samples;
    }
    bool IsRendered() const { return !_render; }
    int64_t FrameCount() const {
        if (_stream) return _stream->FrameCount();
        return _render ? _frames : static_cast<int64_t>(_samples.size()) / _channels;
    }
    bool IsStreamed() const { return _stream != nullptr; }
    const std::shared_ptr<const AudioStream>& Stream() const { return _stream; }
    // Seconds.
    float Length() const { return static_cast<float>(FrameCount()) / static_cast<float>(_sampleRate); }
    // Unique for the life of the process.
    uint64_t Id() const { return _id; }

    // Scores longer than this are streamed even when they do not loop.
    static constexpr double kMaxRenderedSeconds = 30;
    // For Resources::Load<AudioClip>; logs one error line and returns nullptr on failure.
    static std::shared_ptr<AudioClip> LoadAsset(std::string_view path);
    // A recording (path.ogg) or a synthesiser description (path.json) is there.
    static bool AssetExists(std::string_view path);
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
    void Render() const;

    // Rendered on first use: the samples are the clip's from the start, only made late.
    mutable std::vector<int16_t> _samples;
    mutable std::function<std::vector<int16_t>()> _render;
    int64_t _frames = 0;
    std::shared_ptr<const AudioStream> _stream;
    uint64_t _id;
};

} // namespace Engine
