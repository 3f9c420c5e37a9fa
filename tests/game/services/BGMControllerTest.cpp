// The music: the menu's main track and the rotation after it, stored across runs; the ambiance
// of play; the 1 s fade at every state change and the 10 s fades between tracks; pausing and
// resuming with the sound setting and the mute switch; and the menu that stays silent when the
// sound comes back after a state change made while it was off (mended: the main track starts).
#include "game/services/BGMController.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/services/SettingsPanel.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/services/DeviceMute.h"
#include "support/GameTest.h"

using namespace Game;

namespace {

Engine::AssetRef<Engine::AudioClip> Clip(const std::string& name, double seconds) {
    Engine::AssetRef<Engine::AudioClip> ref;
    ref.path = name;
    ref.asset = Engine::AudioClip::FromSamples(name, 1000, 1,
                                               std::vector<int16_t>(static_cast<size_t>(seconds * 1000), 1));
    return ref;
}

class BGMControllerTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::AudioMixer::Install(backend);
        mute = std::make_shared<Engine::FakeDeviceMute>();
        Engine::DeviceMute::Install(mute);
    }
    // The state machine and the music, started; the launch runs to the menu unless told not to.
    void Start(bool toMenu = true) {
        Engine::SceneObject& managers = scene->CreateObject("Managers");
        managers.SetActive(false);
        manager = &managers.AddComponent<GameManager>();
        Engine::SceneObject& music = scene->CreateObject("Music");
        music.SetActive(false);
        source = &music.AddComponent<Engine::AudioSource>();
        bgm = &music.AddComponent<BGMController>();
        bgm->audioSource = Engine::Ref<Engine::AudioSource>(source);
        bgm->mainBGMClip = Clip("Main", 30);
        for (int i = 0; i < 4; ++i)
            bgm->BGMClips.push_back(Clip("Track" + std::to_string(i), 40));
        bgm->ambianceClips = {Clip("AmbianceA", 8), Clip("AmbianceB", 8)};
        managers.SetActive(true);
        music.SetActive(true);
        Seconds(0.1); // Intro
        if (!toMenu) return;
        manager->ShowLoading();
        manager->OpenMenu();
        Seconds(1.1); // the 1 s fade of the change, then the main track
    }
    // Frames of 0.05 s.
    void Seconds(double s) { Frames(static_cast<int>(std::lround(s * 20)), 0.05f); }
    std::string Playing() const {
        return source->IsPlaying() && source->Clip() ? source->Clip()->Name() : "";
    }
    void SetSound(bool on) {
        GameManager::SetIsAudioEnabled(on);
        SettingsPanel::OnAudioSettingChanged().Invoke();
    }

    std::shared_ptr<Engine::RecordingAudioBackend> backend =
        std::make_shared<Engine::RecordingAudioBackend>();
    std::shared_ptr<Engine::FakeDeviceMute> mute;
    GameManager* manager = nullptr;
    Engine::AudioSource* source = nullptr;
    BGMController* bgm = nullptr;
};

} // namespace

TEST_F(BGMControllerTest, TheLaunchIsSilentAndTheMenuFadesTheMainTrackIn) {
    Start(false);
    EXPECT_EQ(Playing(), "");
    manager->ShowLoading();
    manager->OpenMenu();
    Seconds(0.5);
    EXPECT_EQ(Playing(), "") << "the change's 1 s fade comes first";
    Seconds(0.6);
    EXPECT_EQ(Playing(), "Main");
    EXPECT_TRUE(source->loop);
    EXPECT_LT(source->volume, 0.1f);
    Seconds(10);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
}

TEST_F(BGMControllerTest, TenSecondsBeforeItsEndTheNextRotationTrackTakesOverAndTheIndexIsStored) {
    Start();
    Seconds(19.5); // main started 0.05 s into the last step; its timer is due at 20 s
    EXPECT_EQ(Playing(), "Main");
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 0);
    Seconds(0.6);
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 1) << "the advance is stored at once";
    EXPECT_EQ(Playing(), "Main") << "fading out over 10 s";
    EXPECT_LT(source->volume, 0.5f);
    Seconds(10);
    EXPECT_EQ(Playing(), "Track1");
    Seconds(30);
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 2);
    Seconds(10);
    EXPECT_EQ(Playing(), "Track2");
}

TEST_F(BGMControllerTest, TheRotationCarriesOnAcrossRunsAfterTheMainTrack) {
    // The last run ended while track 2 played.
    PlayerPrefKeys::SetBGMClipIndex(2);
    Start();
    EXPECT_EQ(Playing(), "Main");
    Seconds(30.5);
    EXPECT_EQ(Playing(), "Track3");
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 3);
}

TEST_F(BGMControllerTest, AStoredIndexBeyondTheTracksStartsTheRotationOver) {
    PlayerPrefKeys::SetBGMClipIndex(9);
    Engine::LogCapture log;
    Start();
    EXPECT_EQ(bgm->BGMClipIndex(), 0);
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning, "BGMClipIndex"), 1);
    Seconds(30.5);
    EXPECT_EQ(Playing(), "Track1");
}

TEST_F(BGMControllerTest, SoundOffPausesTheTrackAndItsTimerAndSoundOnResumesBothWhereTheyWere) {
    Start();
    Seconds(5);
    const double at = source->Time();
    SetSound(false);
    EXPECT_TRUE(source->IsPaused());
    EXPECT_FALSE(bgm->IsEnabled());
    Seconds(60);
    EXPECT_DOUBLE_EQ(source->Time(), at);
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 0) << "the next-track timer waits too";
    SetSound(true);
    EXPECT_TRUE(bgm->IsEnabled());
    EXPECT_EQ(Playing(), "Main");
    EXPECT_DOUBLE_EQ(source->Time(), at);
    // The timer had 15 s left (due 20 s after the start, paused 5 s in).
    Seconds(14.8);
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 0);
    Seconds(0.4);
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 1);
}

TEST_F(BGMControllerTest, TheMuteSwitchPausesAndResumesTheMusic) {
    Start();
    Seconds(3);
    mute->SetMuted(true);
    EXPECT_TRUE(source->IsPaused());
    mute->SetMuted(false);
    EXPECT_EQ(Playing(), "Main");
}

TEST_F(BGMControllerTest, EnteringPlayFadesToAnAmbianceLoopAndCancelsTheNextTrack) {
    Start();
    Seconds(5);
    manager->StartGameplay();
    EXPECT_FALSE(bgm->NextTrackTimer().IsActive()) << "cancelled at once";
    Seconds(0.5);
    EXPECT_EQ(Playing(), "Main");
    EXPECT_LT(source->volume, 0.5f);
    Seconds(0.6);
    const std::string ambiance = Playing();
    EXPECT_TRUE(ambiance == "AmbianceA" || ambiance == "AmbianceB") << ambiance;
    EXPECT_TRUE(source->loop);
    Seconds(5);
    EXPECT_FLOAT_EQ(source->volume, 0.1f);
    // Long past where the main track's timer was due: the ambiance loops on.
    Seconds(60);
    EXPECT_EQ(Playing(), ambiance);
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 0);
}

TEST_F(BGMControllerTest, StatesOtherThanMenuAndPlayFadeToSilence) {
    Start();
    manager->StartGameplay();
    Seconds(2);
    EventManager::OnGameplayFinished(true); // FinishSuccess
    Seconds(1.1);
    EXPECT_EQ(Playing(), "");
    EXPECT_EQ(source->Clip(), nullptr);
    manager->ReturnMenu();
    Seconds(1.1);
    EXPECT_EQ(Playing(), "Main") << "each entry into the menu begins with the main track";
}

TEST_F(BGMControllerTest, SoundTurnedOnInTheMenuAfterAChangeMadeWhileItWasOffPlaysTheMenuMusic) {
    Start();
    manager->StartGameplay();
    Seconds(2);
    SetSound(false);
    EventManager::OnGameplayFinished(true);
    manager->ReturnMenu(); // into the menu with the sound off
    Seconds(3);
    EXPECT_EQ(Playing(), "");
    SetSound(true);
    EXPECT_EQ(Playing(), "Main");
    Seconds(10.5);
    EXPECT_FLOAT_EQ(source->volume, 0.5f);
    Seconds(10);
    EXPECT_EQ(PlayerPrefKeys::GetBGMClipIndex(), 1) << "and the rotation follows it";
}

TEST_F(BGMControllerTest, SoundStoredOffStartsSilentAndOnInTheMenuStartsTheMainTrack) {
    GameManager::SetIsAudioEnabled(false);
    Start();
    EXPECT_EQ(Playing(), "");
    SetSound(true);
    EXPECT_EQ(Playing(), "Main");
}
