// AudioStreamFeed: turns a streamed clip into the fixed-size chunks a backend queues on a voice
// (OpenAL's queued buffers). A backend keeps kQueueLength chunks waiting and renders the next
// ones from its per-frame step while the frame's budget for music lasts; a voice about to run
// dry gets its chunk whatever the budget. No thread: rendering is sliced over the frames.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"

#include <memory>
#include <vector>

namespace Engine {

class AudioStreamFeed {
public:
    static constexpr size_t kChunkFrames = 2048; // 93 ms at 22,050 Hz
    static constexpr int kQueueLength = 4;       // chunks waiting: about 0.37 s of music
    // Chunks below which a voice is fed whatever the budget says.
    static constexpr int kLowWater = 2;
    // Milliseconds of a frame that every stream together may spend rendering.
    static constexpr double kBudgetMs = 2.0;

    // Reads the clip's stream from `offsetSeconds`.
    AudioStreamFeed(const AudioClip& clip, double offsetSeconds, bool loop);

    void SetLoop(bool loop) { _loop = loop; }
    // The next chunk as 16-bit samples; shorter at the end of a stream that does not loop, and
    // empty once it has ended.
    const std::vector<int16_t>& Next();
    bool Ended() const { return _ended; }
    int SampleRate() const { return _sampleRate; }

    // Whether a voice with `queued` chunks waiting gets one more now, `spentMs` into the frame's
    // budget.
    static bool ShouldFeed(int queued, double spentMs) {
        return queued < kLowWater || (queued < kQueueLength && spentMs < kBudgetMs);
    }

private:
    std::unique_ptr<AudioStreamReader> _reader;
    std::vector<float> _floats;
    std::vector<int16_t> _pcm;
    int _sampleRate;
    bool _loop;
    bool _ended = false;
};

} // namespace Engine
