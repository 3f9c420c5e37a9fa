// What the three timed rewards share: the countdown text, the payout at the screen's centre
// and the stored date that reads as now when the clock was set back.
#include "game/retention/TimedReward.h"
#include "RetentionFixture.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/services/AudioRequest.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"

using namespace Game;

namespace {

// Tests static helpers on TimedReward directly, with no reward screen built. The fixture gives
// them a fixed clock that moves only when told to, and a list that collects the payouts, so that
// elapsed times and coin counts can be compared exactly. The popup test builds its own panel and
// buttons and listens for sounds and clicks.
class TimedRewardTest : public Testing::RetentionTest {};

TEST_F(TimedRewardTest, CountdownTextsAtTheBoundaries) {
    const struct {
        double seconds;
        const char* text;
    } cases[] = {
        {72000, "20h 0m"},    // a full period of the default 20 hours
        {71999.9, "19h 59m"}, // truncated, never rounded up
        {68700, "19h 5m"},    {3600, "1h 0m"}, {3599, "59m 59s"}, {42 * 60 + 7, "42m 7s"},
        {59.99, "0m 59s"},    {0, "0m 0s"},    {-5, "0m 0s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(TimedReward::CountdownText(c.seconds), c.text) << c.seconds;
}

TEST_F(TimedRewardTest, CoinsFlownGrowWithTheAmountBetweenFiveAndThirty) {
    const struct {
        int32_t amount;
        int32_t coins;
    } cases[] = {{2, 5}, {10, 5}, {45, 15}, {60, 20}, {90, 30}, {100, 30}, {300, 30}, {0, 5}};
    // The expected coins are a third of the amount, held between 5 and 30: 45 gives 15, 10 would
    // give 3 and is raised to 5, 100 would give 33 and is cut to 30.
    for (const auto& c : cases) {
        // The listener appends, so without this the size check below would fail from the second
        // case on.
        payouts.clear();
        TimedReward::PayAtScreenCentre(CurrencyType::Gem, c.amount);
        ASSERT_EQ(payouts.size(), 1u);
        EXPECT_EQ(payouts[0], (Testing::Payout{CurrencyType::Gem, c.coins, c.amount})) << c.amount;
    }
}

TEST_F(TimedRewardTest, AStoredDateInTheFutureIsReplacedByNowOnce) {
    PlayerPrefKeys::SetLastLoginRewardClaimDate(Now().AddSeconds(5 * 3600));
    Engine::LogCapture log;
    auto elapsed = [] {
        return TimedReward::SecondsSinceStored(&PlayerPrefKeys::GetLastLoginRewardClaimDate,
                                               &PlayerPrefKeys::SetLastLoginRewardClaimDate,
                                               PlayerPrefKeys::LastLoginRewardClaimDate);
    };
    // This first read does the repair: a date five hours ahead counts as 0 seconds, not as a
    // negative time, and now is stored in its place.
    EXPECT_EQ(elapsed(), 0);
    EXPECT_EQ(PlayerPrefKeys::GetLastLoginRewardClaimDate(), Now()) << "stored";
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning, "LastLoginRewardClaimDate"), 1);
    Advance(90);
    EXPECT_EQ(elapsed(), 90) << "and counted from then on";
    // The count covers the whole capture, so 1 means that the second read found a valid date and
    // did not warn again.
    EXPECT_EQ(log.Count(Engine::Log::Level::Warning), 1);
}

TEST_F(TimedRewardTest, APopupOpensAndClosesFromItsButtonsWithTheirSounds) {
    auto& popup = MakePanel<Game::UIPanel>("Popup");
    auto& open = MakeButton("Open");
    auto& close = MakeButton("Close", &popup.GetObject());
    TimedReward::BindPopup(popup, &open, &close);
    popup.GetObject().SetActive(false);
    std::vector<AudioType> sounds;
    AudioRequest::SetPlayer(this, [&](AudioType type, float) { sounds.push_back(type); });
    int clicks = 0;
    ExtensionMethod::OnButtonClicked().Add(&clicks, [&] { ++clicks; });
    open.Press();
    EXPECT_TRUE(popup.GetObject().ActiveSelf());
    close.Press();
    EXPECT_FALSE(popup.GetObject().ActiveSelf());
    EXPECT_EQ(sounds, (std::vector<AudioType>{AudioType::PanelOpen, AudioType::PanelClose}));
    EXPECT_EQ(clicks, 2);
    // The player writes to the local list of sounds, so it is removed before that list goes out of
    // scope.
    AudioRequest::ClearPlayer(this);
}

} // namespace
