// DailyMission: one daily mission as the designer sets it up (what it counts, its goal, its
// texts and its reward) together with the state it keeps in the preference keys under its id:
// the fraction done and whether its reward was claimed. The id is the type's name followed by
// the goal ("CompleteLevels5"), so two missions of one type and goal would share a state.
//
// DailyMissionsData: the designer's asset ("Data/DailyMissionsData"): the period between
// resets, the missions in display order and the main reward for claiming all of them.
#pragma once

#include "game/economy/CurrencySaveController.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

struct MissionReward {
    enum class RewardType { Gem = 0, Gold = 1 };
    TR_NESTED_ENUM(RewardType, {"Gem", 0}, {"Gold", 1})

    int32_t amount = 0;
    RewardType type = RewardType::Gem;
    Engine::AssetRef<Engine::Sprite> sprite;

    // Pays the amount at the screen's centre in the reward's currency.
    void Pay() const;

    static void Reflect(Engine::TypeBuilder<MissionReward>& t);
};

class DailyMission {
public:
    enum class MissionType { CompleteLevels = 0, EarnGold = 1 };
    TR_NESTED_ENUM(MissionType, {"CompleteLevels", 0}, {"EarnGold", 1})

    MissionType missionType = MissionType::CompleteLevels;
    std::string title;           // phrase name, also its own fallback
    std::string preDescription;  // phrase before the goal number
    int32_t amount = 0;          // the goal: levels or gold
    std::string postDescription; // phrase after the goal number
    MissionReward reward;

    // Raised with the id whenever a mission's stored state changes.
    static Engine::Event<std::string>& OnMissionDataUpdated();
    // Raised after a mission's reward was claimed.
    static Engine::Event<>& OnMissionCompleted();

    std::string Id() const;
    // The stored fraction, 0 to 1 (0 when nothing, or nothing readable, is stored).
    float CompletionPercent() const;
    bool IsComplete() const { return CompletionPercent() >= 1.0f; }
    // The reward has been claimed in this period.
    bool MissionCompleted() const;

    // Adds `delta` units (levels or gold) of progress towards the goal.
    void UpdateProgressionAmount(int32_t delta) const;
    // Sets the fraction, clamped to 0..1; a change below 0.0001 is ignored (nothing stored, no event).
    void UpdateProgressionPercent(float percent) const;
    // Back to nothing done and nothing claimed.
    void ResetProgression() const;
    // Claims the reward of a complete, unclaimed mission: pays it, marks it claimed and tells.
    // Anything else (not complete yet, already claimed) does nothing.
    void CompleteMission() const;

    static void Reflect(Engine::TypeBuilder<DailyMission>& t);
};

class DailyMissionsData : public Engine::DataAsset {
public:
    float hoursBetweenDailyMissionsResets = 20;
    MissionReward mainReward;
    std::vector<DailyMission> missions;

    static void Reflect(Engine::TypeBuilder<DailyMissionsData>& t) {
        t.Field("hoursBetweenDailyMissionsResets", &DailyMissionsData::hoursBetweenDailyMissionsResets)
            .Field("mainReward", &DailyMissionsData::mainReward)
            .Field("missions", &DailyMissionsData::missions);
    }
};

} // namespace Game
