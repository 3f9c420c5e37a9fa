/*
 * Mission progress and the claimed flag live in the preference keys, not in the object, which is
 * why the methods that change them are const and why copies of a mission agree with each other.
 * Progress in units is turned into a fraction and passed to UpdateProgressionPercent, which stores
 * it; CompleteMission pays and sets the flag. Events are raised after the store, so a listener
 * that reads the mission again gets the new values.
 */
#include "game/retention/DailyMission.h"

#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/TimedReward.h"
#include "platform/core/Statics.h"

#include <algorithm>
#include <cmath>

namespace Game {

void MissionReward::Reflect(Engine::TypeBuilder<MissionReward>& t) {
    t.Field("amount", &MissionReward::amount)
        .Field("type", &MissionReward::type)
        .Field("sprite", &MissionReward::sprite);
}

void MissionReward::Pay() const {
    switch (type) {
    case RewardType::Gem:
        TimedReward::PayAtScreenCentre(CurrencyType::Gem, amount);
        break;
    case RewardType::Gold:
        TimedReward::PayAtScreenCentre(CurrencyType::Gold, amount);
        break;
    }
}

void DailyMission::Reflect(Engine::TypeBuilder<DailyMission>& t) {
    t.Field("missionType", &DailyMission::missionType)
        .Field("title", &DailyMission::title)
        .Field("preDescription", &DailyMission::preDescription)
        .Field("amount", &DailyMission::amount)
        .Field("postDescription", &DailyMission::postDescription)
        .Field("reward", &DailyMission::reward);
}

Engine::Event<std::string>& DailyMission::OnMissionDataUpdated() {
    static Engine::Event<std::string> event;
    return event;
}
Engine::Event<>& DailyMission::OnMissionCompleted() {
    static Engine::Event<> event;
    return event;
}
TR_STATIC_RESET([] {
    DailyMission::OnMissionDataUpdated().Clear();
    DailyMission::OnMissionCompleted().Clear();
})

std::string DailyMission::Id() const {
    return Engine::EnumToString(missionType) + std::to_string(amount);
}

float DailyMission::CompletionPercent() const {
    const float stored = PlayerPrefKeys::GetMissionCompletionPercent(Id());
    // NaN would pass through std::clamp unchanged, so a value that is not finite is read as no
    // progress.
    return std::isfinite(stored) ? std::clamp(stored, 0.0f, 1.0f) : 0.0f;
}

bool DailyMission::MissionCompleted() const {
    return PlayerPrefKeys::GetMissionCompleted(Id());
}

void DailyMission::UpdateProgressionAmount(int32_t delta) const {
    // The stored fraction is turned back into units before adding: goal 5, fraction 0.4 and delta
    // 1 give (0.4 * 5 + 1) / 5 = 0.6. The sum is made in double, so a large delta cannot overflow
    // an int32_t.
    const float done = CompletionPercent();
    // A goal of nothing is met by the first progress.
    const double next =
        amount > 0 ? (static_cast<double>(done) * amount + delta) / amount : (delta > 0 ? 1.0 : done);
    UpdateProgressionPercent(static_cast<float>(std::clamp(next, 0.0, 1.0)));
}

void DailyMission::UpdateProgressionPercent(float percent) const {
    if (!std::isfinite(percent)) return;
    if (std::fabs(CompletionPercent() - percent) < 0.0001f) return;
    const std::string id = Id();
    PlayerPrefKeys::SetMissionCompletionPercent(id, std::clamp(percent, 0.0f, 1.0f));
    OnMissionDataUpdated().Invoke(id);
}

void DailyMission::ResetProgression() const {
    // Both keys are written before the event, so no listener sees the fraction reset while the
    // claim still stands.
    const std::string id = Id();
    PlayerPrefKeys::SetMissionCompletionPercent(id, 0.0f);
    PlayerPrefKeys::SetMissionCompleted(id, false);
    OnMissionDataUpdated().Invoke(id);
}

void DailyMission::CompleteMission() const {
    // The stored flag makes a second claim pay nothing until ResetProgression clears it.
    if (!IsComplete() || MissionCompleted()) return;
    reward.Pay();
    const std::string id = Id();
    PlayerPrefKeys::SetMissionCompleted(id, true);
    OnMissionDataUpdated().Invoke(id);
    OnMissionCompleted().Invoke();
}

} // namespace Game

TR_DATA_ASSET(Game::DailyMissionsData, "DailyMissionsData")
