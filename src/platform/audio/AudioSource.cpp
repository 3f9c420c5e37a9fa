/*
 * Plays a main clip and one-shots by keeping a clock in seconds for each and telling the mixer's
 * backend to start, pause, resume and stop voices to match. Play, PlayOneShot and SetTime start
 * voices; AudioModule then calls EndOfFrame, which advances the clocks, ends or wraps clips and
 * sends changed gain, pitch and loop. The clocks, not the backend, decide when a clip is over.
 * OnEnable registers a source with the module; OnDisable stops it and takes it out.
 */
#include "platform/audio/AudioSource.h"

#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"

#include <algorithm>
#include <cmath>

namespace Engine {

TR_COMPONENT(AudioSource, "AudioSource")

void AudioSource::Reflect(TypeBuilder<AudioSource>& t) {
    t.Field("clip", &AudioSource::clip)
        .Field("volume", &AudioSource::volume)
        .Field("pitch", &AudioSource::pitch)
        .Field("loop", &AudioSource::loop)
        .Field("mute", &AudioSource::mute)
        .Field("playOnAwake", &AudioSource::playOnAwake);
}

namespace {
// Seconds of a clip as the playback clock counts them: half a frame early counts as the end, so
// rounding of the frame times never leaves a clip one frame too long.
double EndOf(const AudioClip& clip) {
    // 100 frames at 100 Hz end at 0.995 s, so ten steps of 0.1 that add up to just under 1 still
    // end the clip on the tenth.
    return (static_cast<double>(clip.FrameCount()) - 0.5) / static_cast<double>(clip.SampleRate());
}
} // namespace

bool AudioSource::Voice::Valid() const {
    // The id alone is not enough: a new backend may hand out the same numbers, and a stale handle
    // would then control a stranger's voice.
    return id != 0 && generation == AudioMixer::Generation();
}

AudioSource::~AudioSource() {
    // Normally OnDisable has stopped everything; this covers sources freed without it.
    StopVoice(_voice);
    for (auto& shot : _oneShots)
        StopVoice(shot.voice);
}

void AudioSource::SetClip(std::shared_ptr<AudioClip> newClip) {
    clip.path = newClip ? newClip->Name() : "";
    clip.asset = std::move(newClip);
}

float AudioSource::Gain(float scale) const {
    // Non-finite values are caught before the clamp, which would pass NaN on to the backend.
    if (mute || !std::isfinite(volume) || !std::isfinite(scale)) return 0.0f;
    return std::clamp(volume * scale, 0.0f, 1.0f);
}

float AudioSource::ClampedPitch() const {
    // The lower bound keeps the pitch above 0, as the backend requires; a pitch of 0 or below
    // plays at 0.01.
    return std::isfinite(pitch) ? std::clamp(pitch, 0.01f, 4.0f) : 1.0f;
}

int64_t AudioSource::CurrentFrame() const {
    return HasScene() ? GetScene().FrameCount() : 0;
}

AudioSource::Voice AudioSource::StartVoice(const std::shared_ptr<const AudioClip>& c, float gain,
                                           float voicePitch, bool looping, double offset) {
    AudioBackend::VoiceParams params;
    params.gain = gain;
    params.pitch = voicePitch;
    params.loop = looping;
    params.offset = static_cast<float>(offset);
    // If the backend returns 0 the handle is not Valid, yet the clock still runs. EndOfFrame tries
    // again for the main clip, but not for one-shots.
    return Voice{AudioMixer::Backend().Play(c, params), AudioMixer::Generation()};
}

void AudioSource::StopVoice(Voice& voice) {
    if (voice.Valid()) AudioMixer::Backend().Stop(voice.id);
    // Cleared even when the voice was stale, so stopping twice does nothing.
    voice = {};
}

void AudioSource::Play() {
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + GetObject().Path() + "': cannot play while disabled or inactive");
        return;
    }
    // Must come before _voice is overwritten, or the old voice would sound on with no handle left
    // to stop it.
    StopVoice(_voice);
    // Playing again also ends a pause of the one-shots.
    if (_paused)
        for (auto& shot : _oneShots)
            if (shot.voice.Valid()) AudioMixer::Backend().Resume(shot.voice.id);
    _paused = false;
    _time = 0;
    // The source holds its own share of the clip, so changing or clearing `clip` does not cut off
    // what plays.
    _playing = clip.asset.Shared();
    // An empty clip counts as none; its length of 0 would make the fmod in EndOfFrame yield NaN.
    if (_playing && _playing->FrameCount() == 0) _playing.reset();
    if (!_playing) return;
    _startedFrame = CurrentFrame();
    // Remembers what the voice starts with, so EndOfFrame sends only later changes.
    _pushedGain = Gain();
    _pushedPitch = ClampedPitch();
    _pushedLoop = loop;
    _voice = StartVoice(_playing, _pushedGain, _pushedPitch, loop, 0);
}

void AudioSource::PlayOneShot(const std::shared_ptr<AudioClip>& oneShot, float volumeScale,
                              float pitchScale) {
    if (!oneShot || oneShot->FrameCount() == 0) return;
    if (!IsActiveAndEnabled()) {
        Log::Warning("AudioSource on '" + GetObject().Path() + "': cannot play while disabled or inactive");
        return;
    }
    OneShot shot;
    shot.clip = oneShot;
    shot.gain = Gain(volumeScale);
    // A scale that is zero, negative or not finite counts as 1. The product is clamped again:
    // pitch 3 with scale 2 plays at 4.
    float scale = std::isfinite(pitchScale) && pitchScale > 0 ? pitchScale : 1.0f;
    shot.pitch = std::clamp(ClampedPitch() * scale, 0.01f, 4.0f);
    shot.startedFrame = CurrentFrame();
    shot.voice = StartVoice(oneShot, shot.gain, shot.pitch, false, 0);
    // A paused source plays its one-shots when it resumes.
    if (_paused && shot.voice.Valid()) AudioMixer::Backend().Pause(shot.voice.id);
    _oneShots.push_back(std::move(shot));
}

void AudioSource::Pause() {
    // Pausing with nothing to pause is ignored, as a set _paused would make the next one-shot
    // start paused.
    if (_paused || (!_playing && _oneShots.empty())) return;
    _paused = true;
    if (_voice.Valid()) AudioMixer::Backend().Pause(_voice.id);
    for (auto& shot : _oneShots)
        if (shot.voice.Valid()) AudioMixer::Backend().Pause(shot.voice.id);
}

void AudioSource::UnPause() {
    if (!_paused) return;
    _paused = false;
    if (_voice.Valid()) AudioMixer::Backend().Resume(_voice.id);
    for (auto& shot : _oneShots)
        if (shot.voice.Valid()) AudioMixer::Backend().Resume(shot.voice.id);
}

void AudioSource::Stop() {
    StopVoice(_voice);
    for (auto& shot : _oneShots)
        StopVoice(shot.voice);
    _oneShots.clear();
    _playing.reset();
    _paused = false;
    _time = 0;
}

void AudioSource::SetTime(double seconds) {
    if (!_playing) return;
    double length = _playing->Length();
    _time = std::isfinite(seconds) ? std::clamp(seconds, 0.0, length) : 0.0;
    // The backend has no call to move a voice, so a new one is started at the offset. It starts
    // out playing, which is why a paused source pauses it right away.
    StopVoice(_voice);
    _voice = StartVoice(_playing, Gain(), ClampedPitch(), loop, _time);
    if (_paused && _voice.Valid()) AudioMixer::Backend().Pause(_voice.id);
}

void AudioSource::OnEnable() {
    GetScene().GetModule<AudioModule>().Add(*this);
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() {
    // Stop needs neither scene nor module, so the voices end even when one of them is gone.
    Stop();
    if (HasScene())
        if (auto* module = GetScene().FindModule<AudioModule>()) module->Remove(*this);
}

void AudioSource::EndOfFrame(double realSeconds, int64_t frame) {
    AudioBackend& backend = AudioMixer::Backend();
    // A paused source steps by 0 but still runs the rest, so a new backend and changed settings
    // are picked up during a pause.
    double step = _paused ? 0.0 : realSeconds;

    if (_playing) {
        if (frame != _startedFrame) _time += step * ClampedPitch();
        double length = static_cast<double>(_playing->FrameCount()) / _playing->SampleRate();
        if (_time >= EndOf(*_playing) && loop) {
            // Keeps the overshoot: 2.03 s into a 2 s clip becomes 0.03. A time within the last
            // half frame is still below the length, so fmod leaves it as it is and the next line
            // sets it to 0. The looping voice is not restarted.
            _time = std::fmod(_time, length);
            if (_time >= EndOf(*_playing)) _time = 0;
        } else if (_time >= EndOf(*_playing)) {
            // The clip has ended.
            StopVoice(_voice);
            _playing.reset();
            _time = 0;
        } else if (!_voice.Valid()) {
            // A new backend was installed while this played: carry on there.
            _voice = StartVoice(_playing, Gain(), ClampedPitch(), loop, _time);
            if (_paused && _voice.Valid()) backend.Pause(_voice.id);
            _pushedGain = Gain();
            _pushedPitch = ClampedPitch();
            _pushedLoop = loop;
        }
    }
    for (auto& shot : _oneShots)
        if (frame != shot.startedFrame) shot.time += step * shot.pitch;
    // Runs on the clock even for voices whose backend was replaced; those are not started again,
    // only counted until their time is up.
    std::erase_if(_oneShots, [](OneShot& shot) {
        if (shot.time < EndOf(*shot.clip)) return false;
        if (shot.voice.Valid()) AudioMixer::Backend().Stop(shot.voice.id);
        return true;
    });
    if (!_playing && _oneShots.empty()) _paused = false;

    float gain = Gain();
    float currentPitch = ClampedPitch();
    // Compared with the last values sent, so an unchanged source makes no backend call.
    if (_voice.Valid() && (gain != _pushedGain || currentPitch != _pushedPitch || loop != _pushedLoop)) {
        backend.SetVoice(_voice.id, gain, currentPitch, loop);
        _pushedGain = gain;
        _pushedPitch = currentPitch;
        _pushedLoop = loop;
    }
}

void AudioModule::Add(AudioSource& source) {
    // A source listed twice would be stepped twice a frame and its clocks would run at double
    // speed.
    for (auto& s : _sources)
        if (s.Get() == &source) return;
    _sources.emplace_back(source);
}

void AudioModule::Remove(AudioSource& source) {
    std::erase_if(_sources, [&](const Ref<AudioSource>& s) { return s.Get() == &source || s.IsEmpty(); });
}

void AudioModule::OnEndOfFrame() {
    const Time& time = _scene.GetTime();
    // A source may remove itself (or others) while stepping; walk a copy.
    auto sources = _sources;
    for (auto& ref : sources)
        if (AudioSource* source = ref.Get()) source->EndOfFrame(time.unscaledDeltaTime, time.frameCount);
    std::erase_if(_sources, [](const Ref<AudioSource>& s) { return s.IsEmpty(); });
    // Comes last, after the sources have stopped and started their voices for this frame.
    AudioMixer::Backend().Update();
}

} // namespace Engine
