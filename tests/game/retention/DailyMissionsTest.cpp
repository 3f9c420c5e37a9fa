// Daily missions: progress by units and by fraction, the rows' states, the main reward that
// counts claimed missions, the reset of a period with its countdown, the clock set back, a
// restart between steps, and what play feeds in (won levels, gold paid at the finish).
#include "RetentionFixture.h"
#include "game/flow/EventManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/DailyMissionsController.h"
#include "platform/core/Log.h"

using namespace Game;
using MissionType = DailyMission::MissionType;
using RewardType = MissionReward::RewardType;

namespace {

// The type also selects the texts, and a row joins them around the goal: "Complete", 3 and
// "levels" give "Complete 3 levels".
DailyMission Mission(MissionType type, int32_t goal, RewardType rewardType, int32_t reward) {
    DailyMission m;
    m.missionType = type;
    m.title = type == MissionType::EarnGold ? "Gold Rush" : "Warm Up";
    m.preDescription = type == MissionType::EarnGold ? "Earn" : "Complete";
    m.amount = goal;
    m.postDescription = type == MissionType::EarnGold ? "gold" : "levels";
    m.reward.amount = reward;
    m.reward.type = rewardType;
    return m;
}

// Plain pointers to one row's widgets, kept so that tests can inspect them directly. The scene
// owns the objects; the pointers hold only until the next Build.
struct Row {
    DailyMissionItem* item;
    Engine::UI::Text* title;
    Engine::UI::Text* description;
    Engine::UI::Slider* slider;
    Engine::UI::Button* claim;
    Engine::UI::Image* claimed;
    Engine::UI::Image* background;
};

class DailyMissionsTest : public Testing::RetentionTest {
protected:
    void SetUp() override {
        RetentionTest::SetUp();
        data = std::make_shared<DailyMissionsData>();
        // Two missions share the type CompleteLevels with different goals, so one won level moves
        // both, by 1/3 and by 1/10. The gold mission in between shows that other types are left
        // alone.
        data->missions = {Mission(MissionType::CompleteLevels, 3, RewardType::Gold, 100),
                          Mission(MissionType::EarnGold, 600, RewardType::Gem, 10),
                          Mission(MissionType::CompleteLevels, 10, RewardType::Gem, 25)};
        data->mainReward.amount = 30;
        data->mainReward.type = RewardType::Gem;
        Build();
    }

    // Creates the menu button and the popup with three rows and the main reward, and wires them
    // before the popup is activated, because the controller binds and fills them at start-up. It
    // is called again after a restart, so it replaces the pointers to the earlier widgets.
    void Build() {
        // Otherwise rows[0] would still point at a widget from before the restart.
        rows.clear();
        menuButton = &MakeButton("DailyMissionsButton");
        buttonText = &MakeText("Label", &menuButton->GetObject());
        badge = &MakeRect("Badge", {60, 60}, &menuButton->GetObject());
        Engine::SceneObject& popup = MakeRect("DailyMissions", {1080, 1920});
        controller = &popup.AddComponent<DailyMissionsController>();
        controller->mainMenu = mainMenu;
        controller->missionsData.asset = data;
        controller->dailyMissionsButton = menuButton;
        controller->dailyMissionsButtonText = buttonText;
        controller->dailyMissionsButtonBadge = badge;
        controller->closeButton = &MakeButton("Close", &popup);
        controller->timeRemainingText = &MakeText("Time", &popup);
        for (int i = 0; i < 3; ++i) {
            Engine::SceneObject& o = MakeRect("Mission" + std::to_string(i), {880, 250}, &popup);
            Row row{};
            row.background = &o.AddComponent<Engine::UI::Image>();
            row.item = &o.AddComponent<DailyMissionItem>();
            row.item->titleText = row.title = &MakeText("Title", &o);
            row.item->descriptionText = row.description = &MakeText("Description", &o);
            Engine::SceneObject& bar = MakeRect("Progress", {500, 40}, &o);
            row.item->completionSlider = row.slider = &bar.AddComponent<Engine::UI::Slider>();
            bar.SetActive(true);
            row.item->claimButton = row.claim = &MakeButton("Claim", &o);
            row.item->rewardAmountText = &MakeText("Amount", &o);
            Engine::SceneObject& mark = MakeRect("Claimed", {80, 80}, &o);
            row.item->claimedImage = row.claimed = &mark.AddComponent<Engine::UI::Image>();
            mark.SetActive(true);
            row.item->BGImage = row.background;
            row.item->activeColor = Engine::Color(1, 1, 1, 1);
            row.item->deactiveColor = Engine::Color(0.5f, 0.5f, 0.5f, 1);
            o.SetActive(true);
            // Row i shows mission i of the data, so the items must be added in this order.
            controller->missionItems.emplace_back(row.item);
            rows.push_back(row);
        }
        Engine::SceneObject& main = MakeRect("MainReward", {880, 300}, &popup);
        controller->mainRewardBG = &main.AddComponent<Engine::UI::Image>();
        Engine::SceneObject& bar = MakeRect("Progress", {500, 40}, &main);
        controller->mainRewardSlider = &bar.AddComponent<Engine::UI::Slider>();
        bar.SetActive(true);
        controller->mainRewardClaimButton = &MakeButton("Claim", &main);
        Engine::SceneObject& mark = MakeRect("Claimed", {80, 80}, &main);
        controller->mainRewardClaimedImage = &mark.AddComponent<Engine::UI::Image>();
        mark.SetActive(true);
        controller->mainRewardAmountText = &MakeText("Amount", &main);
        controller->mainRewardActiveColor = Engine::Color(1, 0.9f, 0.8f, 1);
        controller->mainRewardDeactiveColor = Engine::Color(0.5f, 0.5f, 0.5f, 1);
        main.SetActive(true);
        popup.SetActive(true); // created: it closes itself
    }
    // The mission data object is reused, yet it carries no progress: that is kept in the
    // preferences under each mission's id. Whatever a rebuilt popup shows has therefore come from
    // the store.
    void RestartAndBuild() {
        Restart();
        Build();
    }

    const DailyMission& M(int i) const { return data->missions[i]; }
    bool MainClaimShown() const { return controller->mainRewardClaimButton->GetObject().ActiveSelf(); }
    bool MainClaimedShown() const { return controller->mainRewardClaimedImage->GetObject().ActiveSelf(); }
    void Open() { menuButton->Press(); }
    // Open must come first: the popup closes itself when created, and the check looks at the whole
    // hierarchy, not just at the button.
    void Claim(int row) {
        ASSERT_TRUE(rows[row].claim->GetObject().ActiveInHierarchy());
        rows[row].claim->Press();
    }

    std::shared_ptr<DailyMissionsData> data;
    DailyMissionsController* controller = nullptr;
    Engine::UI::Button* menuButton = nullptr;
    Engine::UI::Text* buttonText = nullptr;
    Engine::SceneObject* badge = nullptr;
    std::vector<Row> rows;
};

// The id begins the mission's preference keys, as in "EarnGold600Completion". A different goal
// therefore means a different key and progress from zero.
TEST_F(DailyMissionsTest, TheIdIsTheTypeAndTheGoal) {
    EXPECT_EQ(M(0).Id(), "CompleteLevels3");
    EXPECT_EQ(M(1).Id(), "EarnGold600");
}

TEST_F(DailyMissionsTest, ProgressIsStoredAsAFractionOfTheGoal) {
    // The stored value is a fraction and the change is in units. Past the goal: 2/3 + 5/3 is 2.33
    // and is stored as 1. Taking away: 1/3 - 4/3 is -1 and is stored as 0.
    struct Case {
        const char* what;
        float before;
        int32_t delta;
        float after;
        bool event;
    } cases[] = {
        {"one level of three", 0, 1, 1.0f / 3, true},
        {"a step below 0.0001 of the goal is ignored", 0.5f, 0, 0.5f, false},
        {"past the goal is stored as 1", 2.0f / 3, 5, 1, true},
        {"taking away stops at 0", 1.0f / 3, -4, 0, true},
    };
    for (const Case& c : cases) {
        // Written straight to the store, so setting up a case raises no event.
        prefs->SetFloat("CompleteLevels3Completion", c.before);
        int events = 0;
        DailyMission::OnMissionDataUpdated().Add(&events, [&](const std::string& id) {
            EXPECT_EQ(id, "CompleteLevels3");
            ++events;
        });
        M(0).UpdateProgressionAmount(c.delta);
        // The event outlives the loop, and the listener refers to this pass's counter. It has to
        // go, by the same key it was added with, before that counter does.
        DailyMission::OnMissionDataUpdated().Remove(&events);
        EXPECT_FLOAT_EQ(prefs->GetFloat("CompleteLevels3Completion"), c.after) << c.what;
        EXPECT_EQ(events, c.event ? 1 : 0) << c.what;
    }
    // By fraction: a change of less than 0.0001 stores nothing.
    prefs->SetFloat("EarnGold600Completion", 0.25f);
    // The difference is 0.00005, under the threshold, so the old 0.25 must remain exactly.
    M(1).UpdateProgressionPercent(0.25005f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("EarnGold600Completion"), 0.25f);
    M(1).UpdateProgressionPercent(1.7f);
    EXPECT_FLOAT_EQ(prefs->GetFloat("EarnGold600Completion"), 1.0f);
    // A fraction that does not read as one (a damaged store) counts as nothing done.
    prefs->SetFloat("EarnGold600Completion", std::numeric_limits<float>::quiet_NaN());
    EXPECT_EQ(M(1).CompletionPercent(), 0.0f);
}

TEST_F(DailyMissionsTest, ProgressReachesEveryMissionOfItsTypeAndOnlyThen) {
    std::vector<MissionType> progressed;
    DailyMissionsController::OnMissionProgress().Add(&progressed,
                                                     [&](MissionType t) { progressed.push_back(t); });
    // A whole number counts units: 2 of 3 is 0.667 and 2 of 10 is 0.2. The float used for gold
    // below is a fraction of the goal instead, so the argument's type decides the meaning.
    controller->ProgressOnMission(MissionType::CompleteLevels, 2);
    EXPECT_FLOAT_EQ(M(0).CompletionPercent(), 2.0f / 3);
    EXPECT_FLOAT_EQ(M(2).CompletionPercent(), 0.2f);
    EXPECT_EQ(M(1).CompletionPercent(), 0.0f);
    controller->ProgressOnMission(MissionType::EarnGold, 0.5f);
    EXPECT_FLOAT_EQ(M(1).CompletionPercent(), 0.5f);
    EXPECT_EQ(progressed, (std::vector<MissionType>{MissionType::CompleteLevels, MissionType::EarnGold}));

    // Removes the gold mission, the only one of its type, so the units that follow have nowhere to
    // go and the list stays at two entries.
    data->missions.erase(data->missions.begin() + 1);
    controller->ProgressOnMission(MissionType::EarnGold, 100);
    EXPECT_EQ(progressed.size(), 2u) << "no mission of the type: no news";
}

TEST_F(DailyMissionsTest, ARowShowsProgressThenAClaimThenItsClaimedMark) {
    // Read before the popup is opened: the rows are already filled by the build.
    const Row& r = rows[0];
    EXPECT_EQ(r.title->GetText(), "Warm Up");
    EXPECT_EQ(r.description->GetText(), "Complete 3 levels");
    EXPECT_TRUE(r.slider->GetObject().ActiveSelf());
    EXPECT_FALSE(r.claim->GetObject().ActiveSelf());
    EXPECT_FALSE(r.claimed->IsEnabled());

    controller->ProgressOnMission(MissionType::CompleteLevels, 1);
    Open();
    EXPECT_FLOAT_EQ(r.slider->Value(), 1.0f / 3) << "progress made before the popup ever opened";
    // 1/3 and 2/3 make the goal of 3 complete, and the row has to change without being reopened.
    controller->ProgressOnMission(MissionType::CompleteLevels, 2); // while it is open
    EXPECT_EQ(r.description->GetText(), "Mission Completed");
    EXPECT_FALSE(r.slider->GetObject().ActiveSelf());
    EXPECT_TRUE(r.claim->GetObject().ActiveSelf());
    EXPECT_TRUE(badge->ActiveSelf()) << "the menu button tells there is something to claim";

    Claim(0);
    // The last number is the mission's reward of 100.
    EXPECT_EQ(payouts, (std::vector<Testing::Payout>{{CurrencyType::Gold, 30, 100}}));
    EXPECT_FALSE(r.claim->GetObject().ActiveSelf());
    EXPECT_TRUE(r.claimed->IsEnabled());
    EXPECT_EQ(r.background->color, Engine::Color(0.5f, 0.5f, 0.5f, 1));
    EXPECT_FALSE(badge->ActiveSelf());
    // The button is hidden by now; pressing it anyway checks that a claimed mission does not pay
    // again.
    r.claim->Press();
    EXPECT_EQ(payouts.size(), 1u) << "claimed once";
}

TEST_F(DailyMissionsTest, TheMainRewardCountsClaimedMissionsOnly) {
    Open();
    // Ten levels complete both level missions, the goal of 3 being capped at 1. With the gold
    // below all three are complete, and from here only claims make a difference.
    controller->ProgressOnMission(MissionType::CompleteLevels, 10);
    controller->ProgressOnMission(MissionType::EarnGold, 600);
    Claim(0);
    Claim(1);
    EXPECT_NEAR(controller->mainRewardSlider->Value(), 0.6667f, 1e-4f);
    EXPECT_FALSE(MainClaimShown());
    // Called directly because the button is hidden: the controller itself has to refuse while the
    // ratio is 2/3.
    controller->ClaimMainReward();
    EXPECT_EQ(payouts.size(), 2u) << "two of three claimed: no main reward";

    // Complete but not claimed does not count.
    EXPECT_TRUE(M(2).IsComplete());
    EXPECT_NEAR(controller->MainRewardRatio(), 2.0f / 3, 1e-6f);
    // The third claim brings the ratio from 2/3 to 1, which is what uncovers the main claim
    // button.
    Claim(2);
    EXPECT_FLOAT_EQ(controller->mainRewardSlider->Value(), 1);
    EXPECT_TRUE(MainClaimShown());
    EXPECT_TRUE(badge->ActiveSelf());
    controller->mainRewardClaimButton->Press();
    EXPECT_EQ(payouts.back(), (Testing::Payout{CurrencyType::Gem, 10, 30}));
    EXPECT_FALSE(MainClaimShown());
    EXPECT_TRUE(MainClaimedShown());
    EXPECT_EQ(controller->mainRewardBG->color, controller->mainRewardDeactiveColor);
    EXPECT_EQ(controller->mainRewardAmountText->GetText(), "30");
    EXPECT_FALSE(badge->ActiveSelf());
    const size_t paid = payouts.size();
    // Again without the button, so it is the stored claim that prevents a second payment and not
    // the hidden widget.
    controller->ClaimMainReward();
    EXPECT_EQ(payouts.size(), paid) << "once a period";
}

TEST_F(DailyMissionsTest, APeriodEndsOneSecondAfterItsLengthAndResetsEverything) {
    // The period is 20 hours, 72000 s. At this tick all of it is left; one second later 71999 s
    // are left, shown as "19h 59m" because the rest is cut off.
    Tick();
    // A fresh install starts its first period at the first tick; the clock counts whole seconds.
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
    Advance(1);
    Tick();
    EXPECT_EQ(buttonText->GetText(), "19h 59m");
    EXPECT_EQ(controller->timeRemainingText->GetText(), "19h 59m") << "the popup shows the same";
    Open();
    // Everything a period can hold is filled in, progress, claims and the main reward, so that the
    // reset has something to clear in each place.
    controller->ProgressOnMission(MissionType::CompleteLevels, 10);
    controller->ProgressOnMission(MissionType::EarnGold, 600);
    for (int i = 0; i < 3; ++i)
        Claim(i);
    controller->ClaimMainReward();
    ASSERT_TRUE(PlayerPrefKeys::GetMainMissionRewardClaimed());

    int resets = 0;
    DailyMissionsController::OnDailyMissionsReset().Add(&resets, [&] { ++resets; });
    // Set from the stored start and not advanced from the current time, so the clock stands
    // exactly 72000 s into the period. Zero seconds are left, but only 72001 end it.
    Engine::DeviceClock::SetNow(PlayerPrefKeys::GetLastDailyMissionsResetDate().AddSeconds(20 * 3600));
    Tick();
    EXPECT_EQ(resets, 0) << "exactly the period: not yet";
    EXPECT_EQ(buttonText->GetText(), "0m 0s");
    Advance(1);
    Tick();
    EXPECT_EQ(resets, 1);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(M(i).CompletionPercent(), 0.0f) << i;
        EXPECT_FALSE(M(i).MissionCompleted()) << i;
        EXPECT_TRUE(rows[i].slider->GetObject().ActiveSelf()) << i;
        EXPECT_FALSE(rows[i].claimed->IsEnabled()) << i;
    }
    // The default of -1 tells a stored 0 from a missing key: the reset writes the value and does
    // not delete it.
    EXPECT_EQ(prefs->GetInt("MainMissionRewardClaimed", -1), 0);
    EXPECT_FALSE(MainClaimedShown());
    EXPECT_EQ(controller->mainRewardSlider->Value(), 0.0f);
    EXPECT_EQ(buttonText->GetText(), "20h 0m") << "a new full period";
    EXPECT_EQ(controller->timeRemainingText->GetText(), "20h 0m");
    // The new period starts at the moment of the reset, not at the old start plus 20 hours.
    EXPECT_EQ(PlayerPrefKeys::GetLastDailyMissionsResetDate(), Now());
}

TEST_F(DailyMissionsTest, APeriodThatEndedWhileClosedResetsAtTheFirstTick) {
    Tick();
    controller->ProgressOnMission(MissionType::CompleteLevels, 1);
    Restart();
    // Three days are 259200 s, more than three periods, yet one tick is enough to clear the
    // progress and start a single new period from now.
    Advance(3 * 86400.0);
    Build();
    EXPECT_FLOAT_EQ(M(0).CompletionPercent(), 1.0f / 3) << "nothing happens before the menu ticks";
    Tick();
    EXPECT_EQ(M(0).CompletionPercent(), 0.0f);
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
}

// A start two days ahead would leave 48 + 20 = 68 hours to wait if it were simply subtracted. The
// start is moved to now instead, which limits the wait to 20 hours, and progress is kept so that
// changing the clock gains nothing.
TEST_F(DailyMissionsTest, AResetDateInTheFutureGrantsNoResetAndWaitsOnePeriodFromNow) {
    controller->ProgressOnMission(MissionType::CompleteLevels, 1);
    PlayerPrefKeys::SetLastDailyMissionsResetDate(Now().AddDays(2)); // the clock was set back
    Engine::LogCapture log;
    Tick();
    EXPECT_FLOAT_EQ(M(0).CompletionPercent(), 1.0f / 3) << "no reset for it";
    EXPECT_EQ(buttonText->GetText(), "20h 0m") << "at most one period";
    EXPECT_EQ(PlayerPrefKeys::GetLastDailyMissionsResetDate(), Now());
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning, "LastDailyMissionsResetDate"), 1);
}

// Each restart follows a different step, progress, a claim and partial progress, so each has to
// reach the store by itself. The rebuilt rows and the main slider are the evidence.
TEST_F(DailyMissionsTest, ARestartBetweenEveryStepKeepsTheState) {
    Tick();
    controller->ProgressOnMission(MissionType::CompleteLevels, 3);
    RestartAndBuild();
    EXPECT_TRUE(rows[0].claim->GetObject().ActiveSelf()) << "still claimable";
    Open();
    Claim(0);
    RestartAndBuild();
    EXPECT_TRUE(rows[0].claimed->IsEnabled());
    EXPECT_NEAR(controller->mainRewardSlider->Value(), 1.0f / 3, 1e-6f);
    // 3600 s of the 72000 have passed, leaving 19 hours. A restart that began a new period would
    // show 20.
    Advance(3600);
    Tick();
    EXPECT_EQ(buttonText->GetText(), "19h 0m") << "the period runs on from the first launch";
    controller->ProgressOnMission(MissionType::EarnGold, 250);
    RestartAndBuild();
    EXPECT_NEAR(M(1).CompletionPercent(), 250.0f / 600, 1e-6f);
    EXPECT_NEAR(rows[1].slider->Value(), 250.0f / 600, 1e-6f);
}

TEST_F(DailyMissionsTest, WonLevelsAndTheGoldPaidForThemAreTheProgress) {
    // One win and one loss: the win adds 1/3 and 1/10, the loss nothing.
    EventManager::OnGameplayFinished(true);
    EventManager::OnGameplayFinished(false);
    EXPECT_FLOAT_EQ(M(0).CompletionPercent(), 1.0f / 3) << "won levels only";
    EXPECT_FLOAT_EQ(M(2).CompletionPercent(), 0.1f);
    // 150 of 600 is 0.25. Only this form, with a type and an amount, counts; the one below, which
    // also takes a position, is how rewards of the menu arrive. Counting those would let a claimed
    // reward advance the gold mission.
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, 150); // the finish pays the level's gold
    EXPECT_FLOAT_EQ(M(1).CompletionPercent(), 0.25f);
    // Rewards of the menu are paid at the screen's centre and never count; nor do gems.
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Engine::Vec2(0.5f), 30, 100);
    CurrencyManager::OnCurrencyEarned(CurrencyType::Gem, 40);
    EXPECT_FLOAT_EQ(M(1).CompletionPercent(), 0.25f);
    // Gold won in play and paid with flying coins is reported.
    DailyMissionsController::CountEarnedGold(300);
    EXPECT_FLOAT_EQ(M(1).CompletionPercent(), 0.75f);
}

// Three outcomes can be told apart here. Counting without a reset would give 2/3 + 1/3 = 1,
// counting first and resetting at the menu would give 0, and resetting before counting gives the
// expected 1/3.
TEST_F(DailyMissionsTest, ALevelWonAfterThePeriodEndedCountsForTheNextPeriod) {
    Tick();
    controller->ProgressOnMission(MissionType::CompleteLevels, 2);
    Advance(20 * 3600 + 30); // the period ends during the level; the menu is not ticking
    EventManager::OnGameplayFinished(true);
    EXPECT_FLOAT_EQ(M(0).CompletionPercent(), 1.0f / 3) << "reset first, then counted";
    // The reset during the win has already moved the start of the period, so this tick finds all
    // 20 hours left and clears nothing.
    Tick();
    EXPECT_FLOAT_EQ(M(0).CompletionPercent(), 1.0f / 3) << "and not reset again at the menu";
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
}

} // namespace
