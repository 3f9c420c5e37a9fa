// WheelController: the wheel of fortune. A spin turns the wheel (`pin`) by a random 1080 to 2160
// degrees with an in-out ease, so it visibly slows down, and pays the gold or gems of the sector
// under the pointer: `angles` are the sectors' start angles, turning counter-clockwise, so the
// sector whose range holds the final angle is the one brought up to the pointer at the top.
//
// A free spin is ready `freeSpinTime` after the last spin; the menu button then says "Free". In
// between a spin costs `spinPrice` gems (shown on the spin button's `rwIcon`, the button disabled
// without enough gems), so the wheel is no endless source of gold. Every spin restarts the
// free-spin wait and tells the notifications when it ends (EventManager.FreeSpinReadyWhen).
#pragma once

#include "game/retention/MainMenu.h"
#include "game/retention/WheelGift.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"
#include "platform/tween/Tween.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <vector>

namespace Game {

class WheelController : public Engine::Component {
public:
    enum class GiftType { Gold = 0, Gem = 1 };
    TR_NESTED_ENUM(GiftType, {"Gold", 0}, {"Gem", 1})

    struct GiftData {
        Engine::Ref<WheelGift> wheelGift;
        GiftType giftType = GiftType::Gold;
        int32_t amount = 0;
        static void Reflect(Engine::TypeBuilder<GiftData>& t) {
            t.Field("wheelGift", &GiftData::wheelGift)
                .Field("giftType", &GiftData::giftType)
                .Field("amount", &GiftData::amount);
        }
    };

    Engine::Ref<MainMenu> mainMenu;
    Engine::Ref<Engine::UI::Button> spinButton;
    Engine::AssetRef<Engine::Sprite> gemIcon;
    Engine::AssetRef<Engine::Sprite> goldIcon;
    Engine::Ref<Engine::UI::Text> spinButtonText;
    Engine::Ref<Engine::UI::Text> wheelButtonText;
    // Shown on the spin button while no free spin is ready: the price.
    Engine::Ref<Engine::SceneObject> rwIcon;
    Engine::Ref<Engine::SceneObject> freeText;
    Engine::Ref<Engine::UI::Button> quitButton;
    Engine::Ref<Engine::UI::Button> wheelButton;
    // Shown on the main-menu button while the free spin is ready.
    Engine::Ref<Engine::SceneObject> wheelButtonBadge;
    Engine::Ref<Engine::UI::RectTransform> pin;
    Engine::Ref<Engine::UI::Text> nextSpinTime;
    Engine::Ref<Engine::SceneObject> nextSpinTimeParent;
    Engine::Vec3 freeSpinTime{0.0f}; // hours, minutes, seconds
    std::vector<int32_t> angles;
    float rotateDuration = 4;
    Engine::Vec2 rotateRange{1080, 2160};
    std::vector<GiftData> giftData;
    // Gems a spin costs while no free spin is ready (0: every spin is free).
    int32_t spinPrice = 0;
    Engine::Ref<Engine::UI::Text> spinPriceText;

    // Spins (free, or paid when enough gems are stored); nothing while a spin runs.
    void StartWheel();
    // The wait since the last spin is over (strictly).
    bool CheckFreeSpinReady() const;
    // "Free" or the countdown, the spin button's icon and whether it can be pressed.
    void UpdateRemainingTime();

    // The gift index for a final angle in degrees: the last sector whose start angle it exceeds.
    int GetGift(float angle) const;
    float ResultAngle() const { return _resultAngle; }
    bool IsFreeSpinReady() const { return _isFreeSpinReady; }
    bool IsSpinning() const { return _spin.IsActive(); }
    // freeSpinTime in seconds.
    double WaitingSeconds() const;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<WheelController>& t);

private:
    double RemainingSeconds() const;
    bool CanAffordSpin() const;
    void SetGifts();
    void SetPinRotation(float degrees);
    void DisableFreeSpin();
    void GiveReward();

    float _resultAngle = 0;
    bool _isFreeSpinReady = false;
    Engine::TweenHandle _spin;
};

} // namespace Game
