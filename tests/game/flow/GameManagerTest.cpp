/*
 * Drives the game's state machine through its public calls and the event hub, and checks the
 * states, the announcements and the effects on analytics, haptics and preferences. The fixture
 * puts the manager and the gameplay controller on one object, wires them while it is inactive,
 * then activates it and records the announced changes. A change is announced at once, unless its
 * pair is in fadeTransitionList: then the fade listeners get a completion callback, and the
 * announcement waits until that is called. A finish in the controller reaches the manager as the
 * GameplayFinished event once its delay has run out.
 */
#include "game/flow/GameManager.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameplayController.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "support/GameTest.h"

#include <utility>
#include <vector>

using namespace Game;
using Engine::AnalyticsClient;

namespace {

class GameManagerTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        auto& holder = scene->CreateObject("Managers");
        // Kept inactive while it is put together, so the manager comes to life with its controller
        // and settings already in place.
        holder.SetActive(false);
        manager = &holder.AddComponent<GameManager>();
        controller = &holder.AddComponent<GameplayController>();
        manager->gameplayController = Engine::Ref<GameplayController>(controller);
        settings = std::make_shared<GameSettings>();
        manager->gameSettings.asset = settings;
        // Subscribed before the activation below, so that the list starts with the very first
        // change.
        EventManager::GameStateChanged().Add(
            this, [this](GameState from, GameState to) { changes.emplace_back(from, to); });
        holder.SetActive(true);
    }
    void TearDown() override {
        // The listener captures this fixture, so it must be off the channel before the fixture is
        // destroyed.
        EventManager::GameStateChanged().Remove(this);
        GameTest::TearDown();
    }
    // Starts the game and brings it to the menu.
    void ToMenu() {
        // The first frame moves None to Intro, then the two calls go on to Loading and Menu.
        // Clearing the list afterwards leaves a test with its own changes only.
        Frames(1);
        manager->ShowLoading();
        manager->OpenMenu();
        changes.clear();
    }
    // A listener that holds the fade's completion until the test calls it.
    void HoldFades() {
        // Stores the completion instead of running it, so a fading change stays unannounced until
        // the test calls pendingFade. A later fade replaces the stored one.
        EventManager::GameStateFaded().Add(
            this, [this](GameState, std::function<void()> done) { pendingFade = std::move(done); });
    }

    GameManager* manager = nullptr;
    GameplayController* controller = nullptr;
    std::shared_ptr<GameSettings> settings;
    std::vector<std::pair<GameState, GameState>> changes;
    std::function<void()> pendingFade;
};

TEST_F(GameManagerTest, StartsInNoneAndEntersIntroAtTheFirstFrame) {
    EXPECT_EQ(GameManager::Instance(), manager);
    EXPECT_EQ(manager->CurrentGameState(), GameState::None);
    EXPECT_EQ(scene->GetTime().targetFrameRate, 60);
    Frames(1);
    EXPECT_EQ(manager->CurrentGameState(), GameState::Intro);
    EXPECT_EQ(changes, (std::vector<std::pair<GameState, GameState>>{{GameState::None, GameState::Intro}}));
    // By the end of the first frame both services have been started, and no more than once.
    EXPECT_EQ(analytics->InitializeCount(), 1);
    EXPECT_EQ(social->ActivateCount(), 1);
}

TEST_F(GameManagerTest, SocialVisibilityPausesTheGame) {
    Frames(1);
    // Hiding sets the time scale to 0. That stops delays counted in game time, while the offline
    // re-check goes on because it counts real time.
    social->SetGameShown(false);
    EXPECT_EQ(scene->GetTime().timeScale, 0.0f);
    social->SetGameShown(true);
    EXPECT_EQ(scene->GetTime().timeScale, 1.0f);
}

TEST_F(GameManagerTest, AskingForTheCurrentStateDropsTheCompletionCallback) {
    ToMenu();
    // ReturnMenu while already in the menu does not rebuild the level.
    manager->ReturnMenu();
    // ToMenu emptied the list, so an entry here could only come from the second request for Menu.
    EXPECT_TRUE(changes.empty());
}

TEST_F(GameManagerTest, FadePairShowsTheNewStateAtOnceAndAnnouncesWhenTheCoverIsDone) {
    manager->fadeTransitionList.push_back({GameState::FinishSuccess, GameState::Menu});
    HoldFades();
    ToMenu();
    controller->StartGameplay();
    manager->CheckConnectionAndStartGameplay();
    // Raised straight on the hub, so the result state is there at once, without the controller's
    // wait for a later frame.
    EventManager::OnGameplayFinished(true);
    ASSERT_EQ(manager->CurrentGameState(), GameState::FinishSuccess);
    changes.clear();
    bool rebuilt = false;
    controller->OnLevelSkipped = nullptr;
    EventManager::GameStateChanged().Add(&rebuilt, [&](GameState, GameState) { EXPECT_FALSE(rebuilt); });
    manager->ReturnMenu();
    // During the fade the state already reads Menu, but nothing was announced yet.
    EXPECT_EQ(manager->CurrentGameState(), GameState::Menu);
    EXPECT_TRUE(changes.empty());
    ASSERT_TRUE(pendingFade);
    // Running the held completion makes the announcement. It still names FinishSuccess as the old
    // state, although the current state was replaced when the fade began.
    pendingFade();
    EXPECT_EQ(changes,
              (std::vector<std::pair<GameState, GameState>>{{GameState::FinishSuccess, GameState::Menu}}));
    EventManager::GameStateChanged().Remove(&rebuilt);
}

TEST_F(GameManagerTest, PairsAreDirected) {
    manager->fadeTransitionList.push_back({GameState::Menu, GameState::Gameplay});
    HoldFades();
    ToMenu();
    manager->CheckConnectionAndStartGameplay();
    EXPECT_TRUE(pendingFade);
    // Dropped without being run, so Menu to Gameplay stays unannounced. Emptying it lets the next
    // check tell whether another fade was asked for.
    pendingFade = nullptr;
    EventManager::OnGameplayFinished(false);
    EXPECT_FALSE(pendingFade); // Gameplay -> FinishFail is no pair
    EXPECT_EQ(changes.back(), std::make_pair(GameState::Gameplay, GameState::FinishFail));
}

TEST_F(GameManagerTest, FadeWithoutListenerNeverAnnounces) {
    manager->fadeTransitionList.push_back({GameState::Intro, GameState::Loading});
    Frames(1);
    changes.clear();
    // Nobody receives the completion here, so the state moves on but GameStateChanged is not
    // raised. Content that lists a fade pair therefore needs a listener that calls the callback.
    manager->ShowLoading();
    EXPECT_EQ(manager->CurrentGameState(), GameState::Loading);
    EXPECT_TRUE(changes.empty());
}

TEST_F(GameManagerTest, StartFromMenuStartsTheLevelThenChangesToGameplay) {
    ToMenu();
    bool activeWhenChanged = false;
    // Looks at the controller from inside the announcement. This pins the order: the level is
    // started first, so listeners of the change already find it active.
    EventManager::GameStateChanged().Add(
        &activeWhenChanged, [&](GameState, GameState) { activeWhenChanged = controller->IsActive(); });
    manager->CheckConnectionAndStartGameplay();
    EXPECT_EQ(manager->CurrentGameState(), GameState::Gameplay);
    EXPECT_TRUE(activeWhenChanged);
    ASSERT_EQ(analytics->Delivered().size(), 1u);
    EXPECT_EQ(analytics->Delivered()[0].status, AnalyticsClient::ProgressionStatus::Start);
    EXPECT_EQ(analytics->Delivered()[0].name, "1");
    EventManager::GameStateChanged().Remove(&activeWhenChanged);
}

TEST_F(GameManagerTest, OfflineWithTheCheckOnKeepsExactlyOnePendingRecheck) {
    settings->checkInternetConnection = true;
    ToMenu();
    appInfo->reachability = Engine::AppInfo::Reachability::NotReachable;
    manager->CheckConnectionAndStartGameplay();
    // The second request finds the state already at NoConnection. It must add neither a change nor
    // a timer of its own, or the count after five seconds would rise by two.
    manager->CheckConnectionAndStartGameplay();
    EXPECT_EQ(manager->CurrentGameState(), GameState::NoConnection);
    EXPECT_EQ(changes.size(), 1u);
    // Counted from here, so that queries made by the requests themselves do not matter.
    int before = appInfo->ReachabilityQueries();
    // Re-checks every 5 seconds of real time, also while the game is paused.
    scene->GetTime().timeScale = 0;
    // At 60 frames a second, five seconds are 300 frames: nothing is asked after 299, and one
    // query has come after 301.
    Frames(299);
    EXPECT_EQ(appInfo->ReachabilityQueries(), before);
    Frames(2);
    EXPECT_EQ(appInfo->ReachabilityQueries(), before + 1); // one re-check, not two
    EXPECT_EQ(changes.size(), 1u);
    appInfo->reachability = Engine::AppInfo::Reachability::ViaLocalArea;
    // These frames reach the second re-check, near frame 600. It finds the network and goes back
    // to Menu, not on to Gameplay.
    Frames(300);
    EXPECT_EQ(manager->CurrentGameState(), GameState::Menu);
    EXPECT_FALSE(controller->IsActive()); // the player starts again from the menu
}

TEST_F(GameManagerTest, StartRequestDuringPlayIsIgnoredOnlineButGoesOfflineWithTheCheck) {
    ToMenu();
    manager->CheckConnectionAndStartGameplay();
    changes.clear();
    manager->CheckConnectionAndStartGameplay();
    EXPECT_TRUE(changes.empty());
    settings->checkInternetConnection = true;
    appInfo->reachability = Engine::AppInfo::Reachability::NotReachable;
    // The same request that was ignored a moment ago now leaves the running level, so the
    // connection is looked at before the question whether a level is already being played.
    manager->CheckConnectionAndStartGameplay();
    EXPECT_EQ(manager->CurrentGameState(), GameState::NoConnection);
}

TEST_F(GameManagerTest, OfflineIsIgnoredWhenTheCheckIsOff) {
    ToMenu();
    // The check keeps its default here, which is off, so the missing network does not hold up the
    // start.
    appInfo->reachability = Engine::AppInfo::Reachability::NotReachable;
    manager->CheckConnectionAndStartGameplay();
    EXPECT_EQ(manager->CurrentGameState(), GameState::Gameplay);
}

// `--offline` shows the no-connection screen even where the content has the check off.
TEST_F(GameManagerTest, ForcedOfflineTurnsTheCheckOnForTheRun) {
    ToMenu();
    // The settings and the reachability are left alone: this switch by itself has to stand for
    // both the check being on and the network being gone.
    Engine::AppInfo::ForceOffline(true);
    manager->CheckConnectionAndStartGameplay();
    EXPECT_EQ(manager->CurrentGameState(), GameState::NoConnection);
    EXPECT_FALSE(controller->IsActive());
    Frames(301);
    EXPECT_EQ(manager->CurrentGameState(), GameState::NoConnection) << "still offline at the re-check";
    // The first re-check has passed by frame 301, and the next 300 frames bring the second one.
    // The switch is set through a static call, so turning it off also keeps it from reaching into
    // later tests.
    Engine::AppInfo::ForceOffline(false);
    Frames(300);
    EXPECT_EQ(manager->CurrentGameState(), GameState::Menu);
}

TEST_F(GameManagerTest, FinishedInTheMenuStillMovesToTheResult) {
    ToMenu();
    // No level was started, and the manager takes the event all the same. The guard against
    // finishing a level that never began is in the controller's FinishGameplay.
    EventManager::OnGameplayFinished(true);
    EXPECT_EQ(manager->CurrentGameState(), GameState::FinishSuccess);
}

// Counts integer writes on their way into the memory store, so a test can tell a skipped write
// from one that stores the same value again.
class CountingStore : public Engine::MemoryPreferenceStore {
public:
    void SetInt(std::string_view key, int32_t value) override {
        ++writes;
        MemoryPreferenceStore::SetInt(key, value);
    }
    int writes = 0;
};

TEST_F(GameManagerTest, DeviceSettingsWriteOnlyWhenTheyChange) {
    auto store = std::make_shared<CountingStore>();
    Engine::PreferenceStore::Install(store);
    EXPECT_TRUE(GameManager::IsVibrationEnabled());
    // Vibration reads as on while nothing is stored, so switching it on changes nothing and must
    // not write. Switching it off then makes the first write.
    GameManager::SetIsVibrationEnabled(true);
    EXPECT_EQ(store->writes, 0);
    GameManager::SetIsVibrationEnabled(false);
    EXPECT_EQ(store->writes, 1);
    EXPECT_FALSE(GameManager::IsVibrationEnabled());
    store->SetInt(PlayerPrefKeys::IsAudioEnabled, 2);
    EXPECT_FALSE(GameManager::IsAudioEnabled()); // only 1 reads true
}

// ---------------------------------------------------------------- gameplay controller

TEST_F(GameManagerTest, FinishingTwiceSendsOneEventAndRaisesOnceInALaterFrame) {
    ToMenu();
    manager->CheckConnectionAndStartGameplay();
    int finished = 0;
    EventManager::GameplayFinished().Add(&finished, [&](bool) { ++finished; });
    int callbacks = 0;
    controller->FinishGameplay(true, 0, [&] { ++callbacks; });
    // Comes while the first finish is still waiting and is dropped whole, its callback included,
    // which is why callbacks ends at 1.
    controller->FinishGameplay(true, 0, [&] { ++callbacks; });
    EXPECT_EQ(finished, 0); // a delay of 0 still waits for a later update
    Frames(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(callbacks, 1);
    Frames(5);
    EXPECT_EQ(finished, 1);
    // The two are Start from the beginning of the level and Complete from the finish. A second
    // Complete would make three.
    ASSERT_EQ(analytics->Delivered().size(), 2u);
    EXPECT_EQ(analytics->Delivered()[1].status, AnalyticsClient::ProgressionStatus::Complete);
    EXPECT_EQ(analytics->Delivered()[1].name, "1");
    ASSERT_EQ(haptics->Played().size(), 1u);
    EXPECT_EQ(haptics->Played()[0], Engine::Haptics::Feedback::Success);
    EventManager::GameplayFinished().Remove(&finished);
}

TEST_F(GameManagerTest, FinishDelayCountsGameTime) {
    ToMenu();
    manager->CheckConnectionAndStartGameplay();
    controller->FinishGameplay(false, 1.0f);
    // A time scale of 0 freezes the delay, so 120 frames bring it no nearer to its end. With the
    // scale back at 1, one second takes 60 frames, and the 61st is a spare.
    scene->GetTime().timeScale = 0;
    Frames(120);
    EXPECT_EQ(manager->CurrentGameState(), GameState::Gameplay);
    scene->GetTime().timeScale = 1;
    Frames(61);
    EXPECT_EQ(manager->CurrentGameState(), GameState::FinishFail);
    EXPECT_EQ(haptics->Played().back(), Engine::Haptics::Feedback::Failure);
}

TEST_F(GameManagerTest, NoHapticsWhileVibrationIsOff) {
    GameManager::SetIsVibrationEnabled(false);
    ToMenu();
    manager->CheckConnectionAndStartGameplay();
    controller->FinishGameplay(true, 0);
    Frames(2);
    // The same finish with vibration on plays one Success feedback, so the empty list comes from
    // the setting.
    EXPECT_TRUE(haptics->Played().empty());
}

TEST_F(GameManagerTest, FinishBeforeStartIsIgnored) {
    ToMenu();
    // StartGameplay has not run, so the controller drops the call and sends no event. Two frames
    // would be enough for a delay of 0 to run out.
    controller->FinishGameplay(true, 0);
    Frames(2);
    EXPECT_EQ(manager->CurrentGameState(), GameState::Menu);
    EXPECT_TRUE(analytics->Delivered().empty());
}

TEST_F(GameManagerTest, SkipSendsNothing) {
    ToMenu();
    int skipped = 0;
    controller->OnLevelSkipped = [&] { ++skipped; };
    // The callback runs inside this call, so no frame has to pass, and no level needs to have been
    // started.
    controller->SkipLevel();
    EXPECT_EQ(skipped, 1);
    EXPECT_TRUE(analytics->Delivered().empty());
    EXPECT_FALSE(controller->IsActive());
}

} // namespace
