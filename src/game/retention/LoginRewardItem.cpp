/*
 * Draws one day's tile wholly from the arguments of SetContent. The tile keeps no reward or claim
 * state, so a change shows only when the caller passes the content again.
 */
#include "game/retention/LoginRewardItem.h"

#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"

namespace Game {

namespace {
// Claimed tiles are greyed; the others are drawn untinted.
const Engine::Color ClaimedTint(0.8f, 0.8f, 0.8f, 1.0f);
} // namespace

void LoginRewardItem::Reflect(Engine::TypeBuilder<LoginRewardItem>& t) {
    t.Field("dayText", &LoginRewardItem::dayText)
        .Field("amountText", &LoginRewardItem::amountText)
        .Field("iconImage", &LoginRewardItem::iconImage)
        .Field("claimedIconImage", &LoginRewardItem::claimedIconImage)
        .Field("nextRewardGlow", &LoginRewardItem::nextRewardGlow)
        .Field("backgroundImage", &LoginRewardItem::backgroundImage);
}

void LoginRewardItem::SetContent(const LoginReward& reward, int day, bool isNextReward,
                                 bool /*isRewardClaimable*/, bool isClaimed) {
    if (claimedIconImage) claimedIconImage->GetObject().SetActive(isClaimed);
    if (nextRewardGlow) nextRewardGlow->SetActive(isNextReward);
    // The type decides, not the amount: an AdSkip reward with an amount of 5 still reads "No
    // reward".
    if (amountText)
        amountText->SetText(reward.rewardType == LoginReward::RewardType::AdSkip
                                ? Engine::Localization::Current().GetTranslation("No reward", "No reward")
                                : std::to_string(reward.rewardAmount));
    if (iconImage && reward.rewardSprite.asset) iconImage->SetSprite(reward.rewardSprite.asset);
    if (dayText) dayText->SetText(std::to_string(day));
    // The untinted colour is set explicitly, so a tile that was grey for a claimed day loses the
    // grey when it is filled again for an unclaimed one.
    const Engine::Color tint = isClaimed ? ClaimedTint : Engine::Color(1.0f);
    if (backgroundImage) backgroundImage->SetColor(tint);
    if (iconImage) iconImage->SetColor(tint);
}

} // namespace Game

TR_COMPONENT(Game::LoginRewardItem, "LoginRewardItem")
