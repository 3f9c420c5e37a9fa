// The launch panels: the intro's one second of game time, the loading screen's two halves and
// their percentages, and the no-connection screen's retry.
#include "game/ui/FlowPanels.h"
#include "UiFixture.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameSettings.h"

#include <cstdlib>

using namespace Game;

namespace {

// Drives the launch screens against a real GameManager and reads the outcome from its current
// state. MakeGameManager brings the manager into Intro, and each test then moves it to the state
// its panel expects before showing that panel. Panels are made inactive, so their timed runs begin
// with ShowPanel and frames can be counted from there. Waiting is done with Step at 60 frames a
// second, and the checks sit a few frames on either side of each expected moment.
class FlowPanelsTest : public Testing::UiTest {
protected:
    // The object is switched off while the component is added and given its settings, so the
    // manager first becomes active with the settings in place. The Step afterwards is what takes
    // it into Intro.
    GameManager& MakeGameManager(bool checkConnection = false) {
        Engine::SceneObject& o = scene->CreateObject("Managers");
        o.SetActive(false);
        auto& gm = o.AddComponent<GameManager>();
        auto settings = std::make_shared<GameSettings>();
        settings->checkInternetConnection = checkConnection;
        gm.gameSettings.asset = settings;
        o.SetActive(true);
        Step(); // enters Intro
        return gm;
    }

    // The wait time is the length of one half of the progress, not of the whole run. The caller
    // still has to call ShowPanel.
    LoadingPanel& MakeLoading(float waitTime) {
        auto& panel = MakePanel<LoadingPanel>("Loading", /*active*/ false);
        Engine::SceneObject& bar = MakeRect("Bar", {800, 60}, &panel.GetObject());
        panel.slider = &bar.AddComponent<Engine::UI::Slider>();
        bar.SetActive(true);
        panel.loadingText = &MakeText("Percent", &panel.GetObject());
        panel.loadingInfo = &MakeText("Tip", &panel.GetObject());
        panel.loadingInfos = {"Gates dress every cup", "Saws cut the stack"};
        panel.startWaitTime = waitTime;
        return panel;
    }

    // atoi stops at the percent sign, so "50%" gives 50; text without leading digits counts as 0.
    static int Percent(const std::string& text) { return std::atoi(text.c_str()); }
};

TEST_F(FlowPanelsTest, TheIntroAsksForLoadingAfterOneSecondOfGameTime) {
    GameManager& gm = MakeGameManager();
    auto& intro = MakePanel<IntroPanel>("Intro", false);
    intro.ShowPanel();
    // 120 frames would be two seconds of real time, enough to leave the intro if it did not follow
    // the game clock.
    scene->GetTime().timeScale = 0;
    Step(120);
    EXPECT_EQ(gm.CurrentGameState(), GameState::Intro) << "a stopped clock holds the intro";
    scene->GetTime().timeScale = 1;
    // 58 frames are 0.97 s and the next 4 bring it to 1.03 s, so the change must fall between the
    // two checks.
    Step(58);
    EXPECT_EQ(gm.CurrentGameState(), GameState::Intro);
    Step(4);
    EXPECT_EQ(gm.CurrentGameState(), GameState::Loading);
}

TEST_F(FlowPanelsTest, LoadingCountsZeroToFiftyThenFiftyToAHundredThenOpensTheMenu) {
    GameManager& gm = MakeGameManager();
    gm.ShowLoading();
    LoadingPanel& loading = MakeLoading(0.75f);
    loading.ShowPanel();
    const std::string firstTip = loading.loadingInfo->GetText();
    EXPECT_FALSE(firstTip.empty()) << "a tip shows from the start";

    std::vector<int> seen;
    int frames = 0;
    // The cap of 600 frames, ten seconds, ends the loop if the menu never opens. The text is
    // sampled before each Step, so seen[i] is what the screen showed after i frames.
    while (gm.CurrentGameState() == GameState::Loading && frames < 600) {
        seen.push_back(Percent(loading.loadingText->GetText()));
        Step();
        ++frames;
    }
    ASSERT_EQ(gm.CurrentGameState(), GameState::Menu);
    // Two halves of 0.75 s and the 0.5 s pause: about two seconds in all.
    EXPECT_NEAR(frames / 60.0f, 2.0f, 0.06f);
    for (size_t i = 1; i < seen.size(); ++i)
        EXPECT_GE(seen[i], seen[i - 1]) << "frame " << i;
    // The last sample was taken before the frame that opened the menu, so 100 was on screen for at
    // least one frame.
    EXPECT_EQ(seen.back(), 100);
    for (int p : seen)
        EXPECT_LE(p, 100);
    // The first half ends at 50 (its last frame may overshoot a little) and the pause holds it.
    const int firstHalfFrames = static_cast<int>(0.75f * 60);
    // The first half lasts 45 frames and the pause about 30 more, so samples 55 and 70 both lie
    // inside the pause and must agree.
    EXPECT_GE(seen[firstHalfFrames + 10], 50);
    EXPECT_LE(seen[firstHalfFrames + 10], 51);
    EXPECT_EQ(seen[firstHalfFrames + 10], seen[firstHalfFrames + 25]);
    // Sample 22 is about halfway through the first half: 22 / 45 of 50 is a little over 24.
    EXPECT_LE(seen[firstHalfFrames / 2], 26);
    EXPECT_GE(seen[firstHalfFrames / 2], 24);
    EXPECT_FLOAT_EQ(loading.slider->Value(), 1.0f);
}

TEST_F(FlowPanelsTest, WithNoWaitTimeLoadingPausesHalfASecondWithoutProgressFrames) {
    GameManager& gm = MakeGameManager();
    gm.ShowLoading();
    LoadingPanel& loading = MakeLoading(0);
    // A marker that no percentage can equal, so any progress frame would show by overwriting it.
    loading.loadingText->SetText("untouched");
    loading.ShowPanel();
    // Only the 0.5 s pause, 30 frames, is left: still loading at frame 29, in the menu by frame
    // 31.
    Step(29);
    EXPECT_EQ(gm.CurrentGameState(), GameState::Loading);
    Step(2);
    EXPECT_EQ(gm.CurrentGameState(), GameState::Menu);
    EXPECT_EQ(loading.loadingText->GetText(), "untouched") << "no progress frame ran";
}

TEST_F(FlowPanelsTest, HidingTheLoadingScreenStopsItsRun) {
    GameManager& gm = MakeGameManager();
    gm.ShowLoading();
    LoadingPanel& loading = MakeLoading(0.5f);
    loading.ShowPanel();
    Step(10);
    loading.HidePanel(false);
    // A complete run would take 1.5 s with this wait time; two seconds prove that it was stopped
    // and not merely late.
    Step(120);
    EXPECT_EQ(gm.CurrentGameState(), GameState::Loading);
    EXPECT_FALSE(loading.IsLoading());
}

// Each half maps t / T onto half of the bar, the second starting at 0.5. The first half is not cut
// off, so 10.1 of 10 gives 0.505, while the second stops at 1 even for 12 of 10. The text drops
// the fraction: 0.9995 reads 99%, not 100%.
TEST_F(FlowPanelsTest, LoadingPercentRule) {
    struct Case {
        float t, T;
        bool second;
        float bar;
        const char* text;
    } cases[] = {
        {0, 10, false, 0, "0%"},    {5, 10, false, 0.25f, "25%"},      {10.1f, 10, false, 0.505f, "50%"},
        {0, 10, true, 0.5f, "50%"}, {9.99f, 10, true, 0.9995f, "99%"}, {12, 10, true, 1, "100%"},
    };
    for (const Case& c : cases) {
        const float bar = LoadingPanel::Progress(c.t, c.T, c.second);
        EXPECT_NEAR(bar, c.bar, 1e-5f) << c.t << "/" << c.T;
        EXPECT_EQ(LoadingPanel::PercentText(bar), c.text) << c.t << "/" << c.T;
    }
}

TEST_F(FlowPanelsTest, RetryWhileStillOfflineKeepsTheScreenAndRechecksOnce) {
    GameManager& gm = MakeGameManager(/*checkConnection*/ true);
    gm.ShowLoading();
    gm.OpenMenu();
    auto& panel = MakePanel<NoConnectionPanel>("Offline", false);
    panel.retryConnectionButton = &MakeButton("Retry", &panel.GetObject());
    panel.GetObject().SetActive(true);
    panel.ShowPanel();
    // Set before the check, so that starting the gameplay ends on the no-connection screen
    // instead.
    appInfo->reachability = Engine::AppInfo::Reachability::NotReachable;
    gm.CheckConnectionAndStartGameplay();
    ASSERT_EQ(gm.CurrentGameState(), GameState::NoConnection);
    Step();

    // Taken after the screen is up, so the queries spent on getting here do not count.
    const int before = appInfo->ReachabilityQueries();
    Tap(*panel.retryConnectionButton);
    EXPECT_EQ(gm.CurrentGameState(), GameState::NoConnection);
    EXPECT_EQ(appInfo->ReachabilityQueries(), before + 1);
    // The tap asks once at once. The 305 frames just pass the five-second mark, which adds exactly
    // one more query.
    Step(60 * 5 + 5); // one re-check five seconds later, not two
    EXPECT_EQ(appInfo->ReachabilityQueries(), before + 2);

    appInfo->reachability = Engine::AppInfo::Reachability::ViaLocalArea;
    Tap(*panel.retryConnectionButton);
    // A successful retry leads back to the menu, not straight into the gameplay.
    EXPECT_EQ(gm.CurrentGameState(), GameState::Menu);
}

} // namespace
