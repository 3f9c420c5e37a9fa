// DailyMissionsController: the daily-missions popup. It hands each pre-placed row its mission,
// shows the main reward (its bar counts claimed missions; it can be claimed once all are),
// resets every mission and the main reward when a period has passed since the last reset, and
// writes the time left to the popup and to its main-menu button, on the main menu's
// per-second tick. Opening and closing the popup are plain activations.
//
// Progress comes from play and from nothing else: a won level counts for the "complete levels"
// missions (GameplayFinished with success), the gold paid for a level for the "earn gold"
// missions (a plain gold earning), and so does the success screen's claim or skip, which is paid
// with flying coins and reported through CountEarnedGold. The menu's own rewards are earnings at
// a screen point and never count. All of it enters through ProgressOnMission.
#pragma once

#include "game/retention/DailyMission.h"
#include "game/retention/DailyMissionItem.h"
#include "game/retention/MainMenu.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Slider.h"
#include "platform/ui/Text.h"

#include <vector>

namespace Game {

class DailyMissionsController : public Engine::Component {
public:
    using MissionType = DailyMission::MissionType;

    Engine::Ref<MainMenu> mainMenu;
    Engine::AssetRef<DailyMissionsData> missionsData;
    std::vector<Engine::Ref<DailyMissionItem>> missionItems;
    Engine::Ref<Engine::UI::Button> dailyMissionsButton;
    Engine::Ref<Engine::UI::Button> closeButton;
    Engine::Ref<Engine::UI::Text> timeRemainingText;
    Engine::Ref<Engine::UI::Text> dailyMissionsButtonText;
    // Shown on the main-menu button while a mission or the main reward can be claimed.
    Engine::Ref<Engine::SceneObject> dailyMissionsButtonBadge;
    Engine::Ref<Engine::UI::Button> mainRewardClaimButton;
    Engine::Ref<Engine::UI::Slider> mainRewardSlider;
    Engine::Ref<Engine::UI::Image> mainRewardImage;
    Engine::Ref<Engine::UI::Image> mainRewardClaimedImage;
    Engine::Ref<Engine::UI::Image> mainRewardBG;
    Engine::Ref<Engine::UI::Text> mainRewardAmountText;
    Engine::Color mainRewardActiveColor{1.0f};
    Engine::Color mainRewardDeactiveColor{0.8f, 0.8f, 0.8f, 1.0f};

    // Raised after progress reached the missions of a type.
    static Engine::Event<MissionType>& OnMissionProgress();
    // Raised after a period ended and every mission was reset.
    static Engine::Event<>& OnDailyMissionsReset();

    // Gold won in play that is not paid as a plain earning (a reward with flying coins) counts
    // for the "earn gold" missions through this.
    static void CountEarnedGold(int32_t amount);

    // Progress for every mission of `type`, in list order: units (levels, gold) or a fraction.
    // OnMissionProgress follows when at least one mission has that type.
    void ProgressOnMission(MissionType type, int32_t amount);
    void ProgressOnMission(MissionType type, float percent);

    // The per-second tick: the reset check and the countdowns.
    void UpdateMissions();
    void ResetMissions();
    // Main reward bar, amount, claimed mark, claim button and background; the menu badge.
    void SetMainReward();
    // Pays the main reward once every mission is claimed; does nothing otherwise.
    void ClaimMainReward();

    // Missions claimed over missions (claimed, not merely complete, ones count).
    float MainRewardRatio() const;
    bool CanClaimMainReward() const;
    // Something to claim: a complete, unclaimed mission or the main reward.
    bool HasClaimableReward() const;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<DailyMissionsController>& t);

private:
    const std::vector<DailyMission>& Missions() const;
    double Period() const;
    // Seconds since the last reset; a period that is over resets everything first (and gives 0).
    double SecondsIntoPeriod();
    void AddEarnedGold(int32_t amount);
    void RefreshBadge();
};

} // namespace Game
