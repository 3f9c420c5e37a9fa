// Login rewards: one claim per period in streak order, the Ready / countdown / all-claimed
// states of the popup and the menu button, the tiles, the reminders for the notifications, the
// analytics of each claim, a reward that pays nothing, the clock set back, a restart between
// steps and a wait across a daylight-saving change.
#include "RetentionFixture.h"
#include "game/flow/EventManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/LoginRewardsController.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "support/ScopedTimeZone.h"

#include <array>

using namespace Game;
using RewardType = LoginReward::RewardType;
using Reminder = std::array<float, 3>;

namespace {

LoginReward Reward(RewardType type, int32_t amount) {
    LoginReward r;
    r.rewardType = type;
    r.rewardAmount = amount;
    return r;
}

// Builds the popup and the menu button by hand instead of loading a scene. SetUp() prepares only
// the reward data and the reminder listener, so a test can still change the data, the preferences
// or the clock before it calls Build(), which starts the controller. payouts, prefs, analytics and
// mainMenu come from the base fixture.
class LoginRewardsTest : public Testing::RetentionTest {
protected:
    void SetUp() override {
        RetentionTest::SetUp();
        analytics->Initialize(); // the game manager does this at its first frame
        data = std::make_shared<LoginRewardsData>();
        // Day N sits at index N - 1. The seven amounts all differ, so the amount of a payout alone
        // tells which day was paid.
        data->loginRewards = {Reward(RewardType::Gold, 100), Reward(RewardType::Gem, 5),
                              Reward(RewardType::Gold, 200), Reward(RewardType::Gem, 10),
                              Reward(RewardType::Gold, 300), Reward(RewardType::Gem, 15),
                              Reward(RewardType::Gold, 1000)};
        // Has to be added before Build(), because the controller raises its first reminder while
        // it starts. Entries pile up in the order they were raised, so back() is the latest.
        EventManager::LoginRewardWhen().Add(this, [this](float h, float m, float s) {
            reminders.push_back({h, m, s});
        });
    }

    // The popup is activated last, once every reference is set, because activation starts the
    // controller, which needs them and then hides the popup again. Each call points controller,
    // menuButton, buttonText and badge at the new objects.
    void Build() {
        menuButton = &MakeButton("LoginRewardsButton");
        buttonText = &MakeText("Label", &menuButton->GetObject());
        badge = &MakeRect("Badge", {60, 60}, &menuButton->GetObject());
        Engine::SceneObject& popup = MakeRect("LoginRewards", {1080, 1920});
        controller = &popup.AddComponent<LoginRewardsController>();
        controller->mainMenu = mainMenu;
        controller->loginRewardsData.asset = data;
        controller->loginRewardsButton = menuButton;
        controller->loginRewardsButtonText = buttonText;
        controller->loginRewardsButtonBadge = badge;
        controller->closeButton = &MakeButton("Close", &popup);
        controller->claimButton = &MakeButton("Claim", &popup);
        controller->loginRewardItem.asset = Engine::Resources::LoadTemplate("UI/LoginRewardTile");
        // A fatal assertion returns from Build() only. The calling test then goes on with a popup
        // that was never activated, so later failures in the same test may just follow from this
        // one.
        ASSERT_TRUE(controller->loginRewardItem);
        Engine::SceneObject& days = MakeRect("Days", {880, 600}, &popup);
        days.SetActive(true);
        controller->contentParent = &days;
        Engine::SceneObject& allClaimed = MakeRect("AllClaimed", {800, 190}, &popup);
        allClaimed.SetActive(true);
        controller->allRewardsClaimedText = &allClaimed;
        Engine::SceneObject& next = MakeRect("NextReward", {700, 190}, &popup);
        controller->timeRemainingText = &MakeText("Time", &next);
        next.SetActive(true);
        controller->timeRemainingRect = &next;
        popup.SetActive(true);
    }
    // Build() has to follow Restart() before controller or a widget pointer is used again. The
    // stored day and claim date carry over, and the restart tests rely on that.
    void RestartAndBuild() {
        Restart();
        Build();
    }

    // Reads the object's own flag, so the answer holds while the popup around it is closed. A null
    // reference counts as not shown.
    bool Shown(const Engine::Ref<Engine::SceneObject>& o) const { return o && o->ActiveSelf(); }
    bool ClaimShown() const { return controller->claimButton->GetObject().ActiveSelf(); }
    // Takes the player's way: open, claim, close. ActiveInHierarchy() also needs the popup to be
    // open, so the check covers the menu button as well as the state of the claim button. The
    // popup is closed again afterwards, which is why the other helpers read ActiveSelf().
    void Claim() {
        menuButton->Press();
        ASSERT_TRUE(controller->claimButton->GetObject().ActiveInHierarchy()) << "nothing to claim";
        controller->claimButton->Press();
        controller->closeButton->Press();
    }
    // Each tile: (claimed mark, glow, greyed).
    std::vector<std::array<bool, 3>> Tiles() const {
        std::vector<std::array<bool, 3>> out;
        for (const auto& tile : controller->RewardItems()) {
            // A missing tile fails the test without a crash. It is then left out of the result, so
            // the indexes after it shift down by one.
            EXPECT_TRUE(tile);
            if (!tile) continue;
            // Grey is read from the red channel alone: a tile at full red counts as normal,
            // anything below 1 as greyed.
            out.push_back({tile->claimedIconImage->GetObject().ActiveSelf(),
                           tile->nextRewardGlow->ActiveSelf(), tile->backgroundImage->color.r < 1.0f});
        }
        return out;
    }
    std::vector<std::string> DesignEvents() const {
        std::vector<std::string> names;
        for (const auto& e : analytics->Delivered())
            if (e.kind == Engine::AnalyticsClient::Event::Kind::Design) names.push_back(e.name);
        return names;
    }
    // Counts from the stored claim date and not from the current time, so calls in a row do not
    // add up: At(1) and then At(72000) ends 72000 seconds after the claim. A new claim moves the
    // base. The tick lets the controller see the new time.
    void At(double secondsAfterClaim) {
        Engine::DeviceClock::SetNow(
            PlayerPrefKeys::GetLastLoginRewardClaimDate().AddSeconds(secondsAfterClaim));
        Tick();
    }

    std::shared_ptr<LoginRewardsData> data;
    // Null until Build() runs.
    LoginRewardsController* controller = nullptr;
    Engine::UI::Button* menuButton = nullptr;
    Engine::UI::Text* buttonText = nullptr;
    Engine::SceneObject* badge = nullptr;
    std::vector<Reminder> reminders;
};

TEST_F(LoginRewardsTest, AFreshInstallClaimsDayOneAtOnceThenWaitsAPeriod) {
    Build();
    EXPECT_EQ(reminders, (std::vector<Reminder>{{24, 0, 0}})) << "the start-up reminder";
    EXPECT_FALSE(controller->GetObject().ActiveSelf()) << "the popup waits for its button";
    EXPECT_TRUE(controller->IsRewardClaimable());
    EXPECT_EQ(buttonText->GetText(), "Ready");
    EXPECT_TRUE(badge->ActiveSelf());
    EXPECT_TRUE(ClaimShown());
    EXPECT_FALSE(Shown(controller->timeRemainingRect));
    ASSERT_EQ(controller->RewardItems().size(), 7u);
    EXPECT_EQ(controller->RewardItems()[6]->dayText->GetText(), "7");
    EXPECT_EQ(controller->RewardItems()[6]->amountText->GetText(), "1000");

    Claim();
    EXPECT_EQ(payouts, (std::vector<Testing::Payout>{{CurrencyType::Gold, 30, 100}}));
    EXPECT_EQ(prefs->GetInt("LoginRewardsDay"), 1);
    EXPECT_EQ(PlayerPrefKeys::GetLastLoginRewardClaimDate(), Now());
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"DailyLoginRewardClaimedDay1"}));
    EXPECT_EQ(reminders.back(), (Reminder{24, 0, 0}));
    EXPECT_FALSE(controller->IsRewardClaimable());
    EXPECT_FALSE(ClaimShown());
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_TRUE(Shown(controller->timeRemainingRect));
    // Two spans are at work here: the next claim opens after 20 hours, while the reminder raised
    // by the same claim is set for 24.
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
    EXPECT_EQ(controller->timeRemainingText->GetText(), "20h 0m");
    EXPECT_EQ(Tiles()[0], (std::array<bool, 3>{true, false, true})) << "claimed and grey";
    EXPECT_EQ(Tiles()[1], (std::array<bool, 3>{false, true, false})) << "the next one glows";
}

TEST_F(LoginRewardsTest, ThePeriodEndsOneSecondAfterItsLength) {
    Build();
    Claim();
    // The period is 72000 seconds and has to be exceeded, not just reached. One second after the
    // claim 71999 are left, which is 19h 59m 59s, and the label drops the seconds. From 3599 left
    // it changes to minutes and seconds. At exactly 72000 it reads "0m 0s" and the claim is still
    // closed; 72001 opens it.
    const struct {
        double after;
        bool ready;
        const char* label;
    } cases[] = {
        {1, false, "19h 59m"},       {20 * 3600 - 3600, false, "1h 0m"}, {20 * 3600 - 3599, false, "59m 59s"},
        {20 * 3600, false, "0m 0s"}, {20 * 3600 + 1, true, "Ready"},     {7 * 86400, true, "Ready"},
    };
    for (const auto& c : cases) {
        At(c.after);
        EXPECT_EQ(controller->IsRewardClaimable(), c.ready) << c.after;
        EXPECT_EQ(buttonText->GetText(), c.label) << c.after;
        EXPECT_EQ(ClaimShown(), c.ready) << c.after;
    }
}

// The days missed neither reset the streak nor add up: a week away leads to day 2 and to one
// payout, and the next wait is again a full 20 hours from that claim.
TEST_F(LoginRewardsTest, AReturnAfterAWeekClaimsTheNextRewardOnlyAndWaitsAgain) {
    Build();
    Claim();
    At(7 * 86400);
    Claim();
    EXPECT_EQ(prefs->GetInt("LoginRewardsDay"), 2);
    EXPECT_EQ(payouts.back(), (Testing::Payout{CurrencyType::Gem, 5, 5}));
    // The claim button is hidden and the wait is running by now. Pressing it directly checks that
    // the claim itself is refused, not only that its button is out of sight.
    controller->claimButton->Press();
    EXPECT_EQ(payouts.size(), 2u) << "one claim a period";
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
}

TEST_F(LoginRewardsTest, SevenClaimsInOrderEndInTheAllClaimedState) {
    Build();
    std::vector<int32_t> paid;
    for (int day = 1; day <= 7; ++day) {
        // Day 1 can be claimed at once on a fresh install. Every later day first needs the 20
        // hours and one second since the claim before it.
        if (day > 1) At(20 * 3600 + 1);
        Claim();
        paid.push_back(payouts.back().amount);
        if (day < 7) {
            // After the claim of day 3, for example, indexes 0 to 2 are claimed and grey, index 3
            // glows and 4 to 6 are plain. The state after day 7, where nothing glows, is checked
            // below the loop.
            auto tiles = Tiles();
            for (int i = 0; i < 7; ++i)
                EXPECT_EQ(tiles[i], (std::array<bool, 3>{i < day, i == day, i < day})) << day << " " << i;
        }
    }
    EXPECT_EQ(paid, (std::vector<int32_t>{100, 5, 200, 10, 300, 15, 1000}));
    ASSERT_EQ(DesignEvents().size(), 7u);
    EXPECT_EQ(DesignEvents().back(), "DailyLoginRewardClaimedDay7");
    // A finished streak does not start over, however long the player waits: the stored day stays
    // at 7 and the menu label stays empty.
    At(30 * 86400);
    EXPECT_FALSE(controller->IsRewardClaimable());
    EXPECT_EQ(buttonText->GetText(), "");
    EXPECT_FALSE(badge->ActiveSelf());
    EXPECT_TRUE(Shown(controller->allRewardsClaimedText));
    EXPECT_FALSE(ClaimShown());
    EXPECT_FALSE(Shown(controller->timeRemainingRect));
    for (const auto& tile : Tiles())
        EXPECT_EQ(tile, (std::array<bool, 3>{true, false, true}));
    EXPECT_EQ(prefs->GetInt("LoginRewardsDay"), 7);
}

TEST_F(LoginRewardsTest, ARewardThatPaysNothingSaysSoAndStillAdvances) {
    // Changed before Build(), since the tiles get their texts when the controller starts.
    data->loginRewards[0] = Reward(RewardType::AdSkip, 50);
    Build();
    EXPECT_EQ(controller->RewardItems()[0]->amountText->GetText(), "No reward");
    Claim();
    EXPECT_TRUE(payouts.empty());
    EXPECT_EQ(prefs->GetInt("LoginRewardsDay"), 1);
    EXPECT_EQ(DesignEvents(), (std::vector<std::string>{"DailyLoginRewardClaimedDay1"}));
}

// The span is 24 hours less the time since the claim. In the first case 5110 of 86400 seconds have
// passed, and the 81290 left are 22h 34m 50s. In the last, 7290 seconds too many give -2h -1m
// -30s, with the sign on each part. No case claims again, so all three count from the same date.
TEST_F(LoginRewardsTest, TheStartUpReminderCountsTwentyFourHoursFromTheLastClaim) {
    Build();
    Claim();
    const struct {
        double after;
        Reminder reminder;
    } cases[] = {
        {3600 + 60 * 25 + 10, {22, 34, 50}},
        {24 * 3600, {0, 0, 0}},
        {26 * 3600 + 90, {-2, -1, -30}}, // overdue: the components are negative
    };
    for (const auto& c : cases) {
        Restart();
        Engine::DeviceClock::SetNow(PlayerPrefKeys::GetLastLoginRewardClaimDate().AddSeconds(c.after));
        reminders.clear();
        Build();
        EXPECT_EQ(reminders, (std::vector<Reminder>{c.reminder})) << c.after;
    }
}

TEST_F(LoginRewardsTest, AClaimDateInTheFutureWaitsOneFullPeriodFromNow) {
    Build();
    Claim();
    PlayerPrefKeys::SetLastLoginRewardClaimDate(Now().AddDays(3)); // the clock was set back
    // Opened after the claim, so only what the next tick logs is counted.
    Engine::LogCapture log;
    Tick();
    EXPECT_FALSE(controller->IsRewardClaimable());
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
    EXPECT_EQ(PlayerPrefKeys::GetLastLoginRewardClaimDate(), Now());
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning, "LastLoginRewardClaimDate"), 1);
    // Counts from the corrected date. Had the stored date stayed three days ahead, the claim would
    // not open 20 hours from now.
    At(20 * 3600 + 1);
    EXPECT_TRUE(controller->IsRewardClaimable());
}

TEST_F(LoginRewardsTest, AClaimDateThatDoesNotParseIsAbsentAndTheStreakIsKept) {
    prefs->SetInt("LoginRewardsDay", 3);
    // No calendar has this date and no clock this time, so the text cannot be read as a moment at
    // all. Both values have to be stored before Build() for the controller to find them at its
    // start.
    prefs->SetString("LastLoginRewardClaimDate", "31.02.2027 25:61");
    Engine::LogCapture log;
    Build();
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning, "LastLoginRewardClaimDate"), 1);
    // The wait starts anew from now, so a broken date costs the player one period but gives no
    // free claim.
    EXPECT_EQ(PlayerPrefKeys::GetLastLoginRewardClaimDate(), Now()) << "the default, stored";
    EXPECT_FALSE(controller->IsRewardClaimable());
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
    EXPECT_EQ(prefs->GetInt("LoginRewardsDay"), 3);
    EXPECT_EQ(Tiles()[3], (std::array<bool, 3>{false, true, false})) << "day 4 is next";
}

TEST_F(LoginRewardsTest, ARestartBetweenEveryStepKeepsTheStreak) {
    Build();
    Claim();
    RestartAndBuild();
    EXPECT_FALSE(controller->IsRewardClaimable());
    EXPECT_EQ(buttonText->GetText(), "20h 0m");
    EXPECT_EQ(Tiles()[0], (std::array<bool, 3>{true, false, true}));
    Advance(20 * 3600 + 1);
    RestartAndBuild();
    EXPECT_TRUE(controller->IsRewardClaimable()) << "a period that ended while closed";
    Claim();
    RestartAndBuild();
    EXPECT_EQ(prefs->GetInt("LoginRewardsDay"), 2);
    EXPECT_EQ(Tiles()[2], (std::array<bool, 3>{false, true, false}));
    // payouts collects over the whole test, across the restarts, so a count of two shows that no
    // restart paid a reward again.
    EXPECT_EQ(payouts.size(), 2u);
}

TEST_F(LoginRewardsTest, TheWaitIsRealTimeAcrossADaylightSavingChange) {
    // Set before the first FromCivil() call, because the civil times below are meant in this zone.
    Testing::ScopedTimeZone central(Testing::ScopedTimeZone::CentralEurope);
    Engine::DeviceClock::SetNow(
        Engine::DateTime::FromCivil(2027, 3, 28, 0, 30)); // an hour is skipped at 2:00
    Build();
    Claim();
    Engine::DeviceClock::SetNow(Engine::DateTime::FromCivil(2027, 3, 28, 20, 30));
    Tick();
    EXPECT_FALSE(controller->IsRewardClaimable()) << "20 hours on the wall clock, 19 in real time";
    EXPECT_EQ(buttonText->GetText(), "1h 0m");
    // With the skipped hour, 21:30 is exactly 20 hours after the claim at 0:30, and the period
    // ends one second later.
    Engine::DeviceClock::SetNow(Engine::DateTime::FromCivil(2027, 3, 28, 21, 30, 1));
    Tick();
    EXPECT_TRUE(controller->IsRewardClaimable());
}

} // namespace
