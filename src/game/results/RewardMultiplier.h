// RewardMultiplier: the success screen's dial. An arrow swings back and forth over five
// multiplier slots; the claim button pays the base amount times the slot under the arrow, the
// skip button (shown after two seconds) pays the base amount alone; either way the game then
// returns to the menu. The first claim ever is free; later claims take the rewarded path (its
// icon and a design event) and pay the same. What is paid is gold: once the menu is back, its
// coins fly from the middle of the screen into the menu's gold counter, which stores the amount
// as they land (the in-level counter is set back to 0 for the next level, so it cannot hold it).
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

// One slot label of the dial.
class RewardMultiplierItem : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Text> multiplierText;

    // The label reads the multiplier and "X" (2X, 1.5X).
    void SetMultiplier(float multiplier);

    static void Reflect(Engine::TypeBuilder<RewardMultiplierItem>& t);
};

class RewardMultiplier : public Engine::Component {
public:
    static constexpr int32_t BaseGold = 100;
    // Coins that fly into the gold counter with a payment.
    static constexpr int32_t PaidCoins = 12;
    static constexpr int SlotCount = 5;

    Engine::Ref<Engine::UI::Image> arrow;
    Engine::Ref<Engine::UI::Image> rewardedIcon;
    Engine::Ref<Engine::UI::Text> freeText;
    Engine::Ref<Engine::UI::Text> multiplierText;
    Engine::Ref<Engine::UI::Button> claimButton;
    Engine::Ref<Engine::UI::Button> skipButton;
    Engine::Ref<Engine::UI::Text> skipButtonText;
    Engine::Ref<Engine::UI::Text> claimButtonText;
    std::vector<Engine::Ref<RewardMultiplierItem>> items;
    Engine::Ref<Engine::UI::Text> goldEarned;
    // Slots 0 to 4 (0 and 1 on the positive side, 2 the centre, 3 and 4 negative).
    std::vector<float> rewardMultipliers;
    // The swing, degrees: from x to y.
    Engine::Vec2 rotateAngle{50.0f, -50.0f};

    // The slot for an arrow angle, or `previous` beyond +-50 degrees.
    static int SlotForAngle(float angle, int previous);
    // "2X", "1.5X": up to seven significant digits, the culture's separator.
    static std::string FormatMultiplier(float multiplier);
    // base x multiplier in single precision, truncated toward zero (saturating, NaN as 0).
    static int32_t Reward(int32_t base, float multiplier);

    void FillData();
    void AnimateOpen();
    void AnimateArrow();
    void RotateAngle(int angle);

    float Multiplier() const { return _multiplier; }
    int Slot() const { return _slot; }
    bool IsSwinging() const { return _arrowTween.IsActive(); }

    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<RewardMultiplier>& t);

private:
    void SetUp();
    void SetMultiplierItems();
    void OnArrow(float angle);
    void ClaimReward();
    void ClaimGoldReward();
    void PayClaim();
    void SkipReward();
    void PayAsGold(int32_t amount);
    void ShowGold(int32_t originalGold, int32_t reward);
    void ReturnMenu();
    float MultiplierOf(int slot) const;

    int32_t _originalGold = BaseGold;
    float _multiplier = 1;
    int _slot = 0;
    Engine::TweenHandle _arrowTween;
    bool _setUp = false;
    int32_t _goldToPay = 0; // paid when the menu is back
    bool _paymentPending = false;
};

} // namespace Game
