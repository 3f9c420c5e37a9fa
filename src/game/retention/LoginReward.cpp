/*
 * Pays one login reward by mapping its type to a currency and handing the amount to TimedReward;
 * AdSkip has no currency and falls out unpaid.
 */
#include "game/retention/LoginReward.h"

#include "game/retention/TimedReward.h"

namespace Game {

void LoginReward::GiveRewards() const {
    switch (rewardType) {
    case RewardType::Gold:
        TimedReward::PayAtScreenCentre(CurrencyType::Gold, rewardAmount);
        break;
    case RewardType::Gem:
        TimedReward::PayAtScreenCentre(CurrencyType::Gem, rewardAmount);
        break;
    case RewardType::AdSkip:
        break;
    }
}

} // namespace Game

TR_DATA_ASSET(Game::LoginRewardsData, "LoginRewardsData")
