// AudioSource: a component that plays clips: one main clip (play, pause, resume, stop, loop,
// time) and any number of one-shot plays on top. Playback is clocked here, in real time scaled
// by pitch, so IsPlaying, Time and the end of a clip behave the same on every backend, the
// silent ones included. The audio module pushes volume, pitch and loop changes to the backend
// once per frame, so fading `volume` from a tween is enough.
//
// A source that is disabled or on an inactive object is stopped, and cannot be played.
#pragma once

#include "platform/audio/AudioBackend.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"

#include <memory>
#include <vector>

namespace Engine {

class AudioSource : public Component {
public:
    AssetRef<AudioClip> clip;
    float volume = 1; // 0..1
    float pitch = 1;  // playback speed; kept within 0.01..4
    bool loop = false;
    bool mute = false; // silences this source; it keeps playing
    bool playOnAwake = false;

    static void Reflect(TypeBuilder<AudioSource>& t);
    ~AudioSource() override;

    // Sets `clip` to a clip made in code (its path is then the clip's name).
    void SetClip(std::shared_ptr<AudioClip> newClip);
    // Removes the clip; what plays keeps playing until stopped.
    void ClearClip() { clip = {}; }
    AudioClip* Clip() const { return clip.Get(); }

    // Plays `clip` from the start (restarting it when it plays already); nothing without a clip.
    void Play();
    // Plays a clip once on top of whatever plays, at volume × volumeScale and pitch × pitchScale.
    // Unaffected by loop and by later volume and pitch changes, like a fire-and-forget sound.
    void PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale = 1, float pitchScale = 1);
    // Pauses and resumes the main clip and the one-shots.
    void Pause();
    void UnPause();
    void Resume() { UnPause(); }
    void Stop();

    // The main clip plays (and is not paused).
    bool IsPlaying() const { return _playing && !_paused; }
    bool IsPaused() const { return _paused; }
    // Seconds into the main clip.
    double Time() const { return _time; }
    // Moves the main clip's position (clamped into the clip); restarts its voice there.
    void SetTime(double seconds);
    // Seconds of `clip`; 0 without one.
    float ClipLength() const { return clip ? clip->Length() : 0.0f; }
    int OneShotCount() const { return static_cast<int>(_oneShots.size()); }

    void OnEnable() override;
    void OnDisable() override;

    // The audio module, once per frame after all updates: advances the clocks by the frame's
    // real time and pushes changes to the backend. Plays started in `frame` do not advance yet.
    void EndOfFrame(double realSeconds, int64_t frame);

private:
    struct Voice {
        AudioBackend::VoiceId id = 0;
        uint32_t generation = 0;
        bool Valid() const;
    };
    struct OneShot {
        Voice voice;
        std::shared_ptr<const AudioClip> clip;
        double time = 0;
        float gain = 1;
        float pitch = 1;
        int64_t startedFrame = 0;
    };

    float Gain(float scale = 1) const;
    float ClampedPitch() const;
    int64_t CurrentFrame() const;
    Voice StartVoice(const std::shared_ptr<const AudioClip>& c, float gain, float voicePitch, bool looping,
                     double offset);
    void StopVoice(Voice& voice);

    std::shared_ptr<const AudioClip> _playing; // the main clip while it plays or is paused
    bool _paused = false;
    Voice _voice;
    double _time = 0;
    int64_t _startedFrame = 0;
    std::vector<OneShot> _oneShots;
    float _pushedGain = -1;
    float _pushedPitch = -1;
    bool _pushedLoop = false;
};

// Keeps the scene's enabled sources and runs their end-of-frame step.
class AudioModule : public SceneModule {
public:
    explicit AudioModule(Scene& scene) : _scene(scene) {}
    void Add(AudioSource& source);
    void Remove(AudioSource& source);
    void OnEndOfFrame() override;
    // After the routines' end-of-frame waits, so changes they make are heard this frame.
    int Order() const override { return 1000; }
    int SourceCount() const { return static_cast<int>(_sources.size()); }

private:
    Scene& _scene;
    std::vector<Ref<AudioSource>> _sources;
};

} // namespace Engine
