// LoginRewardsController: the login-rewards popup and its claim. The streak is claimed one
// reward at a time, the first at once and each later one `hoursBetweenLoginRewards` after the
// previous claim; a missed day never breaks it, the next reward simply waits. Its states:
// Ready (claim button, the menu button says "Ready"), Waiting (countdown in the popup and on the
// menu button) and All claimed (final). The check runs on the main menu's per-second tick,
// whether the popup is open or not. Each claim, and the start-up, tells the notifications when
// to remind the player (EventManager.LoginRewardWhen).
//
// Start-up order: the default 0. The start-up reminder is raised from OnCreate, so a listener
// that wants it (the notification manager) must subscribe in an earlier order.
#pragma once

#include "game/retention/LoginReward.h"
#include "game/retention/LoginRewardItem.h"
#include "game/retention/MainMenu.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <vector>

namespace Game {

class LoginRewardsController : public Engine::Component {
public:
    static constexpr int StartOrder = 0;
    // The reminder after a claim, and the start-up one, count 24 hours from the last claim
    // whatever the waiting time.
    static constexpr double ReminderSeconds = 24 * 3600.0;

    Engine::Ref<MainMenu> mainMenu;
    Engine::AssetRef<LoginRewardsData> loginRewardsData;
    Engine::Ref<Engine::UI::Button> loginRewardsButton;
    Engine::Ref<Engine::UI::Button> closeButton;
    Engine::Ref<Engine::UI::Button> claimButton;
    Engine::Ref<Engine::UI::Text> loginRewardsButtonText;
    // Shown on the main-menu button while a reward can be claimed.
    Engine::Ref<Engine::SceneObject> loginRewardsButtonBadge;
    Engine::AssetRef<Engine::Template> loginRewardItem;
    Engine::Ref<Engine::SceneObject> contentParent;
    Engine::Ref<Engine::SceneObject> allRewardsClaimedText;
    Engine::Ref<Engine::UI::Text> timeRemainingText;
    Engine::Ref<Engine::SceneObject> timeRemainingRect;

    // Destroys the tiles and clones one per reward under `contentParent`.
    void CreateRewards();
    bool IsRewardClaimable() const { return _isRewardReady; }
    // The tiles shown, in day order.
    const std::vector<Engine::Ref<LoginRewardItem>>& RewardItems() const { return _rewardItems; }

    int ExecutionOrder() const override { return StartOrder; }
    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<LoginRewardsController>& t);

private:
    const std::vector<LoginReward>& Rewards() const;
    // The stored count of claims, which is the index of the next reward.
    static int32_t ClaimedDays();
    double SecondsSinceClaim() const;
    void CheckRewardsStatus();
    void ClaimReward();
    void SetRewardEvent();

    bool _isRewardReady = false;
    std::vector<Engine::Ref<LoginRewardItem>> _rewardItems;
};

} // namespace Game
