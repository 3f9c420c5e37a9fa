// LoginReward: one day of the login streak (what it pays, its icon, how much), and
// LoginRewardsData, the designer's asset ("Data/LoginRewardsData"): the rewards of day 1, 2, ...
// in order and the wait after a claim. An AdSkip reward advances the streak but pays nothing
// (this game shows no ads), and its tile says so.
#pragma once

#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <vector>

namespace Game {

struct LoginReward {
    enum class RewardType { Gold = 0, AdSkip = 1, Gem = 2 };
    TR_NESTED_ENUM(RewardType, {"Gold", 0}, {"AdSkip", 1}, {"Gem", 2})

    RewardType rewardType = RewardType::Gold;
    Engine::AssetRef<Engine::Sprite> rewardSprite;
    int32_t rewardAmount = 0;

    // Pays the reward at the screen's centre (nothing for AdSkip).
    void GiveRewards() const;

    static void Reflect(Engine::TypeBuilder<LoginReward>& t) {
        t.Field("rewardType", &LoginReward::rewardType)
            .Field("rewardSprite", &LoginReward::rewardSprite)
            .Field("rewardAmount", &LoginReward::rewardAmount);
    }
};

class LoginRewardsData : public Engine::DataAsset {
public:
    float hoursBetweenLoginRewards = 20;
    std::vector<LoginReward> loginRewards;

    static void Reflect(Engine::TypeBuilder<LoginRewardsData>& t) {
        t.Field("hoursBetweenLoginRewards", &LoginRewardsData::hoursBetweenLoginRewards)
            .Field("loginRewards", &LoginRewardsData::loginRewards);
    }
};

} // namespace Game
