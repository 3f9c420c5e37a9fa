// AudioBackend: what the mixer asks of a sound device: voices that play a clip with a gain,
// pitch and loop flag, can be paused, resumed and stopped, and one master gain. Voice ids are
// never reused; an id the backend no longer knows (the voice ended) is ignored.
//
// Backends: OpenAL (audio/openal/, the app installs it), the null backend (headless, and the
// default) and a recording fake for tests.
#pragma once

#include "platform/audio/AudioClip.h"

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace Engine {

class AudioBackend {
public:
    using VoiceId = uint32_t; // 0 is no voice

    struct VoiceParams {
        float gain = 1;  // 0..1
        float pitch = 1; // > 0
        bool loop = false;
        float offset = 0; // seconds into the clip
    };

    virtual ~AudioBackend() = default;
    virtual const char* Name() const = 0;
    // Whether voices are really heard (and clips need their samples): not the silent backends.
    virtual bool PlaysSamples() const { return false; }
    // Returns 0 when the voice cannot be started.
    virtual VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) = 0;
    virtual void SetVoice(VoiceId voice, float gain, float pitch, bool loop) = 0;
    virtual void Pause(VoiceId voice) = 0;
    virtual void Resume(VoiceId voice) = 0;
    virtual void Stop(VoiceId voice) = 0;
    virtual void SetMasterGain(float gain) = 0;
    // Once per frame: reclaims finished voices and releases the data of clips that are gone.
    virtual void Update() {}
};

// Plays nothing; every voice "starts". Headless runs and machines without a sound device.
class NullAudioBackend : public AudioBackend {
public:
    const char* Name() const override { return "null"; }
    VoiceId Play(const std::shared_ptr<const AudioClip>&, const VoiceParams&) override { return _next++; }
    void SetVoice(VoiceId, float, float, bool) override {}
    void Pause(VoiceId) override {}
    void Resume(VoiceId) override {}
    void Stop(VoiceId) override {}
    void SetMasterGain(float) override {}

private:
    VoiceId _next = 1;
};

// Keeps every voice and what was asked of it, for tests.
class RecordingAudioBackend : public AudioBackend {
public:
    enum class State { Playing, Paused, Stopped };
    struct Voice {
        VoiceId id = 0;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        State state = State::Playing;
    };

    const char* Name() const override { return "recording"; }
    VoiceId Play(const std::shared_ptr<const AudioClip>& clip, const VoiceParams& params) override;
    void SetVoice(VoiceId voice, float gain, float pitch, bool loop) override;
    void Pause(VoiceId voice) override { SetState(voice, State::Paused); }
    void Resume(VoiceId voice) override { SetState(voice, State::Playing); }
    void Stop(VoiceId voice) override { SetState(voice, State::Stopped); }
    void SetMasterGain(float gain) override { _masterGain = gain; }
    void Update() override { ++_updates; }

    // Every voice ever started, in order.
    const std::map<VoiceId, Voice>& Voices() const { return _voices; }
    const Voice* Find(VoiceId voice) const;
    // Voices playing now.
    std::vector<const Voice*> Playing() const;
    // Names of the clips of all voices ever started, in order.
    std::vector<std::string> PlayedClips() const;
    float MasterGain() const { return _masterGain; }
    int Updates() const { return _updates; }

private:
    void SetState(VoiceId voice, State state);
    std::map<VoiceId, Voice> _voices;
    VoiceId _next = 1;
    float _masterGain = 1;
    int _updates = 0;
};

} // namespace Engine
