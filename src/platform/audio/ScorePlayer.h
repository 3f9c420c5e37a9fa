// ScorePlayer: renders a Score (Score.h) to sound. ScoreStream is the score as an AudioStream:
// each reader keeps its own voices, echo and reverb and renders in order, in blocks of 64 frames,
// so music is made a slice at a time while it plays and never sits whole in memory. A looping
// reader runs on into the next pass with its voices and effects ringing: the seam is seamless.
//
// Per frame: each sounding note is an instrument voice (band-limited saw and square, triangle,
// sine, two-operator FM, plucked string, or a synthesised drum hit) with its envelope and
// low-pass filter; the voices' sends feed one echo and one reverb; the sum, times the score's
// gain, passes a soft limiter, so the output never clips. Nothing allocates once a reader runs.
#pragma once

#include "platform/audio/AudioClip.h"
#include "platform/audio/AudioStream.h"
#include "platform/audio/Score.h"

#include <memory>
#include <string>

namespace Engine {

class ScoreStream : public AudioStream {
public:
    explicit ScoreStream(std::shared_ptr<const Score> score) : _score(std::move(score)) {}

    int SampleRate() const override { return _score->sampleRate; }
    int64_t FrameCount() const override { return _score->frameCount; }
    std::unique_ptr<AudioStreamReader> Open(int64_t startFrame) const override;
    const Score& GetScore() const { return *_score; }

    // The whole score once, as a clip in memory (short scores: jingles and effects), rendered
    // when its samples are first asked for.
    static std::shared_ptr<AudioClip> RenderClip(const Score& score, std::string name);
    // Most voices sounding at once; a new note takes the place of the quietest.
    static constexpr int kMaxVoices = 40;

private:
    std::shared_ptr<const Score> _score;
};

} // namespace Engine
