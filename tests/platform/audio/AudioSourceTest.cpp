// Audio sources on the recording backend: what plays, for how long, at what gain, and what
// pause, stop, mute, disabling and a backend change do to it.
#include "platform/audio/AudioSource.h"
#include "platform/audio/AudioMixer.h"
#include "platform/audio/Synth.h"
#include "platform/core/Log.h"
#include "support/TestScene.h"

using namespace Engine;
using State = RecordingAudioBackend::State;

namespace {

// A silent clip of exactly `seconds` at 1000 frames per second.
std::shared_ptr<AudioClip> Clip(const std::string& name, double seconds) {
    return AudioClip::FromSamples(name, 1000, 1,
                                  std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 1));
}

// The recording backend keeps the voices it was given with their parameters and state, so the
// tests can read what a source asked for without a sound device. Time moves only when a test runs
// frames.
class AudioSourceTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        // The backend goes in before the source exists, so that no voice can start on another one.
        AudioMixer::Install(backend);
        source = &scene->CreateObject("Music").AddComponent<AudioSource>();
    }
    // Frames of 0.1 s, so clocks are easy to read.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 10)), 0.1f); }
    // Takes the entry at the end of the container, which the tests treat as the newest voice.
    // There has to be at least one voice, because stepping back from the end of an empty container
    // is undefined.
    const RecordingAudioBackend::Voice& Last() const { return std::prev(backend->Voices().end())->second; }

    // The test keeps its own share of the backend and can still read it after a different one is
    // installed.
    std::shared_ptr<RecordingAudioBackend> backend = std::make_shared<RecordingAudioBackend>();
    // The scene's object owns the component, so this pointer must not be used once that object has
    // been destroyed.
    AudioSource* source = nullptr;
};

} // namespace

TEST_F(AudioSourceTest, PlaysTheClipOnceForItsLength) {
    source->SetClip(Clip("Track", 1.0));
    source->volume = 0.5f;
    source->pitch = 1.0f;
    EXPECT_FLOAT_EQ(source->ClipLength(), 1.0f);
    source->Play();
    ASSERT_EQ(backend->Voices().size(), 1u);
    EXPECT_EQ(Last().clip->Name(), "Track");
    EXPECT_FLOAT_EQ(Last().params.gain, 0.5f);
    EXPECT_FALSE(Last().params.loop);
    EXPECT_TRUE(source->IsPlaying());

    Seconds(0.5);
    EXPECT_NEAR(source->Time(), 0.5, 1e-6);
    Seconds(0.4);
    EXPECT_TRUE(source->IsPlaying());
    // The clip has run for 0.9 s and still plays; this tenth frame brings it to 1.0 s, its full
    // length, where it must stop and its time return to 0.
    Seconds(0.1);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(Last().state, State::Stopped);
    EXPECT_EQ(source->Time(), 0);
}

TEST_F(AudioSourceTest, PitchSpeedsThePlaybackClockAndLoopingWraps) {
    source->SetClip(Clip("Ambiance", 1.0));
    source->loop = true;
    source->pitch = 2.0f;
    source->Play();
    EXPECT_TRUE(Last().params.loop);
    EXPECT_FLOAT_EQ(Last().params.pitch, 2.0f);
    // Seven frames at pitch 2 advance the clip by 1.4 s, which wraps once past the 1.0 s end and
    // leaves 0.4.
    Seconds(0.7); // 1.4 s of clip
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_NEAR(source->Time(), 0.4, 1e-6);
    EXPECT_EQ(backend->Voices().size(), 1u) << "a loop is one voice, not a restart";

    // Turning looping off lets the clip run out at its end.
    source->loop = false;
    // From 0.4 the clip moves on by 0.2 x 2 to 0.8 and still plays; the next 0.1 s takes it to its
    // end at 1.0.
    Seconds(0.2);
    EXPECT_FALSE(Last().params.loop);
    EXPECT_TRUE(source->IsPlaying());
    Seconds(0.1);
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, PauseAndResumeKeepThePlace) {
    source->SetClip(Clip("Track", 2.0));
    source->Play();
    Seconds(0.5);
    source->Pause();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_TRUE(source->IsPaused());
    EXPECT_EQ(Last().state, State::Paused);
    // The pause lasts longer than the whole 2 s clip, so a clock that ran on while paused would
    // have finished it.
    Seconds(3.0);
    EXPECT_NEAR(source->Time(), 0.5, 1e-6);
    source->Resume();
    EXPECT_TRUE(source->IsPlaying());
    EXPECT_EQ(Last().state, State::Playing);
    Seconds(0.5);
    EXPECT_NEAR(source->Time(), 1.0, 1e-6);
    // Resuming must carry on with the same voice; a second entry would mean that the clip was
    // started anew.
    EXPECT_EQ(backend->Voices().size(), 1u);

    source->Stop();
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_FALSE(source->IsPaused());
    EXPECT_EQ(Last().state, State::Stopped);
    source->Resume(); // nothing to resume after a stop
    EXPECT_FALSE(source->IsPlaying());
}

TEST_F(AudioSourceTest, VolumeChangesReachThePlayingVoiceByTheEndOfTheFrame) {
    source->SetClip(Clip("Track", 5.0));
    // Even at volume 0 Play has to start a voice, since the rising volumes below are expected to
    // reach one that is already there.
    source->volume = 0;
    source->Play();
    for (float v : {0.1f, 0.25f, 0.5f}) {
        source->volume = v;
        // The volume is a plain field, so setting it tells the backend nothing by itself; the
        // frame carries the new value over.
        Frames(1, 0.1f);
        EXPECT_FLOAT_EQ(Last().params.gain, v);
    }
    source->volume = 3.0f; // out of range
    Frames(1, 0.1f);
    // A volume of 3 is limited to 1 before it reaches the voice.
    EXPECT_FLOAT_EQ(Last().params.gain, 1.0f);
    source->mute = true;
    Frames(1, 0.1f);
    EXPECT_FLOAT_EQ(Last().params.gain, 0.0f);
    EXPECT_TRUE(source->IsPlaying()) << "a muted source keeps playing";
}

TEST_F(AudioSourceTest, OneShotsPlayOverTheClipAtTheirOwnScale) {
    source->SetClip(Clip("Track", 5.0));
    source->volume = 0.5f;
    source->Play();
    auto click = Clip("Click", 0.3);
    source->PlayOneShot(click, 0.5f);
    source->PlayOneShot(click, 0.5f);
    // Starting the same clip twice gives two voices beside the main one, so a one-shot doesn't
    // replace an earlier one.
    ASSERT_EQ(backend->Voices().size(), 3u);
    EXPECT_FLOAT_EQ(Last().params.gain, 0.25f) << "volume × scale";
    EXPECT_EQ(source->OneShotCount(), 2);
    // The clicks last 0.3 s and are done after three frames, while the 5 s track plays on as the
    // one voice left.
    Seconds(0.3);
    EXPECT_EQ(source->OneShotCount(), 0);
    EXPECT_EQ(backend->Playing().size(), 1u);
    EXPECT_TRUE(source->IsPlaying());

    // A one-shot alone does not make the source "playing", and Stop ends it too.
    source->Stop();
    source->PlayOneShot(click);
    EXPECT_FALSE(source->IsPlaying());
    EXPECT_EQ(backend->Playing().size(), 1u);
    source->Stop();
    EXPECT_TRUE(backend->Playing().empty());
}

TEST_F(AudioSourceTest, DisablingOrDestroyingStopsEverything) {
    source->SetClip(Clip("Track", 5.0));
    source->Play();
    source->PlayOneShot(Clip("Click", 1.0));
    source->GetObject().SetActive(false);
    // No frame is run after the object is switched off, so both the clip and the one-shot have to
    // stop at once.
    EXPECT_TRUE(backend->Playing().empty());
    EXPECT_FALSE(source->IsPlaying());

    LogCapture log;
    source->Play();
    // Playing on an inactive object is refused with one warning that names the object, and no
    // voice is started.
    EXPECT_EQ(log.Count(Log::Level::Warning, "Music"), 1);
    EXPECT_TRUE(backend->Playing().empty());

    source->GetObject().SetActive(true);
    source->Play();
    EXPECT_EQ(backend->Playing().size(), 1u);
    scene->Destroy(source->GetObject());
    // The source is expected to be gone from the backend and the module once the next frame has
    // run, not right after Destroy.
    Frames(1);
    EXPECT_TRUE(backend->Playing().empty());
    EXPECT_EQ(scene->GetModule<AudioModule>().SourceCount(), 0);
}

TEST_F(AudioSourceTest, PlayOnAwakeAndPlayWithoutAClip) {
    auto& holder = scene->CreateObject("Holder");
    // The object is switched off first so that the clip and playOnAwake can be set before the
    // component wakes; an active object might wake it without them.
    holder.SetActive(false);
    auto& awake = holder.AddComponent<AudioSource>();
    awake.SetClip(Clip("Intro", 1.0));
    awake.playOnAwake = true;
    EXPECT_TRUE(backend->Voices().empty());
    holder.SetActive(true);
    EXPECT_TRUE(awake.IsPlaying());

    source->Play(); // no clip: nothing, quietly
    EXPECT_FALSE(source->IsPlaying());
    // The only voice is still the one that started on waking.
    EXPECT_EQ(backend->Voices().size(), 1u);
}

TEST_F(AudioSourceTest, MixerMuteAndVolumeSetTheMasterGain) {
    AudioMixer::SetMasterVolume(0.8f);
    EXPECT_FLOAT_EQ(backend->MasterGain(), 0.8f);
    AudioMixer::SetMuted(true);
    EXPECT_FLOAT_EQ(backend->MasterGain(), 0.0f);
    // While muted the master gain stays 0, but the new volume is remembered and applied when the
    // mute ends: 0.5, not the earlier 0.8.
    AudioMixer::SetMasterVolume(0.5f);
    EXPECT_FLOAT_EQ(backend->MasterGain(), 0.0f) << "still muted";
    AudioMixer::SetMuted(false);
    EXPECT_FLOAT_EQ(backend->MasterGain(), 0.5f);
    AudioMixer::SetMasterVolume(-2);
    EXPECT_FLOAT_EQ(AudioMixer::MasterVolume(), 0.0f);

    // A backend installed later starts with the mixer's gain.
    AudioMixer::SetMasterVolume(0.25f);
    auto next = std::make_shared<RecordingAudioBackend>();
    AudioMixer::Install(next);
    EXPECT_FLOAT_EQ(next->MasterGain(), 0.25f);
}

TEST_F(AudioSourceTest, APlayingSourceCarriesOnWhenTheBackendChanges) {
    source->SetClip(Clip("Track", 3.0));
    source->loop = true;
    source->Play();
    Seconds(1.2);
    auto next = std::make_shared<RecordingAudioBackend>();
    AudioMixer::Install(next);
    // The source moves to the new backend during a frame, so one has to run first. Its place is
    // then 1.2 s plus this frame's 0.1 s, and the new voice starts at offset 1.3.
    Frames(1, 0.1f);
    ASSERT_EQ(next->Voices().size(), 1u);
    const auto& voice = next->Voices().begin()->second;
    EXPECT_EQ(voice.clip->Name(), "Track");
    EXPECT_NEAR(voice.params.offset, 1.3, 1e-4);
    EXPECT_TRUE(voice.params.loop);
    // Stop has to act on the voice of the new backend, so the source must have taken over its
    // handle.
    source->Stop();
    EXPECT_EQ(next->Voices().begin()->second.state, State::Stopped);
}

TEST_F(AudioSourceTest, TheModuleUpdatesTheBackendOncePerFrame) {
    // The count is compared with its value at this point, so updates made during set-up don't
    // matter.
    int before = backend->Updates();
    Frames(3);
    EXPECT_EQ(backend->Updates(), before + 3);
}

TEST(AudioMixer, DefaultsToTheSilentBackend) {
    // The mixer's state is shared by the whole process and other tests install backends and
    // volumes, so the defaults can be checked only after a reset.
    Statics::ResetAll();
    EXPECT_STREQ(AudioMixer::Backend().Name(), "null");
    EXPECT_FALSE(AudioMixer::IsMuted());
    EXPECT_FLOAT_EQ(AudioMixer::MasterVolume(), 1.0f);
    auto clip = Synth::Render(*Synth::Preset("Click"), "Click");
    // Even the silent backend hands back a non-zero voice handle, so callers get the same kind of
    // answer as from one that makes sound.
    EXPECT_NE(AudioMixer::Backend().Play(clip, {}), 0u);
}
