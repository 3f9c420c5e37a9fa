/*
 * Passes currency news from whoever raises it to the counters, and answers questions about
 * balances and currency data. The OnCurrencyEarned overloads pick the event by the kind of
 * position: a Vec2 goes to the viewport event, a Vec3 to the world event, and no position to the
 * event that carries no coin count. The events are function-level statics, so raising news needs
 * no manager in the scene, while data lookups need one with its data asset set. Balances are read
 * from the store on each call.
 */
#include "game/economy/CurrencyManager.h"

#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"

namespace Game {

namespace {
Engine::Ref<CurrencyManager>& Instance() {
    static Engine::Ref<CurrencyManager> manager;
    return manager;
}
} // namespace

TR_STATIC_RESET([] { CurrencyManager::Clear(); })

void CurrencyManager::Reflect(Engine::TypeBuilder<CurrencyManager>& t) {
    t.Field("currencyData", &CurrencyManager::currencyData);
}

CurrencyManager* CurrencyManager::instance() {
    return Instance().Get();
}

Engine::Event<CurrencyType, Engine::Vec2, int32_t, int32_t>&
CurrencyManager::CurrencyEarnedViewportPosition() {
    static Engine::Event<CurrencyType, Engine::Vec2, int32_t, int32_t> event;
    return event;
}
Engine::Event<CurrencyType, Engine::Vec3, int32_t, int32_t>& CurrencyManager::CurrencyEarnedWorldPosition() {
    static Engine::Event<CurrencyType, Engine::Vec3, int32_t, int32_t> event;
    return event;
}
Engine::Event<CurrencyType, int32_t>& CurrencyManager::CurrencyEarned() {
    static Engine::Event<CurrencyType, int32_t> event;
    return event;
}
Engine::Event<CurrencyType, int32_t>& CurrencyManager::CurrencySpent() {
    static Engine::Event<CurrencyType, int32_t> event;
    return event;
}

void CurrencyManager::Clear() {
    CurrencyEarnedViewportPosition().Clear();
    CurrencyEarnedWorldPosition().Clear();
    CurrencyEarned().Clear();
    CurrencySpent().Clear();
    Instance().Reset();
}

void CurrencyManager::OnCurrencyEarned(CurrencyType currencyType, Engine::Vec2 viewportPosition,
                                       int32_t animatedCurrencyCount, int32_t earnedAmount) {
    CurrencyEarnedViewportPosition().Invoke(currencyType, viewportPosition, animatedCurrencyCount,
                                            earnedAmount);
}

void CurrencyManager::OnCurrencyEarned(CurrencyType currencyType, Engine::Vec3 worldPosition,
                                       int32_t animatedCurrencyCount, int32_t earnedAmount) {
    CurrencyEarnedWorldPosition().Invoke(currencyType, worldPosition, animatedCurrencyCount, earnedAmount);
}

void CurrencyManager::OnCurrencyEarned(CurrencyType currencyType, int32_t earnedAmount) {
    CurrencyEarned().Invoke(currencyType, earnedAmount);
}

// The balance is not checked here, and the counter subtracts `spentAmount`, so a spending is
// passed as a positive number.
void CurrencyManager::OnCurrencySpent(CurrencyType currencyType, int32_t spentAmount) {
    CurrencySpent().Invoke(currencyType, spentAmount);
}

bool CurrencyManager::HasCurrencyValue(CurrencyType currencyType, int32_t currencyAmount) {
    // Reads the store, which coins still in flight have not reached: with 100 stored and 50
    // flying, 120 is refused. InGameCurrency reads as 0, so only amounts of 0 or less pass for it.
    return CurrencySaveController::HasCurrencyAmount(currencyType, currencyAmount);
}

int32_t CurrencyManager::GetCurrencyValue(CurrencyType currencyType) const {
    return CurrencySaveController::GetCurrentAmount(currencyType, 0);
}

const CurrencyDataContainer* CurrencyManager::GetCurrencyContainer(CurrencyType currencyType) const {
    if (currencyData) {
        auto it = currencyData->find(currencyType);
        if (it != currencyData->end()) return &it->second;
    }
    // Reached both when no data asset is set and when the asset lacks the entry; the text put in
    // front of the message tells the two apart.
    std::string file =
        currencyData ? "content/" + currencyData->assetPath : std::string("(no currency data)");
    Engine::Log::Error(file + ": CurrencyManager.currencyData has no entry for currency " +
                       Engine::EnumToString(currencyType) + " (on '" + GetObject().Path() + "')");
    return nullptr;
}

std::string CurrencyManager::GetCurrencyIcon(CurrencyType currencyType) const {
    const CurrencyDataContainer* container = GetCurrencyContainer(currencyType);
    return container ? container->icon : std::string();
}

std::shared_ptr<Engine::Template> CurrencyManager::GetCurrencyTemplate(CurrencyType currencyType) const {
    const CurrencyDataContainer* container = GetCurrencyContainer(currencyType);
    return container ? container->currencyTemplate.asset : nullptr;
}

void CurrencyManager::OnCreate() {
    Instance() = Engine::Ref<CurrencyManager>(this);
}

void CurrencyManager::OnDestroy() {
    // A newer manager may have taken the slot before this one is destroyed; resetting it without
    // the test would drop the reference to that newer one.
    if (Instance().Get() == this) Instance().Reset();
}

} // namespace Game

TR_COMPONENT(Game::CurrencyManager, "CurrencyManager")
TR_DATA_ASSET(Game::CurrencyData, "CurrencyData")
