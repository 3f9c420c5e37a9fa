/*
 * Turns requests for a kind of sound into one-shot plays on a source kept for that kind. OnCreate
 * builds the sources and connects the two ways in, the button-click event and the AudioRequest
 * player. OnStart reads the sound setting and the device mute into _enabled and follows their
 * change events. Both ways in end in RequestAudio, which checks the flags and the kind's window
 * before it plays. OnDestroy takes the hooks out again under the same `this` key.
 */
#include "game/services/AudioController.h"

#include "game/flow/GameManager.h"
#include "game/services/SettingsPanel.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"
#include "platform/services/DeviceMute.h"
#include "platform/tween/Routine.h"

namespace Game {

namespace {
Engine::Ref<AudioController> g_instance;
}
TR_STATIC_RESET([] { g_instance.Reset(); })

AudioController* AudioController::Instance() {
    return g_instance.Get();
}

void AudioController::Reflect(Engine::TypeBuilder<AudioController>& t) {
    t.Field("testAudioSource", &AudioController::testAudioSource)
        .Field("audioInfoData", &AudioController::audioInfoData)
        // Authoring preview: setting a kind's number plays it on testAudioSource.
        .Property(
            "AudioTest", [](AudioController& c) { return c._lastTested; },
            [](AudioController& c, int kind) { c.AudioTest(static_cast<AudioType>(kind)); });
}

void AudioController::Disable() {
    // After creation the sources and hooks stay in place; this flag alone then makes RequestAudio
    // drop what arrives.
    _canPlay = false;
}

double AudioController::Now() const {
    return GetScene().GetTime().time;
}

const AudioClipInfo* AudioController::InfoOf(AudioType audioType) const {
    // A missing asset and a kind without an entry both give null, so callers have a single case to
    // test.
    if (!audioInfoData) return nullptr;
    auto it = audioInfoData->audioInfos.find(audioType);
    return it == audioInfoData->audioInfos.end() ? nullptr : &it->second;
}

Engine::AudioSource* AudioController::SourceOf(AudioType audioType) const {
    auto it = _audioSources.find(audioType);
    return it == _audioSources.end() ? nullptr : it->second.Get();
}

void AudioController::OnCreate() {
    g_instance = Engine::Ref<AudioController>(this);
    if (!_canPlay) {
        // Leaves before the hooks below, so a disabled controller never becomes the AudioRequest
        // player and hears no button clicks.
        GetObject().SetActive(false);
        return;
    }
    if (audioInfoData)
        for (const auto& [kind, info] : audioInfoData->audioInfos) {
            auto& source = GetObject().AddComponent<Engine::AudioSource>();
            source.volume = info.volume;
            source.pitch = info.pitch;
            source.playOnAwake = false;
            _audioSources[kind] = Engine::Ref<Engine::AudioSource>(&source);
            // The repeat window also counts from creation: with a window of 0.5 and creation at 10
            // s, requests up to and including 10.5 s are dropped.
            _lastPlayedTimes[kind] = Now();
        }
    ExtensionMethod::OnButtonClicked().Add(this, [this] { RequestAudio(AudioType::ButtonClick); });
    AudioRequest::SetPlayer(this,
                            [this](AudioType type, float pitchScale) { RequestAudio(type, pitchScale); });
}

void AudioController::OnStart() {
    // Read once here because the events subscribed below only tell of later changes.
    RefreshEnabled();
    PrepareClips();
    SettingsPanel::OnAudioSettingChanged().Add(this, [this] { RefreshEnabled(); });
    Engine::DeviceMute::MuteStateChanged().Add(this, [this](bool) { RefreshEnabled(); });
}

void AudioController::OnDestroy() {
    ExtensionMethod::OnButtonClicked().Remove(this);
    AudioRequest::ClearPlayer(this);
    SettingsPanel::OnAudioSettingChanged().Remove(this);
    Engine::DeviceMute::MuteStateChanged().Remove(this);
}

void AudioController::PrepareClips() {
    // The clips themselves are loaded here too, one a frame: loading one renders it.
    auto pending = std::make_shared<std::vector<Engine::LazyAsset<Engine::AudioClip>>>();
    if (audioInfoData)
        for (const auto& [kind, info] : audioInfoData->audioInfos)
            if (info.audioClip.asset.IsPending() || (info.audioClip && !info.audioClip->IsRendered()))
                pending->push_back(info.audioClip.asset);
    // The list is shared with the routine because it must outlive this call; the routine then
    // works through it from the back.
    if (pending->empty()) return;
    // A silent device never needs the samples (headless runs, and the browser before a tap).
    Engine::Routine::Start(*this, [pending]() -> Engine::Wait {
        if (!Engine::AudioMixer::Backend().PlaysSamples()) return Engine::Wait::NextFrame();
        if (const auto& clip = pending->back().Shared(); clip && !clip->IsRendered()) clip->Samples();
        // The entry goes even when its clip came back null, so one missing clip does not hold up
        // the rest.
        pending->pop_back();
        return pending->empty() ? Engine::Wait::Done() : Engine::Wait::NextFrame();
    });
}

void AudioController::RefreshEnabled() {
    _enabled = GameManager::IsAudioEnabled() && !Engine::DeviceMute::Current().IsMuted();
}

void AudioController::RequestAudio(AudioType audioType, float pitchScale) {
    const AudioClipInfo* info = InfoOf(audioType);
    if (!_enabled || !info || !_canPlay) return;
    const double now = Now();
    // A play needs more than the window to have passed; requests inside it are dropped.
    if (info->window > 0 && now - _lastPlayedTimes[audioType] <= static_cast<double>(info->window)) return;
    // Noted before the source and clip are checked, so a kind with an entry but no clip uses up
    // its window as well.
    _lastPlayedTimes[audioType] = now;
    Engine::AudioSource* source = SourceOf(audioType);
    if (source && info->audioClip) source->PlayOneShot(info->audioClip.asset, info->volume, pitchScale);
}

void AudioController::AudioTest(AudioType type) {
    // Kept even when nothing can play, so the AudioTest property reads back the number that was
    // set.
    _lastTested = static_cast<int>(type);
    const AudioClipInfo* info = InfoOf(type);
    if (!info || !testAudioSource || !info->audioClip) return;
    // Copied at each test, so an edited entry is heard the next time; the sources per kind take
    // their volume and pitch once, in OnCreate.
    testAudioSource->volume = info->volume;
    testAudioSource->pitch = info->pitch;
    testAudioSource->clip = info->audioClip;
    testAudioSource->PlayOneShot(info->audioClip.asset, info->volume);
}

} // namespace Game

TR_DATA_ASSET(Game::AudioInfoData, "AudioInfoData")
TR_COMPONENT(Game::AudioController, "AudioController")
