/*
 * Runs the reward dial from opening to payment. AnimateOpen scales the dial in and then starts an
 * endless arrow swing; each tween step goes through OnArrow, which keeps _slot and _multiplier in
 * line with the angle and refreshes the labels. Claim and skip both end in PayAsGold, which only
 * stores the amount and waits for the game state to become Menu, and then in ReturnMenu, which
 * asks for that state. The payment therefore has to be queued before the menu is requested.
 */
#include "game/results/RewardMultiplier.h"

#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencySaveController.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/retention/DailyMissionsController.h"
#include "game/services/AudioRequest.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Analytics.h"
#include "platform/services/Culture.h"
#include "platform/ui/UiTweens.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>

namespace Game {

using Engine::Tween;
using Engine::Vec3;

namespace {
void SetZ(Engine::SceneObject& object, float degrees) {
    object.SetLocalEulerAngles(Vec3(0.0f, 0.0f, degrees));
}
} // namespace

// ---------------------------------------------------------------- item

void RewardMultiplierItem::Reflect(Engine::TypeBuilder<RewardMultiplierItem>& t) {
    t.Field("multiplierText", &RewardMultiplierItem::multiplierText);
}

void RewardMultiplierItem::SetMultiplier(float multiplier) {
    if (multiplierText) multiplierText->SetText(RewardMultiplier::FormatMultiplier(multiplier));
}

// ---------------------------------------------------------------- pure rules

int RewardMultiplier::SlotForAngle(float angle, int previous) {
    // The sign is dropped to test the distance from the centre and used again to pick the side.
    // Limits belong to the inner slot: 12 gives slot 2, 30 gives slot 1, -30 gives slot 3, and -45
    // gives slot 4. The outer limit includes 50 itself, so the default swing of 50 to -50 stays on
    // the dial at both ends.
    const float a = std::fabs(angle);
    if (a <= 12) return 2;
    if (a <= 40) return angle > 0 ? 1 : 3;
    if (a <= 50) return angle > 0 ? 0 : 4;
    return previous; // beyond the dial (and NaN): the slot stays
}

std::string RewardMultiplier::FormatMultiplier(float multiplier) {
    char buffer[48];
    // The g format drops trailing zeros, so 2.0 prints as 2 and 1.5 as 1.5. The point is then
    // exchanged for the culture's separator, which turns 1.5 into 1,5X where a comma is used.
    std::snprintf(buffer, sizeof buffer, "%.7g", static_cast<double>(multiplier));
    std::string text(buffer);
    const char separator = Engine::Culture::Current().DecimalSeparator();
    for (char& c : text)
        if (c == '.') c = separator;
    return text + "X";
}

int32_t RewardMultiplier::Reward(int32_t base, float multiplier) {
    // Single precision, as the dial shows it: 100 x 1.15 is 115, not 114.
    const float product = static_cast<float>(base) * multiplier;
    // NaN fails every comparison below and would reach the integer cast, where the result is
    // undefined, so it is handled first.
    if (std::isnan(product)) return 0;
    // As a float the int32 maximum rounds up to 2147483648, one more than an int32_t holds. The
    // test therefore has to include equality, or that value would reach the cast and overflow.
    if (product >= static_cast<float>(std::numeric_limits<int32_t>::max()))
        return std::numeric_limits<int32_t>::max();
    if (product <= static_cast<float>(std::numeric_limits<int32_t>::min()))
        return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(product);
}

// ---------------------------------------------------------------- set-up

void RewardMultiplier::Reflect(Engine::TypeBuilder<RewardMultiplier>& t) {
    t.Field("arrow", &RewardMultiplier::arrow)
        .Field("rewardedIcon", &RewardMultiplier::rewardedIcon)
        .Field("freeText", &RewardMultiplier::freeText)
        .Field("multiplierText", &RewardMultiplier::multiplierText)
        .Field("claimButton", &RewardMultiplier::claimButton)
        .Field("skipButton", &RewardMultiplier::skipButton)
        .Field("skipButtonText", &RewardMultiplier::skipButtonText)
        .Field("claimButtonText", &RewardMultiplier::claimButtonText)
        .Field("items", &RewardMultiplier::items)
        .Field("goldEarned", &RewardMultiplier::goldEarned)
        .Field("rewardMultipliers", &RewardMultiplier::rewardMultipliers)
        .Field("rotateAngle", &RewardMultiplier::rotateAngle);
}

void RewardMultiplier::OnStart() {
    // The dial waits hidden until the success screen opens it; when it was opened before its
    // first frame (the screen came up at once) it stays open.
    if (_setUp) return;
    GetObject().SetActive(false);
    SetUp();
}

// Runs once, from whichever comes first of OnStart and AnimateOpen. The flag keeps the click
// handlers from being added twice, which would pay twice for one press. It also tells OnStart that
// the dial is already open and must not be hidden.
void RewardMultiplier::SetUp() {
    if (_setUp) return;
    _setUp = true;
    if (rewardMultipliers.size() < SlotCount)
        Engine::Log::Error(GetObject().Path() + ": RewardMultiplier.rewardMultipliers has " +
                           std::to_string(rewardMultipliers.size()) + " entries, needs " +
                           std::to_string(SlotCount) + "; missing slots pay x1");
    SetMultiplierItems();
    if (skipButton) {
        skipButton->onClick.Add(this, [this] { SkipReward(); });
        ExtensionMethod::PlayButtonClickSound(*skipButton);
    }
    if (claimButton) {
        claimButton->onClick.Add(this, [this] { ClaimReward(); });
        ExtensionMethod::PlayButtonClickSound(*claimButton);
    }
}

void RewardMultiplier::OnDestroy() {
    _arrowTween.Kill();
    EventManager::GameStateChanged().Remove(this);
    if (skipButton) skipButton->onClick.Remove(this);
    if (claimButton) claimButton->onClick.Remove(this);
}

// A slot without an entry pays the plain amount. With three multipliers configured, slots 3 and 4
// return 1, so a base of 100 stays 100 there.
float RewardMultiplier::MultiplierOf(int slot) const {
    if (slot < 0 || slot >= static_cast<int>(rewardMultipliers.size())) return 1.0f;
    return rewardMultipliers[static_cast<size_t>(slot)];
}

void RewardMultiplier::SetMultiplierItems() {
    if (items.size() > rewardMultipliers.size())
        Engine::Log::Error(GetObject().Path() + ": RewardMultiplier.items has " +
                           std::to_string(items.size()) + " slot labels for " +
                           std::to_string(rewardMultipliers.size()) +
                           " multipliers; the extra labels stay as they are");
    // Stops at the shorter list, so neither extra labels nor extra multipliers are read out of
    // range. Empty label references are skipped.
    for (size_t i = 0; i < items.size() && i < rewardMultipliers.size(); ++i)
        if (items[i]) items[i]->SetMultiplier(rewardMultipliers[i]);
}

// ---------------------------------------------------------------- open and swing

void RewardMultiplier::FillData() {
    // Resets the base amount that both the claim label and the payment are computed from, so it
    // belongs before the dial opens.
    _originalGold = BaseGold;
    if (goldEarned) goldEarned->SetText(std::to_string(_originalGold));
}

void RewardMultiplier::RotateAngle(int angle) {
    if (arrow) SetZ(arrow->GetObject(), static_cast<float>(angle));
}

// SetUp comes first because the dial can be opened before its own OnStart has run. The object is
// then made active, and the swing starts only when the scale-in completes.
void RewardMultiplier::AnimateOpen() {
    SetUp();
    Engine::SceneObject& self = GetObject();
    self.SetActive(true);

    // The stored flag picks one of two exclusive looks: the free text before the first claim, the
    // rewarded icon after it.
    const bool used = PlayerPrefKeys::GetDidClaimRewardMultiplier();
    if (rewardedIcon) rewardedIcon->SetEnabled(used);
    if (freeText) freeText->SetEnabled(!used);
    if (arrow) SetZ(arrow->GetObject(), rotateAngle.x);

    // The scale set in the scene is the tween's target, so it has to be read before it is
    // overwritten with zero. The claim button below follows the same order.
    const Vec3 scale = self.LocalScale();
    self.SetLocalScale(Vec3(0.0f));
    Engine::Ref<RewardMultiplier> me(this);
    Tween::Scale(self, scale, 0.4f).SetEase(Engine::Ease::OutBack).OnComplete([me] {
        if (me) me->AnimateArrow();
    });

    if (claimButton) {
        Engine::SceneObject& claim = claimButton->GetObject();
        const Vec3 claimScale = claim.LocalScale();
        claim.SetLocalScale(Vec3(0.0f));
        Tween::Scale(claim, claimScale, 0.3f).SetDelay(0.4f);
    }

    // The skip button is switched off and its text made transparent now; two seconds later the
    // button becomes active and the text fades in over one second.
    if (skipButton) skipButton->GetObject().SetActive(false);
    if (skipButtonText) skipButtonText->SetAlpha(0.0f);
    Tween::DelayedCall(2.0f, [me] {
        if (!me) return;
        if (me->skipButton) me->skipButton->GetObject().SetActive(true);
        if (me->skipButtonText) Engine::UI::UiTween::Fade(*me->skipButtonText, 1.0f, 1.0f);
    }).SetTarget(*this);
}

// Any earlier swing is killed first, or two tweens would turn the same arrow. The Yoyo loop with
// -1 runs back and forth without end, 2.25 s each way, until ReturnMenu or OnDestroy kills it.
void RewardMultiplier::AnimateArrow() {
    _arrowTween.Kill();
    // OnArrow looks up a multiplier only when the slot changes. The swing starts at 50 degrees by
    // default, which is slot 0 already, so that slot's multiplier has to be loaded here.
    _slot = 0;
    _multiplier = MultiplierOf(0);
    Engine::Ref<RewardMultiplier> me(this);
    _arrowTween = Tween::Value<float>(
                      rotateAngle.x, rotateAngle.y, 2.25f,
                      [me](float v) {
                          if (me) me->OnArrow(v);
                      },
                      this)
                      .SetEase(Engine::Ease::InOutSine)
                      .SetLoops(-1, Tween::LoopType::Yoyo);
}

// Runs on each step of the swing. The claim label uses the same Reward call and the same fields as
// PayClaim, so the number on the button is the one that gets paid: base 100 in a 1.5 slot reads
// 150.
void RewardMultiplier::OnArrow(float angle) {
    if (arrow) SetZ(arrow->GetObject(), angle);
    const int slot = SlotForAngle(angle, _slot);
    if (slot != _slot) {
        _slot = slot;
        _multiplier = MultiplierOf(slot);
    }
    if (multiplierText) multiplierText->SetText(FormatMultiplier(_multiplier));
    if (claimButtonText) claimButtonText->SetText(std::to_string(Reward(_originalGold, _multiplier)));
}

// ---------------------------------------------------------------- pay

void RewardMultiplier::ClaimReward() {
    // The flag is read before PayClaim sets it, so the first claim goes straight to payment and
    // later ones send the design event on the way.
    if (PlayerPrefKeys::GetDidClaimRewardMultiplier()) {
        ClaimGoldReward();
        return;
    }
    PayClaim();
}

void RewardMultiplier::ClaimGoldReward() {
    Engine::AnalyticsClient::Current().DesignEvent("GoldMultiplierRewardedClaimed");
    PayClaim();
}

void RewardMultiplier::PayClaim() {
    // The reward is fixed at the press. The arrow tween is still alive until ReturnMenu, but later
    // changes of _multiplier no longer touch this amount.
    const int32_t reward = Reward(_originalGold, _multiplier);
    PayAsGold(reward);
    ShowGold(_originalGold, reward);
    AudioRequest::RequestAudio(AudioType::MultiplierClaimed);
    PlayerPrefKeys::SetDidClaimRewardMultiplier(true);
}

// Counts the gold label from the base to the reward in half a second, holds it for one second and
// then returns to the menu. This is display only; the amount was already queued by PayAsGold.
void RewardMultiplier::ShowGold(int32_t originalGold, int32_t reward) {
    Engine::Ref<Engine::UI::Text> label = goldEarned;
    Engine::Ref<RewardMultiplier> me(this);
    auto count = Tween::Value<float>(
                     static_cast<float>(originalGold), static_cast<float>(reward), 0.5f,
                     [label](float v) {
                         if (label) label->SetText(std::to_string(static_cast<int32_t>(v)));
                     },
                     this)
                     .SetEase(Engine::Ease::Linear);
    Tween::Sequence()
        .Append(count)
        .AppendInterval(1.0f)
        .AppendCallback([me] {
            if (me) me->ReturnMenu();
        })
        .SetTarget(*this);
    // The count keeps running while the dial is hidden.
    GetObject().SetActive(false);
}

void RewardMultiplier::SkipReward() {
    // Queued first: PayAsGold reacts to the change to Menu, and a listener added after that change
    // would miss it.
    PayAsGold(_originalGold);
    ReturnMenu();
}

// Holds gold until the menu state arrives. Only the first call adds a listener; further calls
// before the menu raise the waiting sum, so 100 and then 150 are paid together as 250.
void RewardMultiplier::PayAsGold(int32_t amount) {
    if (!_paymentPending)
        EventManager::GameStateChanged().Add(this, [this](GameState, GameState newState) {
            if (newState != GameState::Menu) return;
            // The listener serves one return to the menu. It removes itself and clears the flag,
            // so a later payment can register again.
            EventManager::GameStateChanged().Remove(this);
            _paymentPending = false;
            // The waiting sum is taken and zeroed in one step before anything is paid out, so the
            // same gold cannot be paid a second time.
            const int32_t paid = std::exchange(_goldToPay, 0);
            // The coins are what the player watches arrive; the amount lands with them.
            if (paid > 0) {
                CurrencyManager::OnCurrencyEarned(CurrencyType::Gold, Engine::Vec2(0.5f, 0.5f), PaidCoins,
                                                  paid);
                DailyMissionsController::CountEarnedGold(paid);
            }
        });
    _paymentPending = true;
    _goldToPay = CurrencySaveController::SaturatingAdd(_goldToPay, amount);
}

void RewardMultiplier::ReturnMenu() {
    // The swing loops forever and would keep running on a hidden dial, so it is stopped before the
    // object is switched off.
    _arrowTween.Kill();
    GetObject().SetActive(false);
    if (GameManager* manager = GameManager::Instance()) manager->ReturnMenu();
}

} // namespace Game

TR_COMPONENT(Game::RewardMultiplierItem, "RewardMultiplierItem")
TR_COMPONENT(Game::RewardMultiplier, "RewardMultiplier")
