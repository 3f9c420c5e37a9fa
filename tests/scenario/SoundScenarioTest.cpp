// The game's sound on the real content, headless, on a recording sound device: the bot plays a
// level and every sound a player would hear is started: the menu's main track, the ambiance of
// play, cups joining with a pitch that climbs along a streak, the gate, the coins, the cash-in
// at the finish and the success jingle. With every feature switch off, the switched features
// never start, the effects are silent but the music still plays, and the language is English.
#include "game/app/GameApp.h"
#include "game/bot/Autoplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"
#include "platform/app/GameLoop.h"
#include "platform/audio/AudioMixer.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/services/Culture.h"
#include "platform/services/Localization.h"
#include "support/GameTest.h"

#include <algorithm>
#include <string>

using namespace Game;

namespace {

class SoundScenarioTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::AudioMixer::Install(backend);
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }
    void Load() {
        auto main = Engine::Resources::LoadTemplate("Scenes/Main");
        ASSERT_TRUE(main);
        scene->AddTemplateRoots(*main);
    }
    // The bot plays `levels` levels through the whole flow.
    void Play(int levels) {
        Engine::GameLoop loop(*scene);
        AutoplaySession::Settings settings;
        settings.levels = levels;
        settings.startDelayFrames = 150; // long enough in the menu for its music to start
        AutoplaySession session(*scene, settings);
        loop.beforeFrame = [&](int64_t) { session.BeforeFrame(); };
        loop.afterFrame = [&](int64_t) {
            DriveLaunchWithoutPanels(*scene);
            session.AfterFrame();
        };
        Engine::RunHeadless(loop, 60 * 60 * 5, [&] { return !session.Done(); });
        ASSERT_TRUE(session.Done());
        ASSERT_TRUE(session.AllSucceeded());
    }
    std::vector<const Engine::RecordingAudioBackend::Voice*> VoicesOf(const std::string& clip) const {
        std::vector<const Engine::RecordingAudioBackend::Voice*> out;
        for (const auto& [id, voice] : backend->Voices())
            if (voice.clip->Name() == clip) out.push_back(&voice);
        return out;
    }
    int Count(const std::string& clip) const { return static_cast<int>(VoicesOf(clip).size()); }

    std::shared_ptr<Engine::RecordingAudioBackend> backend =
        std::make_shared<Engine::RecordingAudioBackend>();
};

} // namespace

TEST_F(SoundScenarioTest, ALevelSoundsAsItIsPlayed) {
    Engine::LogCapture log;
    Load();
    Play(1);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error), 0);

    EXPECT_GE(Count("Audio/Music/Main"), 1) << "the menu's music";
    EXPECT_EQ(Count("Audio/Music/AmbianceRoad") + Count("Audio/Music/AmbianceAir"), 1)
        << "the ambiance of play";
    EXPECT_TRUE(VoicesOf("Audio/Music/Main").front()->clip->IsStreamed()) << "music is made while it plays";

    const auto joins = VoicesOf("Audio/Effects/CupJoined");
    ASSERT_GE(joins.size(), 3u);
    const auto highest = std::max_element(joins.begin(), joins.end(),
                                          [](auto* a, auto* b) { return a->params.pitch < b->params.pitch; });
    EXPECT_GT((*highest)->params.pitch, 1.1f) << "a row of cups climbs the scale";
    EXPECT_GE(Count("Audio/Effects/GatePassed"), 1);
    EXPECT_GE(Count("Audio/Effects/CashIn"), 1);
    EXPECT_GE(Count("Audio/Effects/CoinLanded"), 1);
    EXPECT_EQ(Count("Audio/Effects/Success"), 1);
    // Effects are heard at volume x volume of their kind.
    EXPECT_NEAR(VoicesOf("Audio/Effects/Success").front()->params.gain, 0.82f * 0.82f, 1e-4f);
}

TEST_F(SoundScenarioTest, WithEverySwitchOffTheFeaturesStayOffAndOnlyTheMusicPlays) {
    auto settings = Engine::Resources::LoadData<GameSettings>("Data/GameSettings");
    ASSERT_TRUE(settings);
    for (bool GameSettings::*flag :
         {&GameSettings::isLeaderboardActive, &GameSettings::isNotificationActive,
          &GameSettings::isWheelOfFortuneActive, &GameSettings::isBottomMenuActive,
          &GameSettings::isDailyRewardActive, &GameSettings::isRatingActive,
          &GameSettings::isLoginRewardActive, &GameSettings::isGemActive, &GameSettings::isLocalizationActive,
          &GameSettings::isAudioServiceActive, &GameSettings::checkInternetConnection})
        (*settings).*flag = false;
    Engine::Culture::SetCurrent(Engine::Culture::FromName("de-DE"));
    Load();
    Engine::GameLoop loop(*scene);
    loop.afterFrame = [&](int64_t) { DriveLaunchWithoutPanels(*scene); };
    Engine::RunHeadless(loop, 60 * 8);
    ASSERT_EQ(GameManager::Instance()->CurrentGameState(), GameState::Menu);

    EXPECT_FALSE(scene->Find("UI/Canvas/MenuPanel/Gem")->ActiveSelf());
    EXPECT_FALSE(scene->Find("UI/Canvas/MenuPanel/BottomBar")->ActiveSelf());
    EXPECT_FALSE(scene->Find("Localization")->ActiveSelf());
    EXPECT_FALSE(scene->Find("Audio/Effects")->ActiveSelf()) << "the effects never started";
    EXPECT_EQ(Engine::Localization::Current().CurrentLanguage(), "English");
    EXPECT_EQ(Engine::Localization::Current().GetTranslation("Ready"), "Ready");
    EXPECT_EQ(Count("Audio/Music/Main"), 1) << "the audio switch is effects only";

    // No network check before play: offline, the start request still starts the level.
    appInfo->reachability = Engine::AppInfo::Reachability::NotReachable;
    GameManager::Instance()->CheckConnectionAndStartGameplay();
    EXPECT_EQ(GameManager::Instance()->CurrentGameState(), GameState::Gameplay);
    Engine::RunHeadless(loop, 120);
    EXPECT_EQ(Count("Audio/Effects/Click"), 0);
    EXPECT_EQ(Count("Audio/Effects/CupJoined"), 0);
}
