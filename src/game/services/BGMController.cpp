/*
 * Runs one audio source through fades: Stop fades it out and empties it, then its callback starts
 * the next sound with PlayBGM or PlayAmbiance. Two things move it on: game state changes, and the
 * _BGMTween timer that PlayBGM sets to call PlayNextTrack. CheckMusic pauses or resumes source and
 * timer when the sound setting or device mute changes. It also sets _isEnabled, which decides
 * whether a state change may bring new sound, while _silenced remembers one that brought none.
 */
#include "game/services/BGMController.h"

#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/services/SettingsPanel.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/services/DeviceMute.h"

#include <algorithm>

namespace Game {

void BGMController::Reflect(Engine::TypeBuilder<BGMController>& t) {
    t.Field("audioSource", &BGMController::audioSource)
        .Field("mainBGMClip", &BGMController::mainBGMClip)
        .Field("BGMClips", &BGMController::BGMClips)
        .Field("ambianceClips", &BGMController::ambianceClips);
}

namespace {
// Starts from whatever the volume is at that moment, so a fade-out may cut into an unfinished
// fade-in without a jump.
Engine::TweenHandle FadeVolume(Engine::AudioSource& source, float to, float duration) {
    return Engine::Tween::To(
        source, [](Engine::AudioSource& s) { return s.volume; },
        [](Engine::AudioSource& s, float v) { s.volume = v; }, to, duration);
}
} // namespace

GameState BGMController::CurrentState() const {
    GameManager* manager = GameManager::Instance();
    // Without a manager the state is None, which CheckMusic treats as not being in the menu.
    return manager ? manager->CurrentGameState() : GameState::None;
}

void BGMController::OnStart() {
    _BGMClipIndex = PlayerPrefKeys::GetBGMClipIndex();
    // With 3 tracks the valid positions are 0 to 2, so a stored 3 or -1 becomes 0. An empty list
    // is let through because PlayNextTrack tests for it before indexing.
    if (!BGMClips.empty() && (_BGMClipIndex < 0 || _BGMClipIndex >= static_cast<int>(BGMClips.size()))) {
        // Stored by a build with more tracks: the rotation starts over rather than past its end.
        Engine::Log::Warning(GetObject().Path() + ": stored BGMClipIndex " + std::to_string(_BGMClipIndex) +
                             " is outside the " + std::to_string(BGMClips.size()) +
                             " rotation tracks; using 0");
        _BGMClipIndex = 0;
    }
    if (!audioSource)
        Engine::Log::Error(GetObject().Path() + ": BGMController.audioSource is not set; no music");
    // The state at start is handled directly: in the menu with sound on, the timer is still empty,
    // so the main track begins.
    CheckMusic();
    EventManager::GameStateChanged().Add(this,
                                         [this](GameState o, GameState n) { OnGameStateChanged(o, n); });
    SettingsPanel::OnAudioSettingChanged().Add(this, [this] { CheckMusic(); });
    Engine::DeviceMute::MuteStateChanged().Add(this, [this](bool) { CheckMusic(); });
}

void BGMController::OnDestroy() {
    EventManager::GameStateChanged().Remove(this);
    SettingsPanel::OnAudioSettingChanged().Remove(this);
    Engine::DeviceMute::MuteStateChanged().Remove(this);
    _BGMTween.Kill();
}

void BGMController::CheckMusic() {
    Engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    if (!GameManager::IsAudioEnabled() || Engine::DeviceMute::Current().IsMuted()) {
        source->Pause();
        _BGMTween.Pause();
        // State changes that come while this is false fade out with nothing to follow.
        _isEnabled = false;
        return;
    }
    const bool inMenu = CurrentState() == GameState::Menu;
    if (inMenu && _silenced) {
        // The menu was entered while the sound was off, so its change faded the music to
        // nothing: there is nothing to resume, and the menu's music starts instead.
        Engine::Tween::Kill(*source);
        PlayBGM(mainBGMClip);
    } else if (!_BGMTween.IsEmpty() || !inMenu) {
        // Outside the menu this branch is taken even without a timer, since ambiance has none: the
        // source alone carries on.
        source->Resume();
        _BGMTween.Resume();
    } else {
        PlayBGM(mainBGMClip);
    }
    _isEnabled = true;
}

void BGMController::OnGameStateChanged(GameState, GameState newGameState) {
    std::function<void()> then;
    if (_isEnabled && newGameState == GameState::Gameplay)
        then = [this] { PlayAmbiance(); };
    else if (_isEnabled && newGameState == GameState::Menu)
        then = [this] { PlayBGM(mainBGMClip); };
    // Must be read before `then` is moved away on the next line. States other than Gameplay and
    // Menu leave it empty even with the sound on.
    _silenced = !then;
    Stop(kStateFadeSeconds, std::move(then));
}

void BGMController::Stop(float duration, std::function<void()> onComplete) {
    // Cancelled first, or the next track could cut in during the fade.
    _BGMTween.Kill();
    Engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    Engine::Tween::Kill(*source);
    // The callbacks handed in capture a bare `this`, so the fade's end checks this reference and
    // returns before calling them once the controller is gone.
    Engine::Ref<BGMController> self(this);
    FadeVolume(*source, 0.0f, duration).OnComplete([self, onComplete = std::move(onComplete)] {
        BGMController* c = self.Get();
        Engine::AudioSource* s = c ? c->audioSource.Get() : nullptr;
        if (!s) return;
        s->Stop();
        s->ClearClip();
        s->loop = false;
        if (onComplete) onComplete();
    });
}

void BGMController::PlayBGM(const Engine::AssetRef<Engine::AudioClip>& clip) {
    Engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    _silenced = false;
    source->volume = 0;
    source->clip = clip;
    source->loop = true;
    source->Play();
    FadeVolume(*source, kMusicVolume, kFadeInSeconds);
    // 10 s before the end the next track takes over (at once for a track of 10 s or less).
    _BGMTween.Kill();
    const float length = clip ? clip->Length() : 0.0f;
    // A 60 s track gets a 50 s timer, and the 10 s fade-out in PlayNextTrack then ends with the
    // track. A missing clip counts as length 0.
    _BGMTween = Engine::Tween::DelayedCall(std::max(0.0f, length - kFadeInSeconds), [this] {
                    PlayNextTrack();
                }).SetTarget(*this);
}

void BGMController::PlayNextTrack() {
    if (BGMClips.empty()) {
        Engine::Log::Error(GetObject().Path() +
                           ": BGMController.BGMClips is empty; the main track plays again");
        Stop(kFadeInSeconds, [this] { PlayBGM(mainBGMClip); });
        return;
    }
    // The track is chosen when the fade has ended, after the advance below.
    Stop(kFadeInSeconds, [this] { PlayBGM(BGMClips[static_cast<size_t>(_BGMClipIndex)]); });
    // With 3 tracks the position runs 0, 1, 2, 0. From a stored 0 the first track to follow the
    // main one is therefore number 1.
    _BGMClipIndex = (_BGMClipIndex + 1) % static_cast<int>(BGMClips.size());
    PlayerPrefKeys::SetBGMClipIndex(_BGMClipIndex);
}

void BGMController::PlayAmbiance() {
    Engine::AudioSource* source = audioSource.Get();
    if (!source) return;
    if (ambianceClips.empty()) {
        Engine::Log::Error(GetObject().Path() + ": BGMController.ambianceClips is empty; play stays silent");
        return;
    }
    _silenced = false;
    // Silence first, because the fade below starts from the current volume. No next-track timer is
    // set, so the clip loops until something stops it.
    source->volume = 0;
    source->clip =
        ambianceClips[static_cast<size_t>(Engine::Random::Range(0, static_cast<int>(ambianceClips.size())))];
    source->loop = true;
    source->Play();
    FadeVolume(*source, kAmbianceVolume, kAmbianceFadeInSeconds);
}

} // namespace Game

TR_COMPONENT(Game::BGMController, "BGMController")
