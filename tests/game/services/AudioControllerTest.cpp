// The sound effects: one source per kind, the repeat window on game time, the heard level of
// volume x volume, the pitch of a kind and of one play, the sound setting and the device's mute
// switch, the click hook, and the service switched off before it starts.
#include "game/services/AudioController.h"
#include "game/flow/GameManager.h"
#include "game/services/SettingsPanel.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/audio/AudioMixer.h"
#include "platform/services/DeviceMute.h"
#include "support/GameTest.h"

using namespace Game;

namespace {

// Checks the sound effect service against a recording backend and a fake mute switch, so a test
// can read which clips were played, at what gain and pitch, without a real device. The fixture
// fills a table of sound kinds and puts the controller on an inactive object, which lets a test
// change the table, the stored setting or the service before Start activates it. Requests then
// come in directly, through AudioRequest or through the button click hook. Frames moves game time
// forward, and the repeat window is measured on that time.
std::shared_ptr<Engine::AudioClip> Clip(const std::string& name) {
    return Engine::AudioClip::FromSamples(name, 1000, 1, std::vector<int16_t>(200, 1000));
}

class AudioControllerTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::AudioMixer::Install(backend);
        mute = std::make_shared<Engine::FakeDeviceMute>();
        Engine::DeviceMute::Install(mute);
        data = std::make_shared<AudioInfoData>();
        // Each entry stands out in one value: Click has the repeat window, Success a volume below
        // 1 and Cup a pitch above 1. Expected results can thus be traced to a single setting.
        Add(AudioType::ButtonClick, "Click", 1.0f, 1.0f, 0.1f);
        Add(AudioType::Success, "Success", 0.5f, 1.0f, 0.0f);
        Add(AudioType::CupJoined, "Cup", 1.0f, 1.25f, 0.0f);
        object = &scene->CreateObject("Effects");
        // Switched off before the controller is added, so that it does not start until its table
        // is assigned and the test has made its own changes.
        object->SetActive(false);
        controller = &object->AddComponent<AudioController>();
        controller->audioInfoData.asset = data;
    }
    void Add(AudioType type, const std::string& clip, float volume, float pitch, float window) {
        AudioClipInfo info;
        info.audioClip.asset = Clip(clip);
        info.volume = volume;
        info.pitch = pitch;
        info.window = window;
        data->audioInfos[type] = info;
    }
    // One frame of 0.05 s passes here, so the controller is already 0.05 s old when a test goes
    // on. The window tests count from that.
    void Start() {
        object->SetActive(true);
        Frames(1, 0.05f);
    }
    size_t Sources() const {
        std::vector<Engine::AudioSource*> sources;
        object->GetComponents(sources);
        return sources.size();
    }
    int Plays(const std::string& clip) const {
        int n = 0;
        for (const auto& name : backend->PlayedClips())
            n += name == clip;
        return n;
    }
    // Needs at least one recorded voice, since it steps back from the end of the container; tests
    // call it after a play.
    const Engine::RecordingAudioBackend::Voice& Last() const {
        return std::prev(backend->Voices().end())->second;
    }

    std::shared_ptr<Engine::RecordingAudioBackend> backend =
        std::make_shared<Engine::RecordingAudioBackend>();
    std::shared_ptr<Engine::FakeDeviceMute> mute;
    std::shared_ptr<AudioInfoData> data;
    Engine::SceneObject* object = nullptr;
    AudioController* controller = nullptr;
};

} // namespace

TEST_F(AudioControllerTest, EveryKindGetsASourceWithItsVolumeAndPitch) {
    Start();
    EXPECT_EQ(AudioController::Instance(), controller);
    ASSERT_NE(controller->SourceOf(AudioType::Success), nullptr);
    EXPECT_FLOAT_EQ(controller->SourceOf(AudioType::Success)->volume, 0.5f);
    EXPECT_FLOAT_EQ(controller->SourceOf(AudioType::CupJoined)->pitch, 1.25f);
    // Fail has no entry in the table, so it gets no source and the lookup returns null.
    EXPECT_EQ(controller->SourceOf(AudioType::Fail), nullptr);
    EXPECT_EQ(Sources(), 3u);
}

TEST_F(AudioControllerTest, APlayIsHeardAtVolumeTimesVolume) {
    Start();
    controller->RequestAudio(AudioType::Success);
    ASSERT_EQ(Plays("Success"), 1);
    // The volume counts twice: 0.5 x 0.5 = 0.25.
    EXPECT_FLOAT_EQ(Last().params.gain, 0.25f);
}

TEST_F(AudioControllerTest, APitchScaleMultipliesTheKindsPitchForOnePlay) {
    Start();
    AudioRequest::RequestAudio(AudioType::CupJoined, 1.5f);
    // 1.25 from the table x 1.5 from the request = 1.875. The next request has no scale and must
    // fall back to 1.25.
    EXPECT_FLOAT_EQ(Last().params.pitch, 1.875f);
    AudioRequest::RequestAudio(AudioType::CupJoined);
    EXPECT_FLOAT_EQ(Last().params.pitch, 1.25f);
    EXPECT_FLOAT_EQ(controller->SourceOf(AudioType::CupJoined)->pitch, 1.25f) << "the source keeps its pitch";
}

TEST_F(AudioControllerTest, TheRepeatWindowDropsPlaysUntilMoreThanItHasPassed) {
    Start();
    // Created 0.05 s ago: a kind with a window cannot sound during its first window.
    controller->RequestAudio(AudioType::ButtonClick);
    EXPECT_EQ(Plays("Click"), 0);
    Frames(2, 0.05f); // 0.15 s after creation
    controller->RequestAudio(AudioType::ButtonClick);
    EXPECT_EQ(Plays("Click"), 1);
    Frames(1, 0.05f);
    controller->RequestAudio(AudioType::ButtonClick); // 0.05 s after the play
    EXPECT_EQ(Plays("Click"), 1);
    Frames(1, 0.05f);
    controller->RequestAudio(AudioType::ButtonClick); // exactly the window after it
    EXPECT_EQ(Plays("Click"), 1);
    // The window runs from the last play, not from the last request. This request comes 0.11 s
    // after the play but 0.01 s after a refused one, so it would be dropped if refusals restarted
    // the window.
    Frames(1, 0.01f);
    controller->RequestAudio(AudioType::ButtonClick); // a little later
    EXPECT_EQ(Plays("Click"), 2);
    // Kinds without a window play every time.
    controller->RequestAudio(AudioType::Success);
    controller->RequestAudio(AudioType::Success);
    EXPECT_EQ(Plays("Success"), 2);
}

TEST_F(AudioControllerTest, TheWindowCountsGameTimeWhichStopsWithTheTimeScale) {
    Start();
    Frames(3, 0.05f);
    controller->RequestAudio(AudioType::ButtonClick);
    ASSERT_EQ(Plays("Click"), 1);
    scene->GetTime().timeScale = 0;
    // Twenty frames of 0.05 s would be ten windows long, but with a time scale of 0 game time does
    // not move and the click stays blocked.
    Frames(20, 0.05f);
    controller->RequestAudio(AudioType::ButtonClick);
    EXPECT_EQ(Plays("Click"), 1);
}

TEST_F(AudioControllerTest, TheClickHookPlaysTheClickSound) {
    Start();
    // The click kind has a window, so the controller must be older than 0.1 s before the hook can
    // be heard.
    Frames(3, 0.05f);
    ExtensionMethod::OnButtonClicked().Invoke();
    EXPECT_EQ(Plays("Click"), 1);
}

TEST_F(AudioControllerTest, SoundOffAndTheMuteSwitchSilenceEffectsUntilRestored) {
    Start();
    EXPECT_TRUE(controller->IsEnabled());
    GameManager::SetIsAudioEnabled(false);
    // The setting is stored first and announced afterwards, so a listener that reads it on the
    // event finds the new value.
    SettingsPanel::OnAudioSettingChanged().Invoke();
    controller->RequestAudio(AudioType::Success);
    EXPECT_EQ(Plays("Success"), 0);
    GameManager::SetIsAudioEnabled(true);
    SettingsPanel::OnAudioSettingChanged().Invoke();
    controller->RequestAudio(AudioType::Success);
    EXPECT_EQ(Plays("Success"), 1);

    // The mute switch needs no event: the very next request is silent. Requests dropped meanwhile
    // are not made up for, so the count goes from 1 to 2 after unmuting.
    mute->SetMuted(true);
    controller->RequestAudio(AudioType::Success);
    EXPECT_EQ(Plays("Success"), 1);
    mute->SetMuted(false);
    controller->RequestAudio(AudioType::Success);
    EXPECT_EQ(Plays("Success"), 2);
}

TEST_F(AudioControllerTest, SoundStoredOffAtStartIsSilent) {
    // No event is fired here, so the controller has to read the stored setting itself when it
    // starts.
    GameManager::SetIsAudioEnabled(false);
    Start();
    EXPECT_FALSE(controller->IsEnabled());
    controller->RequestAudio(AudioType::Success);
    EXPECT_TRUE(backend->Voices().empty());
}

TEST_F(AudioControllerTest, DisabledBeforeCreationItDeactivatesItselfAndBuildsNothing) {
    controller->Disable();
    Start();
    // Activating the object ran the controller's start, which switched the object off again before
    // a source was made. Requests and button clicks must then pass without effect, as neither has
    // a service to reach.
    EXPECT_FALSE(object->ActiveSelf());
    EXPECT_EQ(Sources(), 0u);
    AudioRequest::RequestAudio(AudioType::Success);
    ExtensionMethod::OnButtonClicked().Invoke();
    EXPECT_TRUE(backend->Voices().empty());
}

TEST_F(AudioControllerTest, DisabledLaterItIgnoresRequests) {
    Start();
    controller->Disable();
    controller->RequestAudio(AudioType::Success);
    EXPECT_TRUE(backend->Voices().empty());
}

TEST_F(AudioControllerTest, ClipsMadeOnFirstUseAreRenderedAheadOnceSoundCanBeHeard) {
    int renders = 0;
    auto lazy = [&](const std::string& name) {
        // A clip whose samples are made by a function when they are first needed; the counter
        // shows when that happens and how often.
        return std::make_shared<Engine::AudioClip>(name, 1000, 100, [&renders] {
            ++renders;
            return std::vector<int16_t>(100, 7);
        });
    };
    // These two are added before Start so that the controller knows them. The fixture's own clips
    // are built from ready samples and do not touch the counter.
    data->audioInfos[AudioType::GatePassed].audioClip.asset = lazy("Gate");
    data->audioInfos[AudioType::CashIn].audioClip.asset = lazy("Cash");
    Start();
    Frames(5);
    EXPECT_EQ(renders, 0) << "a silent device needs no samples";
    // A device that is heard: one clip a frame.
    struct HeardBackend : Engine::RecordingAudioBackend {
        bool PlaysSamples() const override { return true; }
    };
    Engine::AudioMixer::Install(std::make_shared<HeardBackend>());
    Frames(1);
    EXPECT_EQ(renders, 1);
    // Three more frames, but one clip left to render: a total of 2 shows that finished clips are
    // not rendered again.
    Frames(3);
    EXPECT_EQ(renders, 2);
    EXPECT_TRUE(data->audioInfos[AudioType::GatePassed].audioClip->IsRendered());
}
