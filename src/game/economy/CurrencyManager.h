// CurrencyManager: the scene's one holder of currency data and the hub of currency news.
// Earnings and spendings are raised here as static events; the currency counters listen, each
// for its own currency, and they are the ones that store amounts. The manager stores nothing.
//
//   CurrencyManager::OnCurrencyEarned(CurrencyType::InGameCurrency, worldPosition, 3, value);
//
// Raising does nothing when nobody listens: news for a currency without a counter is lost.
#pragma once

#include "game/economy/CurrencyData.h"
#include "game/economy/CurrencySaveController.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

#include <cstdint>
#include <string>

namespace Game {

class CurrencyManager : public Engine::Component {
public:
    // The manager created last; null before any and after it is destroyed.
    static CurrencyManager* instance();

    Engine::AssetRef<CurrencyData> currencyData;

    // type, viewport position (0..1 on each screen axis), animatedCurrencyCount, earnedAmount
    static Engine::Event<CurrencyType, Engine::Vec2, int32_t, int32_t>& CurrencyEarnedViewportPosition();
    // type, world position, animatedCurrencyCount, earnedAmount
    static Engine::Event<CurrencyType, Engine::Vec3, int32_t, int32_t>& CurrencyEarnedWorldPosition();
    // type, earnedAmount
    static Engine::Event<CurrencyType, int32_t>& CurrencyEarned();
    // type, spentAmount
    static Engine::Event<CurrencyType, int32_t>& CurrencySpent();

    static void OnCurrencyEarned(CurrencyType currencyType, Engine::Vec2 viewportPosition,
                                 int32_t animatedCurrencyCount, int32_t earnedAmount);
    static void OnCurrencyEarned(CurrencyType currencyType, Engine::Vec3 worldPosition,
                                 int32_t animatedCurrencyCount, int32_t earnedAmount);
    static void OnCurrencyEarned(CurrencyType currencyType, int32_t earnedAmount);
    static void OnCurrencySpent(CurrencyType currencyType, int32_t spentAmount);

    static bool HasCurrencyValue(CurrencyType currencyType, int32_t currencyAmount);

    // The stored amount; 0 when nothing is stored.
    int32_t GetCurrencyValue(CurrencyType currencyType) const;
    // The entry of a currency, or null (with one error line) when the data has none.
    const CurrencyDataContainer* GetCurrencyContainer(CurrencyType currencyType) const;
    // "" when the currency has no entry.
    std::string GetCurrencyIcon(CurrencyType currencyType) const;
    // Null when the currency has no entry or no template.
    std::shared_ptr<Engine::Template> GetCurrencyTemplate(CurrencyType currencyType) const;

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<CurrencyManager>& t);

    // Drops every listener and the instance (tests, between runs).
    static void Clear();
};

} // namespace Game
