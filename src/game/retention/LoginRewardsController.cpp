/*
 * Works out from the stored claim count and claim time whether a login reward is ready, and keeps
 * the popup, the menu button and the day tiles in step with the answer. CheckRewardsStatus is the
 * centre: OnCreate, the main menu's tick and ClaimReward call it, and it alone updates
 * _isRewardReady. ClaimReward acts only on that flag, stores the claim, then runs the check again.
 * The lasting state is in the preferences; the flag and the tiles are derived from it.
 */
#include "game/retention/LoginRewardsController.h"

#include "game/flow/EventManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/TimedReward.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Analytics.h"
#include "platform/services/Localization.h"

#include <cmath>

namespace Game {

void LoginRewardsController::Reflect(Engine::TypeBuilder<LoginRewardsController>& t) {
    t.Field("mainMenu", &LoginRewardsController::mainMenu)
        .Field("loginRewardsData", &LoginRewardsController::loginRewardsData)
        .Field("loginRewardsButton", &LoginRewardsController::loginRewardsButton)
        .Field("closeButton", &LoginRewardsController::closeButton)
        .Field("claimButton", &LoginRewardsController::claimButton)
        .Field("loginRewardsButtonText", &LoginRewardsController::loginRewardsButtonText)
        .Field("loginRewardsButtonBadge", &LoginRewardsController::loginRewardsButtonBadge)
        .Field("loginRewardItem", &LoginRewardsController::loginRewardItem)
        .Field("contentParent", &LoginRewardsController::contentParent)
        .Field("allRewardsClaimedText", &LoginRewardsController::allRewardsClaimedText)
        .Field("timeRemainingText", &LoginRewardsController::timeRemainingText)
        .Field("timeRemainingRect", &LoginRewardsController::timeRemainingRect);
}

// The empty list is static because a reference to it is returned. Without a data asset the callers
// see zero rewards, so the check lands in the all-claimed state.
const std::vector<LoginReward>& LoginRewardsController::Rewards() const {
    static const std::vector<LoginReward> none;
    return loginRewardsData ? loginRewardsData->loginRewards : none;
}

// The result is not below 0, which matters where it is cast to size_t: there -1 would become a
// huge number and read as every reward claimed.
int32_t LoginRewardsController::ClaimedDays() {
    const int32_t day = PlayerPrefKeys::GetLoginRewardsDay();
    if (day >= 0) return day;
    Engine::Log::Warning(std::string("Preference \"") + PlayerPrefKeys::LoginRewardsDay + "\": stored day " +
                         std::to_string(day) + " is below 0; starting the streak again");
    // The repaired value is stored, so the next tick reads 0 and does not warn again.
    PlayerPrefKeys::SetLoginRewardsDay(0);
    return 0;
}

double LoginRewardsController::SecondsSinceClaim() const {
    return TimedReward::SecondsSinceStored(&PlayerPrefKeys::GetLastLoginRewardClaimDate,
                                           &PlayerPrefKeys::SetLastLoginRewardClaimDate,
                                           PlayerPrefKeys::LastLoginRewardClaimDate);
}

void LoginRewardsController::OnCreate() {
    if (!loginRewardsData)
        Engine::Log::Error(GetObject().Path() + ": LoginRewardsController.loginRewardsData is not set (\"" +
                           loginRewardsData.path + "\"); no rewards to claim");
    // Runs before the tiles are tested: _isRewardReady starts false, so a reward that is ready
    // counts as a change and builds them here.
    CheckRewardsStatus();
    if (_rewardItems.empty()) CreateRewards(); // the check builds them when it finds a reward ready
    TimedReward::BindPopup(*this, loginRewardsButton.Get(), closeButton.Get());
    if (claimButton) claimButton->onClick.Add(this, [this] { ClaimReward(); });
    TimedReward::PlayClickSound({claimButton.Get()});
    SetRewardEvent();
    GetObject().SetActive(false);
    if (mainMenu) mainMenu->onMainMenuUpdatePerSecond.Add(this, [this] { CheckRewardsStatus(); });
}

// The handlers capture this object and must not outlive it. The open and close buttons are
// included because OnCreate handed them to BindPopup.
void LoginRewardsController::OnDestroy() {
    for (auto* button : {loginRewardsButton.Get(), closeButton.Get(), claimButton.Get()})
        if (button) button->onClick.Remove(this);
    if (mainMenu) mainMenu->onMainMenuUpdatePerSecond.Remove(this);
}

// Tries the states in a fixed order: all claimed, ready, waiting. Tiles are rebuilt only when
// readiness changes, not at each tick, while texts and visibility are set again every time. With
// 20 hours the period is 72000 s: at exactly 72000 s elapsed it still waits, and just above that
// the reward is ready.
void LoginRewardsController::CheckRewardsStatus() {
    const double elapsed = SecondsSinceClaim();
    const double period =
        static_cast<double>(loginRewardsData ? loginRewardsData->hoursBetweenLoginRewards : 20.0f) * 3600.0;
    const int32_t day = ClaimedDays();
    const bool wasReady = _isRewardReady;
    auto show = [this](bool countdown, bool claim, bool allClaimed) {
        if (timeRemainingRect) timeRemainingRect->SetActive(countdown);
        if (claimButton) claimButton->GetObject().SetActive(claim);
        if (allRewardsClaimedText) allRewardsClaimedText->SetActive(allClaimed);
    };
    // Tested before the time, so elapsed hours cannot make a finished streak ready. An empty list
    // also ends here, since 0 >= 0.
    if (static_cast<size_t>(day) >= Rewards().size()) {
        _isRewardReady = false;
        if (loginRewardsButtonText) loginRewardsButtonText->SetText("");
        show(false, false, true);
        // The day advances in ClaimReward while the flag is still true, so this rebuild is what
        // shows the last tile as claimed.
        if (wasReady) CreateRewards();
    } else if (elapsed > period || day == 0) {
        // Day 0 gets here whatever the elapsed time, so the first reward needs no earlier claim.
        if (!wasReady) CreateRewards();
        _isRewardReady = true;
        if (loginRewardsButtonText)
            loginRewardsButtonText->SetText(Engine::Localization::Current().GetTranslation("Ready"));
        show(false, true, false);
    } else {
        // Elapsed is at most the period here, so the remainder is zero or more.
        const std::string text = TimedReward::CountdownText(period - elapsed);
        if (timeRemainingText) timeRemainingText->SetText(text);
        if (loginRewardsButtonText) loginRewardsButtonText->SetText(text);
        if (wasReady) CreateRewards();
        _isRewardReady = false;
        show(true, false, false);
    }
    if (loginRewardsButtonBadge) loginRewardsButtonBadge->SetActive(_isRewardReady);
}

// Rebuilds from nothing: all children of contentParent are destroyed, including any not made here,
// so that parent must hold only day tiles.
void LoginRewardsController::CreateRewards() {
    if (Engine::SceneObject* parent = contentParent.Get()) {
        for (const auto& child : parent->Children())
            GetScene().Destroy(*child);
    }
    // Emptied before the early returns below, so no reference to a destroyed tile stays in the
    // list.
    _rewardItems.clear();
    const Engine::Template* tile = loginRewardItem.asset.get();
    if (!contentParent || !tile) {
        Engine::Log::Error(GetObject().Path() +
                           ": LoginRewardsController needs contentParent and loginRewardItem (\"" +
                           loginRewardItem.path + "\") to show the day tiles");
        return;
    }
    const auto& rewards = Rewards();
    const int32_t day = ClaimedDays();
    for (size_t i = 0; i < rewards.size(); ++i) {
        Engine::Ref<Engine::SceneObject> clone = GetScene().Instantiate(*tile, contentParent.Get());
        LoginRewardItem* item = clone ? clone->GetComponent<LoginRewardItem>() : nullptr;
        if (!item) {
            Engine::Log::Error(GetObject().Path() + ": the day tile \"" + loginRewardItem.path +
                               "\" has no LoginRewardItem on its root");
            return;
        }
        _rewardItems.emplace_back(item);
        const auto index = static_cast<int32_t>(i);
        // Days are shown from 1 but compared from 0. With 2 claims stored, indexes 0 and 1 count
        // as claimed, index 2 (day 3) is the next reward, and later ones are neither.
        item->SetContent(rewards[i], index + 1, index == day, false, index < day);
    }
}

// The day is read once at the top, so the reward given, the stored count and the analytics event
// agree: with 2 stored, reward index 2 is given, 3 is stored and the event ends in 3.
void LoginRewardsController::ClaimReward() {
    const int32_t day = ClaimedDays();
    // Only what the Ready state shows can be claimed, once.
    if (!_isRewardReady || static_cast<size_t>(day) >= Rewards().size()) return;
    Rewards()[day].GiveRewards();
    PlayerPrefKeys::SetLastLoginRewardClaimDate(Engine::DeviceClock::Now());
    PlayerPrefKeys::SetLoginRewardsDay(day + 1);
    Engine::AnalyticsClient::Current().DesignEvent("DailyLoginRewardClaimedDay" + std::to_string(day + 1));
    // Must follow both writes, because the check reads them back. It refreshes the popup without
    // waiting for the next tick.
    CheckRewardsStatus();
    EventManager::OnLoginRewardWhen(24, 0, 0);
}

// Splits the time left into whole hours, minutes and seconds, dropping the fraction of a second.
// Claimed 5000 s ago, 81400 s remain: 22 h, 36 min, 40 s. Past the 24 hours all parts are zero or
// negative: 90600 s ago gives -1 h, -10 min, 0 s, which still add up to the true -4200 s.
void LoginRewardsController::SetRewardEvent() {
    const double r = ReminderSeconds - SecondsSinceClaim();
    const double withinHour = std::fmod(r, 3600.0);
    EventManager::OnLoginRewardWhen(static_cast<float>(std::trunc(r / 3600.0)),
                                    static_cast<float>(std::trunc(withinHour / 60.0)),
                                    static_cast<float>(std::trunc(std::fmod(withinHour, 60.0))));
}

} // namespace Game

TR_COMPONENT(Game::LoginRewardsController, "LoginRewardsController")
