// The screens from launch to the result, on the real content, headless, with the finger doing
// what a player does: the launch runs intro, loading and the menu by itself; a tap on the play
// button starts the level; the bot steers; the success screen's dial is claimed (or skipped) by
// tapping it; the menu comes back behind the fade with the next level already built. A forced
// failure shows the fail screen, whose retry brings back the same level and whose pass the next.
#include "MenuScenario.h"
#include "game/economy/CurrencyController.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/results/FinishFailPanel.h"
#include "game/results/FinishSuccessPanel.h"
#include "game/retention/DailyMissionsController.h"
#include "game/runner/CameraController.h"
#include "game/runner/Finish.h"
#include "game/runner/PlayerController.h"
#include "game/ui/FadePanel.h"
#include "game/ui/UIManager.h"
#include "platform/core/Log.h"
#include "platform/ui/CanvasGroup.h"
#include "platform/ui/Text.h"

#include <algorithm>
#include <string>

using namespace Game;
using Engine::Vec2;

namespace {

class ResultScreensScenarioTest : public Testing::MenuScenarioTest {
protected:
    void SetUp() override {
        MenuScenarioTest::SetUp();
        EventManager::GameStateChanged().Add(
            this, [this](GameState, GameState now) { states.push_back(Engine::EnumToString(now)); });
    }
    void TearDown() override {
        EventManager::GameStateChanged().Remove(this);
        MenuScenarioTest::TearDown();
    }

    // Launch to the menu, start, let the bot play to the success screen.
    void PlayToSuccess() {
        ASSERT_TRUE(RunUntil([&] { return State() == GameState::Menu && Shown("MenuPanel"); }, 20));
        Run(30);
        Tap("MenuPanel/MainMenu/PlayButton");
        ASSERT_EQ(State(), GameState::Gameplay) << "the play button starts the level";
        ASSERT_TRUE(Shown("GameplayPanel"));
        ASSERT_TRUE(Shown("CurrencyPanel"));
        // At the finish the level pill leaves at once; the level's cash stays through the cash-in
        // (its money flies into it) and leaves once the hand climbs, clearing the board's numbers.
        auto& levelPill = Get<Engine::UI::CanvasGroup>("UI/Canvas/GameplayPanel/LevelPill");
        auto& cashPill = Get<Engine::UI::CanvasGroup>("UI/Canvas/CurrencyPanel/Money");
        auto* cameras = GameManager::Instance()->gameplayController->cameraController.Get();
        float cashAtCashIn = -1, cashAtTop = -1, levelAtFinish = 1;
        ASSERT_TRUE(RunUntil(
            [&] {
                if (cameras->activeCameraType == CameraController::CameraType::FinishCamera) {
                    levelAtFinish = std::min(levelAtFinish, levelPill.Alpha());
                    if (Runner() && Runner()->isActive) cashAtCashIn = cashPill.Alpha();
                }
                for (const Finish* finish : scene->FindComponents<Finish>())
                    if (finish->HasReachedStep()) cashAtTop = cashPill.Alpha();
                return State() == GameState::FinishSuccess;
            },
            240));
        EXPECT_FLOAT_EQ(levelAtFinish, 0);
        EXPECT_FLOAT_EQ(cashAtCashIn, 1) << "the level's cash shows while the cups are cashed in";
        EXPECT_FLOAT_EQ(cashAtTop, 0) << "and is gone when the hand reaches its step";
        ASSERT_TRUE(Shown("FinishSuccessPanel"));
        EXPECT_FALSE(Shown("CurrencyPanel"));
    }
    void WaitForSwing() {
        auto& dial = Get<RewardMultiplier>("UI/Canvas/FinishSuccessPanel/Multiplier");
        ASSERT_TRUE(RunUntil([&] { return dial.IsSwinging(); }, 5));
        Run(25); // the claim button pops in a little later
    }
    // Until the menu is back; checks the next level was built before the menu showed. After a
    // won level the leaderboard's climb comes up over the menu behind the cover too, and the
    // player leaves it once it lets them; a lost one brings no board.
    void ExpectMenuWithNextLevelBehindTheFade(int32_t savedLevel, bool won) {
        Engine::Ref<PlayerController> oldRunner(Runner());
        bool checked = false;
        auto& menuPanel = Get<UIPanel>("UI/Canvas/MenuPanel");
        menuPanel.OnPanelShown.Add(this, [&] {
            checked = true;
            // Destruction is deferred to the end of the frame: the old runner is on its way out.
            EXPECT_TRUE(!oldRunner || oldRunner->IsDestroyRequested())
                << "the old level is gone when the menu shows";
            EXPECT_NE(Runner(), nullptr) << "and the next one is in place";
            EXPECT_NE(Runner(), oldRunner.Get());
            auto* cover = scene->Find("UI/Canvas/FadePanel")->GetComponent<Engine::UI::CanvasGroup>();
            EXPECT_FLOAT_EQ(cover->Alpha(), 1.0f) << "behind the cover";
            EXPECT_TRUE(cover->BlocksRaycasts());
            EXPECT_EQ(Shown("Leaderboard/LeaderboardPanel"), won) << "the climb only after a win";
        });
        const bool back = RunUntil([&] { return State() == GameState::Menu && Shown("MenuPanel"); }, 5);
        menuPanel.OnPanelShown.Remove(this);
        ASSERT_TRUE(back);
        EXPECT_TRUE(checked);
        Run(60);
        EXPECT_FALSE(Get<FadePanel>("UI/Canvas/FadePanel").RunningCycles()) << "the cover has opened again";
        if (won) LeaveBoard();
        EXPECT_FALSE(Shown("Leaderboard/LeaderboardPanel"));
        EXPECT_EQ(LevelSaveData::GetLevel(), savedLevel);
        // The in-level counter starts the next level at 0; what the success screen paid is gold.
        EXPECT_EQ(GameManager::Instance()->gameplayController->mainCurrency->GetCurrentAmount(), 0);
    }
    int32_t StoredGold() const { return prefs->GetInt("GoldCurrency", 0); }
    // The success screen's payment lands in the gold store once its coins have flown into the
    // menu's gold counter: exactly `amount` on top of `before`, once.
    void ExpectGoldPaid(int32_t before, int32_t amount) {
        EXPECT_TRUE(RunUntil([&] { return StoredGold() != before; }, 3)) << "the payment lands";
        EXPECT_EQ(StoredGold(), before + amount);
        Run(180);
        EXPECT_EQ(StoredGold(), before + amount) << "and only once";
        EXPECT_EQ(Get<Engine::UI::Text>("UI/Canvas/MenuPanel/Gold/Amount").GetText(),
                  std::to_string(before + amount))
            << "the menu's gold counter shows it";
    }
    // Waits for the climb to end and taps the board's continue button.
    void LeaveBoard() {
        ASSERT_TRUE(RunUntil([&] { return Shown("Leaderboard/LeaderboardPanel/Card/Continue"); }, 15))
            << "the climb ends with the continue button";
        Run(10);
        Tap("Leaderboard/LeaderboardPanel/Card/Continue");
        EXPECT_FALSE(Shown("Leaderboard/LeaderboardPanel")) << "the continue button leaves the board";
    }
    std::vector<std::string> DesignEvents() const {
        std::vector<std::string> names;
        for (const auto& e : analytics->Delivered())
            if (e.kind == Engine::AnalyticsClient::Event::Kind::Design) names.push_back(e.name);
        return names;
    }

    std::vector<std::string> states;
};

TEST_F(ResultScreensScenarioTest, LaunchPlayClaimAtTheMultiplierAndBackToTheNextLevel) {
    Engine::LogCapture log(/*silence*/ true);
    ASSERT_TRUE(RunUntil([&] { return State() == GameState::Menu && Shown("MenuPanel"); }, 20));
    EXPECT_EQ(states, (std::vector<std::string>{"Intro", "Loading", "Menu"}));
    // One second of intro, two of loading and two cover cycles: about four seconds, not twenty.
    EXPECT_GT(elapsed, 3.5f);
    EXPECT_LT(elapsed, 5.5f);
    EXPECT_FALSE(Shown("IntroPanel"));
    EXPECT_FALSE(Shown("LoadingPanel"));
    EXPECT_EQ(Get<Engine::UI::Text>("UI/Canvas/MenuPanel/MainMenu/LevelPill/Level").GetText(), "LEVEL 1");

    PlayToSuccess();
    const std::string earned = Get<Engine::UI::Text>("UI/Canvas/FinishSuccessPanel/Earned/Amount").GetText();
    EXPECT_EQ(earned, std::to_string(prefs->GetInt("GoldCurrency", -1))) << "the level's gold, as paid";
    WaitForSwing();
    auto& dial = Get<RewardMultiplier>("UI/Canvas/FinishSuccessPanel/Multiplier");
    Run(20);
    const std::string offer =
        Get<Engine::UI::Text>("UI/Canvas/FinishSuccessPanel/Multiplier/Claim/Amount").GetText();
    const int32_t goldOfTheLevel = StoredGold();
    Tap("FinishSuccessPanel/Multiplier/Claim");
    EXPECT_FALSE(dial.GetObject().ActiveSelf()) << "claimed: the dial is gone";
    EXPECT_TRUE(PlayerPrefKeys::GetDidClaimRewardMultiplier());
    EXPECT_TRUE(DesignEvents().empty()) << "the first claim is the free one";
    EXPECT_TRUE(RunUntil(
        [&] {
            return Get<Engine::UI::Text>("UI/Canvas/FinishSuccessPanel/Multiplier/Base/Amount").GetText() ==
                   offer;
        },
        1));
    ExpectMenuWithNextLevelBehindTheFade(2, /*won*/ true);
    ExpectGoldPaid(goldOfTheLevel, std::stoi(offer));
    // The claim is gold earned in play, as the level's gold is.
    for (const DailyMission& m :
         Get<DailyMissionsController>("UI/Canvas/DailyMissions").missionsData->missions)
        if (m.missionType == DailyMission::MissionType::EarnGold)
            EXPECT_NEAR(m.CompletionPercent(), std::min(1.0, StoredGold() / double(m.amount)), 1e-4)
                << m.Id();
    EXPECT_EQ(Get<Engine::UI::Text>("UI/Canvas/MenuPanel/MainMenu/LevelPill/Level").GetText(), "LEVEL 2");

    // The second level's claim takes the rewarded path.
    PlayToSuccess();
    WaitForSwing();
    Tap("FinishSuccessPanel/Multiplier/Claim");
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"GoldMultiplierRewardedClaimed"}));
    ExpectMenuWithNextLevelBehindTheFade(3, /*won*/ true);
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

TEST_F(ResultScreensScenarioTest, TheSkipAppearsAfterTwoSecondsAndReturnsAtOnce) {
    Engine::LogCapture log(/*silence*/ true);
    PlayToSuccess();
    WaitForSwing();
    EXPECT_FALSE(Shown("FinishSuccessPanel/Multiplier/Skip"));
    ASSERT_TRUE(RunUntil([&] { return Shown("FinishSuccessPanel/Multiplier/Skip"); }, 3));
    Run(70); // the label has faded in
    const int32_t goldOfTheLevel = StoredGold();
    Tap("FinishSuccessPanel/Multiplier/Skip");
    EXPECT_EQ(State(), GameState::Menu) << "a skip returns at once";
    ExpectMenuWithNextLevelBehindTheFade(2, /*won*/ true);
    ExpectGoldPaid(goldOfTheLevel, RewardMultiplier::BaseGold);
    EXPECT_FALSE(PlayerPrefKeys::GetDidClaimRewardMultiplier());
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

TEST_F(ResultScreensScenarioTest, AForcedFailureRetriesTheSameLevelThenPassesIt) {
    Engine::LogCapture log(/*silence*/ true);
    ASSERT_TRUE(RunUntil([&] { return State() == GameState::Menu && Shown("MenuPanel"); }, 20));
    Run(30);
    Tap("MenuPanel/MainMenu/PlayButton");
    ASSERT_EQ(State(), GameState::Gameplay);
    Run(120);
    DebugOptions::Current()->RestartLevel();
    ASSERT_TRUE(RunUntil([&] { return State() == GameState::FinishFail; }, 2));
    ASSERT_TRUE(Shown("FinishFailPanel"));
    EXPECT_TRUE(Shown("FinishFailPanel/Pass"));
    Run(10);
    Tap("FinishFailPanel/Retry");
    ExpectMenuWithNextLevelBehindTheFade(1, /*won*/ false); // the same level, built again
    EXPECT_TRUE(DesignEvents().empty()) << "a retry reports nothing";

    // The retried level is played and won.
    PlayToSuccess();
    WaitForSwing();
    Tap("FinishSuccessPanel/Multiplier/Claim");
    ExpectMenuWithNextLevelBehindTheFade(2, /*won*/ true);

    // A failure passed with the pass button counts as done.
    Tap("MenuPanel/MainMenu/PlayButton");
    Run(60);
    DebugOptions::Current()->RestartLevel();
    ASSERT_TRUE(RunUntil([&] { return State() == GameState::FinishFail; }, 2));
    Run(10);
    Tap("FinishFailPanel/Pass");
    ExpectMenuWithNextLevelBehindTheFade(3, /*won*/ false); // a skipped level never climbs
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"FailRewarded"}));
    for (const auto& line : log.Lines())
        if (line.level == Engine::Log::Level::Error) ADD_FAILURE() << line.text;
}

} // namespace
