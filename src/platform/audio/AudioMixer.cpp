/*
 * Keeps the process-wide backend, mute flag and master volume in one static state. The setters
 * store their value and then send the combined gain to the backend, and Install does the same, so
 * a new backend starts at the current volume.
 */
#include "platform/audio/AudioMixer.h"

#include "platform/core/Statics.h"

#include <algorithm>
#include <cmath>

namespace Engine {

namespace {
struct MixerState {
    std::shared_ptr<AudioBackend> backend;
    uint32_t generation = 1;
    bool muted = false;
    float volume = 1;
};
MixerState& State() {
    static MixerState state;
    return state;
}
void ApplyGain() {
    AudioMixer::Backend().SetMasterGain(AudioMixer::EffectiveGain());
}
} // namespace

// The generation goes up instead of back to 1, so voice handles from before the reset cannot match
// a later backend.
TR_STATIC_RESET([] {
    MixerState& s = State();
    s.backend.reset();
    ++s.generation;
    s.muted = false;
    s.volume = 1;
})

AudioBackend& AudioMixer::Backend() {
    auto& backend = State().backend;
    if (!backend) backend = std::make_shared<NullAudioBackend>();
    return *backend;
}

// Installing null is allowed: ApplyGain calls Backend(), which then creates the null backend.
void AudioMixer::Install(std::shared_ptr<AudioBackend> backend) {
    MixerState& s = State();
    s.backend = std::move(backend);
    ++s.generation;
    ApplyGain();
}

uint32_t AudioMixer::Generation() {
    return State().generation;
}

void AudioMixer::SetMuted(bool muted) {
    State().muted = muted;
    ApplyGain();
}

bool AudioMixer::IsMuted() {
    return State().muted;
}

void AudioMixer::SetMasterVolume(float volume) {
    // Tested first because std::clamp would let NaN through.
    State().volume = std::isfinite(volume) ? std::clamp(volume, 0.0f, 1.0f) : 0.0f;
    ApplyGain();
}

float AudioMixer::MasterVolume() {
    return State().volume;
}

float AudioMixer::EffectiveGain() {
    return State().muted ? 0.0f : State().volume;
}

} // namespace Engine
