/*
 * Builds clips from recordings, float samples, synthesiser descriptions and scores. LoadAsset
 * looks for an Ogg recording first and a JSON file second; a score in the JSON is either streamed
 * or rendered whole, and other JSON goes to the synthesiser. The constructors clamp rate, channels
 * and length to usable values and give each clip its own id. A clip made with a render function
 * holds no samples until Samples() calls Render.
 */
#include "platform/audio/AudioClip.h"

#include "platform/audio/ScorePlayer.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <limits>

#ifndef __EMSCRIPTEN__
#define STB_VORBIS_HEADER_ONLY
#include <stb/stb_vorbis.h>
#endif

namespace Engine {

namespace {
// Atomic, so clips made on different threads still get distinct ids. Counting starts at 1.
std::atomic<uint64_t> nextClipId{1};
}

// The resize works with the clamped channel count: 7 samples in stereo lose 7 % 2 = 1 and leave 3
// frames.
AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : _name(std::move(name)), _sampleRate(std::max(1, sampleRate)), _channels(std::clamp(channels, 1, 2)),
      _samples(std::move(samples)), _id(nextClipId.fetch_add(1)) {
    // A trailing half frame cannot be played.
    _samples.resize(_samples.size() - _samples.size() % static_cast<size_t>(_channels));
}

// The rate is read from `stream` before the pointer is moved into _stream, which holds because
// _sampleRate is declared first. A null stream gives an empty clip at rate 1.
AudioClip::AudioClip(std::string name, std::shared_ptr<const AudioStream> stream)
    : _name(std::move(name)), _sampleRate(stream ? std::max(1, stream->SampleRate()) : 1), _channels(1),
      _stream(std::move(stream)), _id(nextClipId.fetch_add(1)) {}

// `frames` is what FrameCount() reports until the samples exist; a negative count becomes 0.
AudioClip::AudioClip(std::string name, int sampleRate, int64_t frames,
                     std::function<std::vector<int16_t>()> render)
    : _name(std::move(name)), _sampleRate(std::max(1, sampleRate)), _channels(1), _render(std::move(render)),
      _frames(std::max<int64_t>(0, frames)), _id(nextClipId.fetch_add(1)) {}

// Needs _render to be set, which Samples() checks. The function is moved to a local and _render
// cleared explicitly, since a moved-from std::function need not be empty; from then on
// FrameCount() counts the samples. A render that returns 90 of 100 promised frames is padded with
// 10 zeros and a longer one is cut, so the length stays the same.
void AudioClip::Render() const {
    auto render = std::move(_render);
    _render = nullptr;
    _samples = render();
    // Exactly the length it promised.
    _samples.resize(static_cast<size_t>(_frames), 0);
}

std::shared_ptr<AudioClip> AudioClip::FromOggVorbis(std::string_view bytes, std::string name) {
#ifdef __EMSCRIPTEN__
    (void)bytes;
    Log::Error(name + ": Ogg Vorbis is not decoded in the browser build; ship the sound as a score");
    return nullptr;
#else

    // stb_vorbis takes the size as an int, so larger data is refused before the cast below.
    if (bytes.empty() || bytes.size() > static_cast<size_t>(std::numeric_limits<int>::max())) {
        Log::Error(name + ": not an Ogg Vorbis file (" + std::to_string(bytes.size()) + " bytes)");
        return nullptr;
    }
    int channels = 0, sampleRate = 0;
    short* decoded = nullptr;
    int frames = stb_vorbis_decode_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                                          static_cast<int>(bytes.size()), &channels, &sampleRate, &decoded);
    // A negative count is a failed decode, 0 a stream without samples. Freeing a null `decoded`
    // does nothing.
    if (frames <= 0 || !decoded || channels <= 0 || sampleRate <= 0) {
        std::free(decoded);
        Log::Error(name + ": cannot decode the Ogg Vorbis data" + (frames == 0 ? " (no samples)" : ""));
        return nullptr;
    }
    std::vector<int16_t> samples;
    int outChannels = std::min(channels, 2);
    samples.reserve(static_cast<size_t>(frames) * static_cast<size_t>(outChannels));
    for (int64_t f = 0; f < frames; ++f) {
        // `frames` counts per channel, so frame f starts at f * channels; the 64-bit f keeps that
        // product from overflowing an int.
        const short* frame = decoded + f * channels;
        if (channels <= 2) {
            for (int c = 0; c < channels; ++c)
                samples.push_back(frame[c]);
        } else {
            // Fold even channels to the left and odd ones to the right: a rough stereo image.
            int32_t left = 0, right = 0;
            for (int c = 0; c < channels; ++c)
                (c % 2 == 0 ? left : right) += frame[c];
            // Each side is divided by the number of channels folded into it, so the average fits
            // 16 bits again. With 5 channels, 0, 2 and 4 go left over 3, and 1 and 3 go right over
            // 2.
            int perSide = (channels + 1) / 2;
            samples.push_back(static_cast<int16_t>(left / perSide));
            samples.push_back(static_cast<int16_t>(right / (channels / 2)));
        }
    }
    std::free(decoded);
    return std::make_shared<AudioClip>(std::move(name), sampleRate, outChannels, std::move(samples));
#endif
}

std::shared_ptr<AudioClip> AudioClip::FromFloats(std::string name, int sampleRate, int channels,
                                                 const std::vector<float>& samples) {
    std::vector<int16_t> pcm(samples.size());
    for (size_t i = 0; i < samples.size(); ++i) {
        // NaN and infinities become silence. Scaling by 32767 keeps both ends symmetric: 1 gives
        // 32767, -1 gives -32767 and 0.5 gives 16384.
        float s = std::isfinite(samples[i]) ? std::clamp(samples[i], -1.0f, 1.0f) : 0.0f;
        pcm[i] = static_cast<int16_t>(std::lround(s * 32767.0f));
    }
    return std::make_shared<AudioClip>(std::move(name), sampleRate, channels, std::move(pcm));
}

// Checks presence only: LoadAsset can still fail on the file's type or contents.
bool AudioClip::AssetExists(std::string_view path) {
    return Resources::FindFile(std::string(path) + ".ogg") || Resources::FindFile(path);
}

std::shared_ptr<AudioClip> AudioClip::LoadAsset(std::string_view path) {
    std::string where = "content/" + std::string(path);
    std::string ogg = std::string(path) + ".ogg";
    if (Resources::FindFile(ogg)) {
        auto bytes = Resources::ReadText(ogg);
        if (!bytes) {
            Log::Error(where + ".ogg: cannot be read");
            return nullptr;
        }
        // A recording that fails to decode is not replaced by a JSON file of the same name.
        return FromOggVorbis(*bytes, where + ".ogg");
    }
    auto file = Resources::FindFile(path);
    // The size test comes first because size() - 5 would wrap around on a shorter name.
    if (!file || file->size() < 5 || file->compare(file->size() - 5, 5, ".json") != 0) {
        Log::Error(where + ": no sound clip (expected " + std::string(path) +
                   ".ogg or a synthesiser description " + std::string(path) + ".json)");
        return nullptr;
    }
    auto json = Resources::ReadJson(path);
    if (!json) return nullptr;
    LoadContext ctx(where);
    // The "score" key alone decides between music and a synthesised effect. A looping score is
    // streamed at any length; one that does not loop is still rendered whole at exactly 30
    // seconds.
    if (json->is_object() && json->contains("score")) {
        auto score = Score::FromJson(*json, ctx);
        if (!score) return nullptr;
        // Music is made while it plays; a short jingle is rendered once.
        if (score->loop || score->Seconds() > kMaxRenderedSeconds)
            return std::make_shared<AudioClip>(
                std::string(path), std::make_shared<ScoreStream>(std::make_shared<Score>(std::move(*score))));
        return ScoreStream::RenderClip(*score, std::string(path));
    }
    auto sound = SynthSound::FromJson(*json, ctx);
    if (!sound) return nullptr;
    return Synth::Render(*sound, std::string(path));
}

} // namespace Engine
