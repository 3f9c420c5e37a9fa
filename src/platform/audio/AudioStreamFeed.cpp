/*
 * Opens a reader on a clip's stream and turns each chunk of floats into 16-bit samples, reusing
 * the same two buffers.
 */
#include "platform/audio/AudioStreamFeed.h"

#include <algorithm>
#include <cmath>

namespace Engine {

AudioStreamFeed::AudioStreamFeed(const AudioClip& clip, double offsetSeconds, bool loop)
    : _floats(kChunkFrames), _sampleRate(clip.SampleRate()), _loop(loop) {
    _pcm.reserve(kChunkFrames);
    const auto& stream = clip.Stream();
    if (!stream) {
        // Ended from the start, so Next() never touches the missing reader.
        _ended = true;
        return;
    }
    const double offset = std::isfinite(offsetSeconds) ? std::max(0.0, offsetSeconds) : 0.0;
    // 1.5 s at 22,050 Hz opens at frame 33,075.
    _reader = stream->Open(static_cast<int64_t>(offset * stream->SampleRate()));
}

const std::vector<int16_t>& AudioStreamFeed::Next() {
    // The returned reference is to this buffer, so each call overwrites the previous chunk.
    _pcm.clear();
    if (_ended) return _pcm;
    const size_t frames = _reader->Read(_floats, _loop);
    if (frames < _floats.size()) _ended = true;
    for (size_t i = 0; i < frames; ++i)
        _pcm.push_back(static_cast<int16_t>(std::lround(std::clamp(_floats[i], -1.0f, 1.0f) * 32767.0f)));
    return _pcm;
}

} // namespace Engine
