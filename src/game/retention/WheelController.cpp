/*
 * Runs the wheel: it decides whether a spin is free or paid, turns the pin with a tween and pays
 * the gift of the sector where it ends. The main menu's per-second event drives
 * UpdateRemainingTime, which shows the countdown and sets _isFreeSpinReady when the wait is over.
 * StartWheel charges the gems, fixes _resultAngle before the turn begins and restarts the wait
 * through DisableFreeSpin. When the tween completes, GiveReward maps that stored angle to a gift
 * with GetGift.
 */
#include "game/retention/WheelController.h"

#include "game/economy/CurrencyManager.h"
#include "game/flow/EventManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/TimedReward.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"

#include <cmath>

namespace Game {

void WheelController::Reflect(Engine::TypeBuilder<WheelController>& t) {
    t.Field("mainMenu", &WheelController::mainMenu)
        .Field("spinButton", &WheelController::spinButton)
        .Field("gemIcon", &WheelController::gemIcon)
        .Field("goldIcon", &WheelController::goldIcon)
        .Field("spinButtonText", &WheelController::spinButtonText)
        .Field("wheelButtonText", &WheelController::wheelButtonText)
        .Field("rwIcon", &WheelController::rwIcon)
        .Field("freeText", &WheelController::freeText)
        .Field("quitButton", &WheelController::quitButton)
        .Field("wheelButton", &WheelController::wheelButton)
        .Field("wheelButtonBadge", &WheelController::wheelButtonBadge)
        .Field("pin", &WheelController::pin)
        .Field("nextSpinTime", &WheelController::nextSpinTime)
        .Field("nextSpinTimeParent", &WheelController::nextSpinTimeParent)
        .Field("freeSpinTime", &WheelController::freeSpinTime)
        .Field("angles", &WheelController::angles)
        .Field("rotateDuration", &WheelController::rotateDuration)
        .Field("rotateRange", &WheelController::rotateRange)
        .Field("giftData", &WheelController::giftData)
        .Field("spinPrice", &WheelController::spinPrice)
        .Field("spinPriceText", &WheelController::spinPriceText)
        .Field("_resultAngle", &WheelController::_resultAngle, Engine::Private)
        .Field("_isFreeSpinReady", &WheelController::_isFreeSpinReady, Engine::Private);
}

void WheelController::OnCreate() {
    TimedReward::BindPopup(*this, wheelButton.Get(), quitButton.Get());
    if (spinButton) spinButton->onClick.Add(this, [this] { StartWheel(); });
    TimedReward::PlayClickSound({spinButton.Get()});
    // GetGift returns an index into angles that is then used on giftData, so there must be at
    // least as many gifts as angles. Extra gifts are allowed but can never be won.
    if (angles.empty() || giftData.size() < angles.size())
        Engine::Log::Error(GetObject().Path() + ": WheelController needs a gift for every sector (" +
                           std::to_string(angles.size()) + " angles, " + std::to_string(giftData.size()) +
                           " gifts)");
    SetGifts();
    if (spinPriceText) spinPriceText->SetText(std::to_string(spinPrice));
    GetObject().SetActive(false);
    if (mainMenu)
        mainMenu->onMainMenuUpdatePerSecond.Add(this, [this] {
            // Once the free spin is ready the labels no longer change, so ticks are skipped until
            // DisableFreeSpin clears the flag.
            if (!_isFreeSpinReady) UpdateRemainingTime();
        });
}

void WheelController::OnDestroy() {
    // BindPopup was given this object with the wheel and quit buttons, so those two are released
    // here along with the spin button.
    for (auto* button : {wheelButton.Get(), spinButton.Get(), quitButton.Get()})
        if (button) button->onClick.Remove(this);
    if (mainMenu) mainMenu->onMainMenuUpdatePerSecond.Remove(this);
}

void WheelController::SetGifts() {
    for (const GiftData& gift : giftData)
        if (gift.wheelGift)
            gift.wheelGift->SetData(gift.giftType == GiftType::Gem ? gemIcon.asset : goldIcon.asset,
                                    gift.amount);
}

double WheelController::WaitingSeconds() const {
    // A freeSpinTime of (1, 30, 15) gives 3600 + 1800 + 15 = 5415 seconds. The casts keep the sum
    // in double.
    return static_cast<double>(freeSpinTime.x) * 3600.0 + static_cast<double>(freeSpinTime.y) * 60.0 +
           static_cast<double>(freeSpinTime.z);
}

double WheelController::RemainingSeconds() const {
    // Falls as time passes and turns negative once the wait is over, so callers compare it with a
    // limit and never expect exactly 0.
    return WaitingSeconds() - TimedReward::SecondsSinceStored(&PlayerPrefKeys::GetLastWheelRewardDate,
                                                              &PlayerPrefKeys::SetLastWheelRewardDate,
                                                              PlayerPrefKeys::LastWheelRewardDate);
}

bool WheelController::CheckFreeSpinReady() const {
    return RemainingSeconds() < 0;
}

bool WheelController::CanAffordSpin() const {
    // A price of 0 or less needs no look at the stored gems.
    return spinPrice <= 0 || CurrencyManager::HasCurrencyValue(CurrencyType::Gem, spinPrice);
}

void WheelController::UpdateRemainingTime() {
    const double remaining = RemainingSeconds();
    // The last second already counts as ready, so the countdown gives way to "Free" instead of
    // reaching zero. StartWheel uses the same limit, so a button that says "Free" does not charge
    // gems.
    if (remaining <= 1.0) {
        const std::string free = Engine::Localization::Current().GetTranslation("Free");
        if (spinButtonText) spinButtonText->SetText(free);
        if (wheelButtonText) wheelButtonText->SetText(free);
        if (rwIcon) rwIcon->SetActive(false);
        if (freeText) freeText->SetActive(true);
        if (spinButton) spinButton->SetInteractable(true);
        _isFreeSpinReady = true;
        if (nextSpinTimeParent) nextSpinTimeParent->SetActive(false);
    } else {
        const std::string text = TimedReward::CountdownText(remaining);
        if (nextSpinTime) nextSpinTime->SetText(text);
        if (wheelButtonText) wheelButtonText->SetText(text);
        if (rwIcon) rwIcon->SetActive(true);
        if (freeText) freeText->SetActive(false);
        // Checked again on each tick, so the button follows gems gained or spent while the
        // countdown runs.
        if (spinButton) spinButton->SetInteractable(CanAffordSpin());
    }
    if (wheelButtonBadge) wheelButtonBadge->SetActive(_isFreeSpinReady);
}

void WheelController::StartWheel() {
    if (IsSpinning() || !pin) return;
    // A spin between free ones is paid for, and only with the gems to pay.
    const bool free = _isFreeSpinReady || RemainingSeconds() <= 1.0;
    if (!free) {
        if (!CanAffordSpin()) return;
        if (spinPrice > 0) CurrencyManager::OnCurrencySpent(CurrencyType::Gem, spinPrice);
    }
    const float from = Engine::QuatToEuler(pin->GetObject().LocalRotation()).z;
    const float range = Engine::Random::Range(rotateRange.x, rotateRange.y);
    // The result is fixed here, before the animation. The sum is not reduced to one turn: from 30
    // with a range of 1500 it is 1530, which GetGift later brings back to 90.
    _resultAngle = from + range;
    // The tween's callbacks hold this reference and test it first, so a step that finds the
    // controller gone does nothing.
    Engine::Ref<WheelController> self(this);
    _spin = Engine::Tween::Value<float>(
                from, from + range, rotateDuration,
                [self](float degrees) {
                    if (self) self->SetPinRotation(degrees);
                },
                this)
                .SetEase(Engine::Ease::InOutCubic)
                .OnComplete([self] {
                    if (!self) return;
                    if (self->nextSpinTimeParent) self->nextSpinTimeParent->SetActive(true);
                    if (self->spinButton) self->spinButton->GetObject().SetActive(true);
                    self->GiveReward();
                });
    // The new wait counts from the start of the spin, not from its end.
    DisableFreeSpin();
    // Hidden while the wheel turns; OnComplete shows it again. The IsSpinning check at the top
    // refuses a second spin in the meantime.
    if (spinButton) spinButton->GetObject().SetActive(false);
}

void WheelController::SetPinRotation(float degrees) {
    if (pin) pin->GetObject().SetLocalRotation(Engine::EulerToQuat(Engine::Vec3(0, 0, degrees)));
}

void WheelController::DisableFreeSpin() {
    _isFreeSpinReady = false;
    // Stays disabled until the next tick, when UpdateRemainingTime decides again from the new wait
    // and the stored gems.
    if (spinButton) spinButton->SetInteractable(false);
    if (wheelButtonBadge) wheelButtonBadge->SetActive(false);
    PlayerPrefKeys::SetLastWheelRewardDate(Engine::DeviceClock::Now());
    EventManager::OnFreeSpinReadyWhen(freeSpinTime.x, freeSpinTime.y, freeSpinTime.z);
}

int WheelController::GetGift(float angle) const {
    float a = std::fmod(angle, 360.0f);
    // fmod keeps the sign of its input, so -30 becomes 330 here and a always ends up from 0 to
    // below 360, give or take rounding.
    if (a < 0) a += 360.0f;
    // Searching from the end finds the last start angle that is exceeded, which needs angles in
    // ascending order. With 0, 45, 90 and 135, an angle of 100 gives index 2, while exactly 90
    // gives index 1, because a start angle belongs to the sector before it.
    for (int i = static_cast<int>(angles.size()) - 1; i >= 0; --i)
        if (a > static_cast<float>(angles[i])) return i;
    // Reached when no start angle is exceeded, such as exactly 0 with a first sector starting at
    // 0, and also when angles is empty.
    return 0;
}

void WheelController::GiveReward() {
    const int index = GetGift(_resultAngle);
    // GetGift never returns a negative index, so only the upper end is checked; this also covers
    // an empty giftData, where even index 0 is out of range.
    if (index >= static_cast<int>(giftData.size())) {
        Engine::Log::Error(GetObject().Path() + ": WheelController.giftData has no gift " +
                           std::to_string(index) + "; the spin pays nothing");
        return;
    }
    const GiftData& gift = giftData[index];
    switch (gift.giftType) {
    case GiftType::Gold:
        TimedReward::PayAtScreenCentre(CurrencyType::Gold, gift.amount);
        break;
    case GiftType::Gem:
        TimedReward::PayAtScreenCentre(CurrencyType::Gem, gift.amount);
        break;
    }
}

} // namespace Game

TR_COMPONENT(Game::WheelController, "WheelController")
