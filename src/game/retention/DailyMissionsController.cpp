/*
 * Feeds results from play into the missions, starts a new period when the old one is over, and
 * keeps the main reward and the menu badge current. A win or earned gold first passes through
 * SecondsIntoPeriod, which carries out a due reset, and then reaches ProgressOnMission, which
 * updates the matching missions. Fractions, claims and the reset date are kept in the preference
 * keys, so the displays are worked out from them at each refresh. OnCreate subscribes with
 * handlers that capture `this`, and OnDestroy has to remove them before the object goes.
 */
#include "game/retention/DailyMissionsController.h"

#include "game/economy/CurrencyManager.h"
#include "game/flow/EventManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/TimedReward.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"

namespace Game {

void DailyMissionsController::Reflect(Engine::TypeBuilder<DailyMissionsController>& t) {
    t.Field("mainMenu", &DailyMissionsController::mainMenu)
        .Field("missionsData", &DailyMissionsController::missionsData)
        .Field("missionItems", &DailyMissionsController::missionItems)
        .Field("dailyMissionsButton", &DailyMissionsController::dailyMissionsButton)
        .Field("closeButton", &DailyMissionsController::closeButton)
        .Field("timeRemainingText", &DailyMissionsController::timeRemainingText)
        .Field("dailyMissionsButtonText", &DailyMissionsController::dailyMissionsButtonText)
        .Field("dailyMissionsButtonBadge", &DailyMissionsController::dailyMissionsButtonBadge)
        .Field("mainRewardClaimButton", &DailyMissionsController::mainRewardClaimButton)
        .Field("mainRewardSlider", &DailyMissionsController::mainRewardSlider)
        .Field("mainRewardImage", &DailyMissionsController::mainRewardImage)
        .Field("mainRewardClaimedImage", &DailyMissionsController::mainRewardClaimedImage)
        .Field("mainRewardBG", &DailyMissionsController::mainRewardBG)
        .Field("mainRewardAmountText", &DailyMissionsController::mainRewardAmountText)
        .Field("mainRewardActiveColor", &DailyMissionsController::mainRewardActiveColor)
        .Field("mainRewardDeactiveColor", &DailyMissionsController::mainRewardDeactiveColor);
}

Engine::Event<DailyMission::MissionType>& DailyMissionsController::OnMissionProgress() {
    static Engine::Event<MissionType> event;
    return event;
}
Engine::Event<>& DailyMissionsController::OnDailyMissionsReset() {
    static Engine::Event<> event;
    return event;
}
namespace {
// What CountEarnedGold reports, heard by every controller.
Engine::Event<int32_t>& EarnedGoldReported() {
    static Engine::Event<int32_t> event;
    return event;
}
} // namespace

TR_STATIC_RESET([] {
    DailyMissionsController::OnMissionProgress().Clear();
    DailyMissionsController::OnDailyMissionsReset().Clear();
    EarnedGoldReported().Clear();
})

void DailyMissionsController::CountEarnedGold(int32_t amount) {
    // Being static, this has no controller at hand and goes through an event; gold reported while
    // no controller listens is not counted.
    EarnedGoldReported().Invoke(amount);
}

const std::vector<DailyMission>& DailyMissionsController::Missions() const {
    // The method returns a reference, so the empty list has to outlive the call. With it, loops
    // over the missions need no check for absent data.
    static const std::vector<DailyMission> none;
    return missionsData ? missionsData->missions : none;
}

void DailyMissionsController::OnCreate() {
    const auto& missions = Missions();
    if (!missionsData)
        Engine::Log::Error(GetObject().Path() + ": DailyMissionsController.missionsData is not set (\"" +
                           missionsData.path + "\"); no missions to show");
    if (missionItems.size() < missions.size())
        Engine::Log::Error(GetObject().Path() + ": DailyMissionsController.missionItems has " +
                           std::to_string(missionItems.size()) + " rows for " +
                           std::to_string(missions.size()) + " missions; the others are not shown");
    // Rows and missions are paired by index up to the shorter list. With 3 rows and 4 missions the
    // fourth has no row, but it still gains progress and counts in MainRewardRatio.
    for (size_t i = 0; i < missions.size() && i < missionItems.size(); ++i)
        if (missionItems[i]) missionItems[i]->SetItem(missions[i]);
    SetMainReward();

    TimedReward::BindPopup(*this, dailyMissionsButton.Get(), closeButton.Get());
    if (mainRewardClaimButton) mainRewardClaimButton->onClick.Add(this, [this] { ClaimMainReward(); });
    TimedReward::PlayClickSound({mainRewardClaimButton.Get()});
    GetObject().SetActive(false);
    if (mainMenu) mainMenu->onMainMenuUpdatePerSecond.Add(this, [this] { UpdateMissions(); });
    // A claim moves the main reward's bar and may unlock its button, so everything is redrawn.
    // Progress alone does not change the number of claimed missions, so for other news the badge
    // is enough.
    DailyMission::OnMissionCompleted().Add(this, [this] { SetMainReward(); });
    DailyMission::OnMissionDataUpdated().Add(this, [this](const std::string&) { RefreshBadge(); });

    // What play feeds in. A period that ended during the level is over first, so the progress
    // counts for the new one instead of being reset at the next tick.
    EventManager::GameplayFinished().Add(this, [this](bool success) {
        if (!success) return;
        SecondsIntoPeriod();
        ProgressOnMission(MissionType::CompleteLevels, 1);
    });
    CurrencyManager::CurrencyEarned().Add(this, [this](CurrencyType type, int32_t amount) {
        if (type == CurrencyType::Gold) AddEarnedGold(amount);
    });
    EarnedGoldReported().Add(this, [this](int32_t amount) { AddEarnedGold(amount); });
}

void DailyMissionsController::OnDestroy() {
    for (auto* button : {dailyMissionsButton.Get(), closeButton.Get(), mainRewardClaimButton.Get()})
        if (button) button->onClick.Remove(this);
    if (mainMenu) mainMenu->onMainMenuUpdatePerSecond.Remove(this);
    DailyMission::OnMissionCompleted().Remove(this);
    DailyMission::OnMissionDataUpdated().Remove(this);
    EventManager::GameplayFinished().Remove(this);
    CurrencyManager::CurrencyEarned().Remove(this);
    EarnedGoldReported().Remove(this);
}

void DailyMissionsController::AddEarnedGold(int32_t amount) {
    // Earnings of zero or less are dropped, so they cannot lower the progress.
    if (amount <= 0) return;
    // Called for its reset; the seconds it returns are not needed here.
    SecondsIntoPeriod();
    ProgressOnMission(MissionType::EarnGold, amount);
}

// Adds units to each mission of the type, then raises one event for them all: 50 gold takes
// untouched goals of 100 and 500 to 0.5 and 0.1. The reset check is left to the caller, which must
// make it first if the period may be over.
void DailyMissionsController::ProgressOnMission(MissionType type, int32_t amount) {
    bool any = false;
    for (const DailyMission& mission : Missions())
        if (mission.missionType == type) {
            mission.UpdateProgressionAmount(amount);
            any = true;
        }
    if (any) OnMissionProgress().Invoke(type);
}

// Sets the same fraction on each mission of the type instead of adding to it. The argument's type
// picks the overload: 1 adds one unit, while 1.0f marks the missions complete.
void DailyMissionsController::ProgressOnMission(MissionType type, float percent) {
    bool any = false;
    for (const DailyMission& mission : Missions())
        if (mission.missionType == type) {
            mission.UpdateProgressionPercent(percent);
            any = true;
        }
    if (any) OnMissionProgress().Invoke(type);
}

double DailyMissionsController::Period() const {
    // Hours to seconds: 20 hours are 72000.
    return static_cast<double>(missionsData ? missionsData->hoursBetweenDailyMissionsResets : 20.0f) * 3600.0;
}

double DailyMissionsController::SecondsIntoPeriod() {
    const double elapsed = TimedReward::SecondsSinceStored(&PlayerPrefKeys::GetLastDailyMissionsResetDate,
                                                           &PlayerPrefKeys::SetLastDailyMissionsResetDate,
                                                           PlayerPrefKeys::LastDailyMissionsResetDate);
    // A period is over only once more than its full length has passed; at exactly 72000 of 72000
    // seconds it still runs.
    if (elapsed <= Period()) return elapsed;
    // The new date is stored before the reset and its events, so a listener that asks for the time
    // again finds a fresh period and does not start a second reset. The period starts from now: if
    // the check comes after 47 hours of a 20-hour period, there is one reset and a full 20 hours
    // follow.
    PlayerPrefKeys::SetLastDailyMissionsResetDate(Engine::DeviceClock::Now());
    ResetMissions();
    OnDailyMissionsReset().Invoke();
    return 0;
}

void DailyMissionsController::UpdateMissions() {
    // 3600 seconds into a 72000-second period leave 68400 to show. If the call resets the
    // missions, it returns 0 and the countdown starts again at the full period.
    const std::string text = TimedReward::CountdownText(Period() - SecondsIntoPeriod());
    if (timeRemainingText) timeRemainingText->SetText(text);
    if (dailyMissionsButtonText) dailyMissionsButtonText->SetText(text);
}

// Each ResetProgression raises news that refreshes the badge while later missions still hold their
// old state; the closing SetMainReward redraws it from the final one. The reset date is not
// touched and OnDailyMissionsReset is not raised here; SecondsIntoPeriod does both.
void DailyMissionsController::ResetMissions() {
    for (const DailyMission& mission : Missions())
        mission.ResetProgression();
    PlayerPrefKeys::SetMainMissionRewardClaimed(false);
    SetMainReward();
}

float DailyMissionsController::MainRewardRatio() const {
    const auto& missions = Missions();
    // Avoids 0 / 0 and keeps the main reward locked when there are no missions. Otherwise 2
    // claimed of 4 give 0.5.
    if (missions.empty()) return 0.0f;
    int claimed = 0;
    for (const DailyMission& mission : missions)
        if (mission.MissionCompleted()) ++claimed;
    return static_cast<float>(claimed) / static_cast<float>(missions.size());
}

bool DailyMissionsController::CanClaimMainReward() const {
    return MainRewardRatio() >= 1.0f && !PlayerPrefKeys::GetMainMissionRewardClaimed();
}

bool DailyMissionsController::HasClaimableReward() const {
    for (const DailyMission& mission : Missions())
        if (mission.IsComplete() && !mission.MissionCompleted()) return true;
    return CanClaimMainReward();
}

void DailyMissionsController::SetMainReward() {
    const bool claimed = PlayerPrefKeys::GetMainMissionRewardClaimed();
    if (mainRewardSlider) mainRewardSlider->SetValueWithoutNotify(MainRewardRatio());
    if (missionsData) {
        const MissionReward& reward = missionsData->mainReward;
        if (mainRewardAmountText) mainRewardAmountText->SetText(std::to_string(reward.amount));
        if (mainRewardImage && reward.sprite.asset) mainRewardImage->SetSprite(reward.sprite.asset);
    }
    if (mainRewardClaimedImage) mainRewardClaimedImage->GetObject().SetActive(claimed);
    if (mainRewardClaimButton) mainRewardClaimButton->GetObject().SetActive(CanClaimMainReward());
    if (mainRewardBG) mainRewardBG->SetColor(claimed ? mainRewardDeactiveColor : mainRewardActiveColor);
    RefreshBadge();
}

void DailyMissionsController::ClaimMainReward() {
    // The claim is checked against the stored state and not the button's visibility, so a second
    // click after the flag is set pays nothing.
    if (!CanClaimMainReward() || !missionsData) return;
    missionsData->mainReward.Pay();
    PlayerPrefKeys::SetMainMissionRewardClaimed(true);
    SetMainReward();
}

void DailyMissionsController::RefreshBadge() {
    if (dailyMissionsButtonBadge) dailyMissionsButtonBadge->SetActive(HasClaimableReward());
}

} // namespace Game

TR_COMPONENT(Game::DailyMissionsController, "DailyMissionsController")
