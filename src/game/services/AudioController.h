// AudioController: plays the sound effects by kind. Each kind of the AudioInfoData asset gets an
// audio source of its own on the controller's object (volume and pitch from the entry), and may
// have a repeat window: a request that comes within `window` seconds of game time of the last
// play of its kind is dropped. Effects sound while the sound setting is on and the device is not
// muted; the feature switches can turn the whole service off before it starts (Disable).
//
// Requests come through AudioRequest (the controller installs itself as its player) and from the
// button-click hook.
#pragma once

#include "game/services/AudioInfoData.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

#include <map>

namespace Game {

class AudioController : public Engine::Component {
public:
    // The controller created last (empty once it is destroyed).
    static AudioController* Instance();

    // Authoring previews play here.
    Engine::Ref<Engine::AudioSource> testAudioSource;
    Engine::AssetRef<AudioInfoData> audioInfoData;

    void RequestAudio(AudioType audioType) { RequestAudio(audioType, 1.0f); }
    // pitchScale multiplies the kind's pitch for this play only.
    void RequestAudio(AudioType audioType, float pitchScale);
    // Switches the effects off for good; before creation, the controller never builds its sources.
    void Disable();

    // Effects may sound now: the setting is on and the device is not muted.
    bool IsEnabled() const { return _enabled; }
    bool CanPlay() const { return _canPlay; }
    Engine::AudioSource* SourceOf(AudioType audioType) const;

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<AudioController>& t);

private:
    const AudioClipInfo* InfoOf(AudioType audioType) const;
    // Renders the clips that are made on first use, one a frame, once sound can be heard.
    void PrepareClips();
    void RefreshEnabled();
    double Now() const;
    // Plays a kind once on testAudioSource with its volume, pitch and clip.
    void AudioTest(AudioType type);

    bool _enabled = false;
    bool _canPlay = true;
    std::map<AudioType, Engine::Ref<Engine::AudioSource>> _audioSources;
    std::map<AudioType, double> _lastPlayedTimes;
    int _lastTested = -1;
};

} // namespace Game
