// LoginRewardItem: one day tile of the login-rewards popup: the day number, the amount (or, for
// a reward that pays nothing, the words saying so), the icon, a mark once claimed (claimed
// tiles are greyed) and a glow on the next reward in line, claimable yet or not.
#pragma once

#include "game/retention/LoginReward.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace Game {

class LoginRewardItem : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Text> dayText;
    Engine::Ref<Engine::UI::Text> amountText;
    Engine::Ref<Engine::UI::Image> iconImage;
    Engine::Ref<Engine::UI::Image> claimedIconImage;
    Engine::Ref<Engine::SceneObject> nextRewardGlow;
    Engine::Ref<Engine::UI::Image> backgroundImage;

    // `isRewardClaimable` changes nothing on the tile (callers pass false).
    void SetContent(const LoginReward& reward, int day, bool isNextReward, bool isRewardClaimable,
                    bool isClaimed);

    static void Reflect(Engine::TypeBuilder<LoginRewardItem>& t);
};

} // namespace Game
