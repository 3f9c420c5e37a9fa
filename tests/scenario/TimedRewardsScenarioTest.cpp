// The timed rewards on the real content, headless, with the finger a player has: a fresh
// install claims day 1 of the login rewards, the clock moves on 20 hours (still waiting at
// exactly 20, ready one second later) and day 2 is claimed; the wheel is spun; the bot plays
// three levels, the "complete levels" and "earn gold" missions advance with each and become
// claimable, and are claimed. Whatever was paid, and only that, is in the store.
#include "game/app/GameApp.h"
#include "game/bot/Autoplay.h"
#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencySaveController.h"
#include "game/flow/DebugOptions.h"
#include "game/flow/GameManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/DailyMissionsController.h"
#include "game/retention/LoginRewardsController.h"
#include "game/retention/MainMenu.h"
#include "game/retention/WheelController.h"
#include "platform/app/GameLoop.h"
#include "platform/core/DeviceClock.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"
#include "platform/ui/UiSystem.h"
#include "support/GameTest.h"
#include "support/ScopedTimeZone.h"

#include <optional>

using namespace Game;

namespace {

// Plays one long session on the shipped content through taps and whole frames, so each stage
// starts from the state the one before it left. The loop calls Feed before every frame, and Feed
// passes on either the queued tap or, while a session exists, the bot's input. Tap queues a
// position and runs the frames that deliver it. Listeners on the currency events keep a running
// tally in paid, which at the end must equal what the save controller holds.
class TimedRewardsScenarioTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Input::Reset();
        // Set before the scene is built, so whatever reads the device clock while starting up sees
        // this date and not the machine's.
        Engine::DeviceClock::SetNow(Engine::DateTime::FromCivil(2027, 1, 10, 8, 0, 0));
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
        auto main = Engine::Resources::LoadTemplate("Scenes/Main");
        ASSERT_TRUE(main);
        scene->AddTemplateRoots(*main);
        DebugOptions::Create();
        // The loop is built on the scene, which exists only once the base SetUp has run; hence an
        // optional and not a plain member.
        loop.emplace(*scene);
        loop->beforeFrame = [this](int64_t) { Feed(); };
        loop->afterFrame = [this](int64_t) { DriveLaunchWithoutPanels(*scene); };
        // Everything paid into a stored currency, and everything spent.
        CurrencyManager::CurrencyEarnedViewportPosition().Add(
            this, [this](CurrencyType t, Engine::Vec2, int32_t, int32_t amount) { paid[int(t)] += amount; });
        // Both earn events add to one tally, so a payment must raise just one of them; one that
        // raised both would count twice and break the comparison with the store.
        CurrencyManager::CurrencyEarned().Add(
            this, [this](CurrencyType t, int32_t amount) { paid[int(t)] += amount; });
        CurrencyManager::CurrencySpent().Add(
            this, [this](CurrencyType t, int32_t amount) { paid[int(t)] -= amount; });
    }
    void TearDown() override {
        // The session and the loop were built on the scene, which the base TearDown destroys, so
        // they have to go first.
        session.reset();
        loop.reset();
        Engine::Resources::ClearCache();
        GameTest::TearDown();
    }

    // Finds a component by its path below UI/Canvas: "WheelOfFortune" looks up
    // UI/Canvas/WheelOfFortune.
    template <class T>
    T& Get(const std::string& path) {
        Engine::SceneObject* o = scene->Find("UI/Canvas/" + path);
        EXPECT_NE(o, nullptr) << path;
        T* c = o ? o->GetComponent<T>() : nullptr;
        EXPECT_NE(c, nullptr) << path;
        return *c;
    }
    // Asks for the visible page as well as the state, so that a tap following a wait on this finds
    // the menu's buttons on screen.
    bool InMenu() {
        return GameManager::Instance()->CurrentGameState() == GameState::Menu && Shown("MenuPanel/MainMenu");
    }
    // A path that names no object counts as not shown, the same as one that is inactive.
    bool Shown(const std::string& path) {
        auto* o = scene->Find("UI/Canvas/" + path);
        return o && o->ActiveInHierarchy();
    }
    std::string Label(const std::string& button) {
        return Get<Engine::UI::Text>("MenuPanel/MainMenu/" + button + "/Label/Text").GetText();
    }
    // A tap takes two frames: with tapDown false the first feeds a press and sets the flag, the
    // second feeds the release at the same point, drops the target and clears the flag. While a
    // session exists no queued tap is fed.
    void Feed() {
        if (session) {
            session->BeforeFrame();
            return;
        }
        if (tapAt) {
            Engine::Input::FeedPointer(!tapDown, *tapAt);
            if (tapDown) tapAt.reset();
            tapDown = !tapDown;
        }
    }
    // Taps the middle of an object on screen, then lets a popup pop in.
    void Tap(const std::string& path) {
        ASSERT_TRUE(Shown(path)) << path;
        // Corners 0 and 2 lie diagonally opposite, so half their sum is the centre: (100, 200) and
        // (300, 260) give (200, 230).
        auto c = Get<Engine::UI::RectTransform>(path).WorldCorners();
        tapAt = Engine::UI::Points::UiWorldToScreen((c[0] + c[2]) * 0.5f, nullptr);
        tapDown = false;
        // Two of the 25 frames carry the press and the release; the other 23 are for the popup.
        Run(25);
    }
    void Run(int frames) { Engine::RunHeadless(*loop, frames); }
    // The limit is game time at 60 frames a second, so 20 seconds is at most 1200 frames. The
    // condition is asked once more at the end, so running out of frames returns false.
    bool RunUntil(const std::function<bool()>& done, float seconds) {
        Engine::RunHeadless(*loop, static_cast<int>(seconds * 60), [&] { return !done(); });
        return done();
    }
    int32_t Stored(CurrencyType t) const { return CurrencySaveController::GetCurrentAmount(t, 0); }

    // Takes effect when the fixture is constructed, before SetUp sets the clock, and is undone
    // when it is destroyed. UTC has no summer time, so no hour can go missing from the 20.
    Testing::ScopedTimeZone zone{"UTC0"};
    std::optional<Engine::GameLoop> loop;
    std::optional<AutoplaySession> session;
    std::optional<Engine::Vec2> tapAt;
    bool tapDown = false;
    // Earned minus spent, indexed by the currency's enum value, which must therefore stay within 0
    // to 3.
    int32_t paid[4] = {};
};

TEST_F(TimedRewardsScenarioTest, ClaimSpinPlayThreeLevelsAndClaimTheMissions) {
    Engine::LogCapture log(/*silence*/ true);
    ASSERT_TRUE(RunUntil([&] { return InMenu(); }, 20));
    // A little over a second (70 / 60), so the menu's once-a-second refresh has come round and a
    // popup opening by itself would have had time to show.
    Run(70);
    EXPECT_FALSE(Shown("LoginRewards")) << "nothing opens by itself";
    EXPECT_EQ(Label("LoginRewardsButton"), "Ready");
    EXPECT_EQ(Label("WheelButton"), "Free");
    EXPECT_TRUE(Shown("MenuPanel/MainMenu/LoginRewardsButton/Badge"));

    // Day 1, then 20 hours on.
    Tap("MenuPanel/MainMenu/LoginRewardsButton");
    Tap("LoginRewards/Card/Claim");
    EXPECT_EQ(PlayerPrefKeys::GetLoginRewardsDay(), 1);
    EXPECT_EQ(Get<Engine::UI::Text>("LoginRewards/Card/NextReward/Time").GetText(), "20h 0m");
    Tap("LoginRewards/Card/Close");
    EXPECT_FALSE(Shown("LoginRewards"));
    auto& mainMenu = Get<MainMenu>("MenuPanel/MainMenu");
    // Both clock moves count from the stored claim time, so the boundary is exact whatever the
    // clock read at the tap.
    const Engine::DateTime claimed = PlayerPrefKeys::GetLastLoginRewardClaimDate();
    Engine::DeviceClock::SetNow(claimed.AddSeconds(20 * 3600));
    // Invoked by hand, with no frame run since the clock was set, so the label is refreshed right
    // on the boundary.
    mainMenu.onMainMenuUpdatePerSecond.Invoke(); // the menu's tick, at exactly 20 hours
    // No time is left, yet the reward is still locked: the wait must be exceeded, not just
    // reached.
    EXPECT_EQ(Label("LoginRewardsButton"), "0m 0s");
    EXPECT_FALSE(Get<LoginRewardsController>("LoginRewards").IsRewardClaimable());
    Engine::DeviceClock::SetNow(claimed.AddSeconds(20 * 3600 + 1));
    // One frame more than a second, enough for the menu's own tick to refresh the label.
    Run(61);
    EXPECT_EQ(Label("LoginRewardsButton"), "Ready");
    Tap("MenuPanel/MainMenu/LoginRewardsButton");
    Tap("LoginRewards/Card/Claim");
    EXPECT_EQ(PlayerPrefKeys::GetLoginRewardsDay(), 2);
    Tap("LoginRewards/Card/Close");

    // The wheel: a free spin.
    Tap("MenuPanel/MainMenu/WheelButton");
    auto& wheel = Get<WheelController>("WheelOfFortune");
    // The wheel may pay gold or gems, so the sum of the two is compared before and after.
    const int32_t goldBefore = paid[int(CurrencyType::Gold)], gemsBefore = paid[int(CurrencyType::Gem)];
    Tap("WheelOfFortune/Spin");
    EXPECT_TRUE(wheel.IsSpinning());
    ASSERT_TRUE(RunUntil([&] { return !wheel.IsSpinning(); }, 5));
    EXPECT_GT(paid[int(CurrencyType::Gold)] + paid[int(CurrencyType::Gem)], goldBefore + gemsBefore);
    Run(60);
    EXPECT_EQ(Label("WheelButton"), "7h 59m");
    Tap("WheelOfFortune/Close");

    // Three levels by the bot; the missions follow.
    auto& missions = Get<DailyMissionsController>("DailyMissions");
    // A reference to the live missions, so later checks read their current progress and not a
    // copy.
    const auto& list = missions.missionsData->missions;
    ASSERT_GE(list.size(), 3u);
    std::vector<std::pair<float, float>> progress; // (levels mission, gold mission) after each level
    AutoplaySession::Settings settings;
    settings.levels = 3;
    // From here until the reset below, Feed gives every frame to the bot.
    session.emplace(*scene, settings);
    session->onLevelDone = [&](const AutoplayLevelResult&) {
        progress.emplace_back(list[0].CompletionPercent(), list[1].CompletionPercent());
    };
    // The fixture's own hook is kept, so it still runs first in each frame and can be put back
    // afterwards.
    auto after = loop->afterFrame;
    loop->afterFrame = [&](int64_t frame) {
        after(frame);
        if (session) session->AfterFrame();
    };
    ASSERT_TRUE(RunUntil([&] { return session->Done(); }, 60 * 5));
    ASSERT_TRUE(session->AllSucceeded());
    // Hands the input back to Feed's taps; the claims below would never be pressed while a session
    // existed.
    session.reset();
    loop->afterFrame = after;
    ASSERT_EQ(progress.size(), 3u);
    // The board pays the gold before the level is won: each report has both.
    for (size_t i = 0; i < progress.size(); ++i) {
        // The mission asks for three levels, so the reports read 1/3, 2/3 and 1.
        EXPECT_NEAR(progress[i].first, (i + 1) / 3.0f, 1e-5f) << i;
        // How much gold a level earns isn't fixed, so only a strict rise is asked for, the first
        // time from zero.
        EXPECT_GT(progress[i].second, i == 0 ? 0.0f : progress[i - 1].second) << i;
    }
    ASSERT_TRUE(RunUntil([&] { return InMenu(); }, 5));
    Run(90);
    EXPECT_TRUE(list[0].IsComplete());
    ASSERT_TRUE(list[1].IsComplete()) << "three levels earn more than " << list[1].amount << " gold";
    EXPECT_TRUE(Shown("MenuPanel/MainMenu/DailyMissionsButton/Badge"));

    Tap("MenuPanel/MainMenu/DailyMissionsButton");
    EXPECT_EQ(Get<Engine::UI::Text>("DailyMissions/Card/Mission0/Description").GetText(),
              "Mission Completed");
    Tap("DailyMissions/Card/Mission0/Claim");
    Tap("DailyMissions/Card/Mission1/Claim");
    EXPECT_FALSE(Shown("DailyMissions/Card/Mission0/Claim"));
    EXPECT_TRUE(list[0].MissionCompleted());
    EXPECT_TRUE(list[1].MissionCompleted());
    EXPECT_FALSE(list[2].IsComplete());
    EXPECT_TRUE(Shown("DailyMissions/Card/Mission2/Progress"));
    EXPECT_FALSE(Shown("MenuPanel/MainMenu/DailyMissionsButton/Badge")) << "nothing else to claim";
    Tap("DailyMissions/Card/Close");
    Run(150); // the last coins land

    EXPECT_GT(Stored(CurrencyType::Gold), 0);
    // Holds because the stores start empty for this test and the listeners were added before the
    // first frame ran.
    EXPECT_EQ(Stored(CurrencyType::Gold), paid[int(CurrencyType::Gold)]);
    EXPECT_EQ(Stored(CurrencyType::Gem), paid[int(CurrencyType::Gem)]);
    EXPECT_GE(Stored(CurrencyType::Gem), 5 + 10) << "day 2 and the gold mission pay gems";
    EXPECT_EQ(log.Count(Engine::Log::Level::Error), 0);
}

} // namespace
