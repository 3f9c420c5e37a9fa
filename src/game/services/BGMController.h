// BGMController: the music. In the menu the main track fades in over 10 s; 10 s before its end it
// fades out over 10 s and the next rotation track follows, and so on through BGMClips, wrapping;
// the rotation position ("BGMClipIndex") is stored at every advance, so it carries on across
// runs, though each entry into the menu starts with the main track again. During play a random
// ambiance track loops at a tenth of full volume; every state change fades the music out over
// 1 s first, and only the menu and play bring new sound. The music pauses (with its next-track
// timer) while the sound setting is off or the device is muted, and resumes where it was.
//
// It starts last (order +100), once every other component has started.
#pragma once

#include "game/flow/GameState.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"

#include <functional>
#include <vector>

namespace Game {

class BGMController : public Engine::Component {
public:
    Engine::Ref<Engine::AudioSource> audioSource;
    Engine::AssetRef<Engine::AudioClip> mainBGMClip;
    std::vector<Engine::AssetRef<Engine::AudioClip>> BGMClips;
    std::vector<Engine::AssetRef<Engine::AudioClip>> ambianceClips;

    static constexpr float kMusicVolume = 0.5f;
    static constexpr float kAmbianceVolume = 0.1f;
    static constexpr float kFadeInSeconds = 10;
    static constexpr float kAmbianceFadeInSeconds = 5;
    static constexpr float kStateFadeSeconds = 1;

    // Starts a track from silence with a 10 s fade-in and schedules the next rotation track.
    void PlayBGM(const Engine::AssetRef<Engine::AudioClip>& clip);
    // Fades out over `duration` s of game time, stops and empties the source, then calls
    // onComplete. Cancels the next-track timer.
    void Stop(float duration, std::function<void()> onComplete = nullptr);
    // Starts a random ambiance track, looping, with a 5 s fade-in.
    void PlayAmbiance();

    bool IsEnabled() const { return _isEnabled; }
    int BGMClipIndex() const { return _BGMClipIndex; }
    // The next-track timer (a dead handle once cancelled; empty before the first track).
    const Engine::TweenHandle& NextTrackTimer() const { return _BGMTween; }

    int ExecutionOrder() const override { return 100; }
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<BGMController>& t);

private:
    void OnGameStateChanged(GameState oldGameState, GameState newGameState);
    // Pauses or resumes the music for the sound setting and the device's mute switch.
    void CheckMusic();
    void PlayNextTrack();
    GameState CurrentState() const;

    bool _isEnabled = false;
    int _BGMClipIndex = 0;
    Engine::TweenHandle _BGMTween;
    // A state change faded the music out with nothing to follow (the sound was off then).
    bool _silenced = false;
};

} // namespace Game
