// AudioStream: a long sound that is made while it plays instead of sitting decoded in memory
// (music rendered from a score). A stream has a fixed length and sample rate; every voice that
// plays it opens a reader of its own, which renders the sound in order from a starting frame,
// mono, in floats within [-1, 1]. A looping reader goes on past the end into the next pass with
// its state intact, so whatever rings over the end is heard over the start: loops are seamless.
#pragma once

#include <cstdint>
#include <memory>
#include <span>

namespace Engine {

class AudioStreamReader {
public:
    virtual ~AudioStreamReader() = default;
    // Fills `out` with the next frames; returns how many it wrote: fewer than asked only at the
    // end of a reader that does not loop.
    virtual size_t Read(std::span<float> out, bool loop) = 0;
    // Frames into the current pass.
    virtual int64_t Position() const = 0;
};

class AudioStream {
public:
    virtual ~AudioStream() = default;
    virtual int SampleRate() const = 0;
    // Frames in one pass.
    virtual int64_t FrameCount() const = 0;
    // A reader at `startFrame` (clamped into the pass).
    virtual std::unique_ptr<AudioStreamReader> Open(int64_t startFrame) const = 0;
};

} // namespace Engine
