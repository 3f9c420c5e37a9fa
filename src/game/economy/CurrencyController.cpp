/*
 * Turns currency events into a balance, a label text and a burst of coins. OnCreate subscribes to
 * the four events, Init loads the stored balance and sets up the icon and the coin template, and
 * OnDestroy unsubscribes. Both kinds of positioned earning end in FlyIn, which animates the coins
 * and schedules a single AddCurrencyNoAnim; plain earnings and spendings reach that method at
 * once. There `_currencyAmount`, the store and the label are updated, in that order.
 */
#include "game/economy/CurrencyController.h"

#include "game/economy/BigNumberConverter.h"
#include "game/economy/CurrencyManager.h"
#include "game/services/AudioRequest.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/SceneObject.h"
#include "platform/services/PreferenceStore.h"
#include "platform/tween/Tween.h"

namespace Game {

using Engine::SceneObject;
using Engine::Tween;
using Engine::Vec2;
using Engine::Vec3;

void CurrencyController::Reflect(Engine::TypeBuilder<CurrencyController>& t) {
    t.Field("currencyPool", &CurrencyController::currencyPool)
        .Field("scaleEase", &CurrencyController::scaleEase)
        .Field("moveData", &CurrencyController::moveData)
        .Field("currencyType", &CurrencyController::currencyType);
}

void CurrencyController::OnCreate() {
    CurrencyManager::CurrencyEarnedViewportPosition().Add(
        this, [this](CurrencyType type, Vec2 point, int32_t count, int32_t amount) {
            AddCurrency(type, point, count, amount);
        });
    CurrencyManager::CurrencyEarnedWorldPosition().Add(
        this, [this](CurrencyType type, Vec3 point, int32_t count, int32_t amount) {
            AddCurrency(type, point, count, amount);
        });
    CurrencyManager::CurrencyEarned().Add(
        this, [this](CurrencyType type, int32_t amount) { AddCurrencyNoAnim(type, amount); });
    CurrencyManager::CurrencySpent().Add(
        this, [this](CurrencyType type, int32_t amount) { SpendCurrency(type, amount); });
}

void CurrencyController::OnDestroy() {
    // The events outlive every counter; a listener left behind would call a freed counter.
    CurrencyManager::CurrencyEarnedViewportPosition().Remove(this);
    CurrencyManager::CurrencyEarnedWorldPosition().Remove(this);
    CurrencyManager::CurrencyEarned().Remove(this);
    CurrencyManager::CurrencySpent().Remove(this);
}

void CurrencyController::OnStart() {
    Init();
}

void CurrencyController::Init() {
    CurrencyManager* manager = CurrencyManager::instance();
    _currencyAmount = manager ? manager->GetCurrencyValue(currencyType)
                              : CurrencySaveController::GetCurrentAmount(currencyType, 0);
    if (_currencyAmount < 0 && !CurrencySaveController::GetKey(currencyType).empty()) {
        // The game never spends more than a balance holds, so a stored balance below 0 is damage.
        Engine::PreferenceStore::Current().ReportBadValue(
            CurrencySaveController::GetKey(currencyType),
            "stored balance " + std::to_string(_currencyAmount) + " is below 0; the counter starts at 0");
        _currencyAmount = 0;
        CurrencySaveController::SetCurrencyAmount(currencyType, 0);
    }
    // The label is set before the manager is tested, so the balance shows even in a scene without
    // one.
    UpdateMoneyText();
    if (!manager) {
        Engine::Log::Error(GetObject().Path() +
                           ": CurrencyController found no CurrencyManager in the scene; " +
                           Engine::EnumToString(currencyType) + " keeps its pool's coin and no icon");
        return;
    }
    // The lookup logs its own error when the entry is missing. Leaving here keeps the icon and
    // template getters, which repeat the lookup, from logging the same error again.
    if (!manager->GetCurrencyContainer(currencyType)) return;
    if (onIconChanged) onIconChanged(manager->GetCurrencyIcon(currencyType));
    if (currencyPool)
        if (auto coin = manager->GetCurrencyTemplate(currencyType))
            currencyPool->SetPoolObject(std::move(coin));
}

void CurrencyController::AddCurrency(CurrencyType type, Vec2 viewportPosition, int32_t animatedCurrencyCount,
                                     int32_t earnedAmount) {
    if (type != currencyType) return;
    AddCurrencyViewPortPoint(viewportPosition, animatedCurrencyCount, earnedAmount);
}

void CurrencyController::AddCurrency(CurrencyType type, Vec3 worldPosition, int32_t animatedCurrencyCount,
                                     int32_t earnedAmount) {
    if (type != currencyType) return;
    AddCurrencyWorldPosition(worldPosition, animatedCurrencyCount, earnedAmount);
}

void CurrencyController::AddCurrencyNoAnim(CurrencyType type, int32_t earnedAmount) {
    if (type != currencyType) return;
    AddCurrencyNoAnim(earnedAmount);
}

void CurrencyController::SpendCurrency(CurrencyType type, int32_t spentAmount) {
    if (type != currencyType) return;
    // A spending is an earning with the sign turned: 30 spent from 100 adds -30 and leaves 70.
    // INT32_MIN has no positive counterpart in 32 bits, so it becomes INT32_MAX instead of
    // overflowing.
    AddCurrencyNoAnim(spentAmount == INT32_MIN ? INT32_MAX : -spentAmount);
}

void CurrencyController::AddCurrencyWorldPosition(Vec3 worldPosition, int32_t count, int32_t added) {
    Vec3 start = worldPointToPool ? worldPointToPool(worldPosition) : Vec3(0.0f);
    FlyIn(start, count, added, Engine::Ease::InSine, 0.3f);
}

void CurrencyController::AddCurrencyViewPortPoint(Vec2 viewPortPoint, int32_t count, int32_t added) {
    Vec3 start = viewportPointToPool ? viewportPointToPool(viewPortPoint) : Vec3(0.0f);
    FlyIn(start, count, added, Engine::Ease::InCubic, 0.4f);
}

void CurrencyController::FlyIn(Vec3 startPoint, int32_t count, int32_t added, Engine::Ease::Type flightEase,
                               float shrinkTo) {
    // The flight ends at z 0 and the spread adds no depth, so starting at z 0 keeps the coin in
    // the plane of the pool parent throughout.
    startPoint.z = 0;
    Engine::Ref<ObjectPool> pool = currencyPool;
    for (int32_t i = 0; pool && i < count; ++i) {
        SceneObject* item = pool->GetObjectFromPool();
        // No coin means the pool could not make one; stopping avoids a further failed try for each
        // remaining coin, and the amount below is still scheduled.
        if (!item) break;
        item->SetLocalPosition(startPoint);
        Vec2 spread = Engine::Random::InsideUnitCircle() * moveData.spawnRange;
        Engine::Ref<SceneObject> coin(item);
        // The spread is relative to the start point, the flight absolute to the local origin: from
        // (100, 0) with a spread of (40, -20) the coin goes to (140, -20), then to (0, 0). Coin i
        // waits i * 0.01 s, so the tenth starts 0.09 s after the first.
        auto sequence = Tween::Sequence();
        sequence
            .Append(Tween::MoveLocal(*item, Vec3(spread.x, spread.y, 0.0f), moveData.spawnDuration)
                        .SetRelative()
                        .SetEase(Engine::Ease::InOutSine))
            .Append(Tween::MoveLocal(*item, Vec3(0.0f), moveData.UIMoveDurtaion).SetEase(flightEase))
            .AppendCallback([pool, coin, i] {
                // Each coin rings a little higher than the one before it.
                AudioRequest::RequestAudio(AudioType::CoinLanded,
                                           1.0f + 0.015f * static_cast<float>(std::min(i, 20)));
                // This runs long after FlyIn has returned, so the lambda holds references of its
                // own and tests them: the pool or the coin may be gone by then.
                if (pool && coin) pool->SendToPool(*coin, true);
            })
            .SetDelay(static_cast<float>(i) * 0.01f)
            .SetTarget(*item);
        auto shrink = Tween::Scale(*item, shrinkTo, moveData.scaleDuration);
        if (!scaleEase.keys.empty()) shrink.SetEase(scaleEase);
    }
    // The amount lands once, when the burst is over (also with no coin at all).
    Tween::DelayedCall(moveData.spawnDuration + moveData.UIMoveDurtaion, [this, added] {
        AddCurrencyNoAnim(added);
    }).SetTarget(*this);
}

void CurrencyController::AddCurrencyNoAnim(int32_t amount) {
    // The sum builds on the amount held here, not on the stored one, so a value from
    // SetCurrentAmount is the base of the next change. It stops at the 32-bit limits instead of
    // wrapping.
    _currencyAmount = CurrencySaveController::SaturatingAdd(_currencyAmount, amount);
    CurrencySaveController::SetCurrencyAmount(currencyType, _currencyAmount);
    UpdateMoneyText();
}

void CurrencyController::SetCurrentAmount(int32_t value) {
    _currencyAmount = value;
    // 1500 shows as 1500 here, where UpdateMoneyText would show 1.5K.
    ShowText(std::to_string(value));
}

void CurrencyController::UpdateMoneyText() {
    ShowText(BigNumberConverter::ConvertBigNumber(static_cast<float>(_currencyAmount), ""));
}

void CurrencyController::ShowText(std::string text) {
    // The text is kept before the callback runs, so a listener that asks ShownText() already gets
    // the new one.
    _shownText = std::move(text);
    if (onTextChanged) onTextChanged(_shownText);
}

} // namespace Game

TR_COMPONENT(Game::CurrencyController, "CurrencyController")
