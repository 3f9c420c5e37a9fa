/*
 * Works out what is owned and worn from strings in the preference store, read afresh on each call,
 * so there is no cached state to keep in step. Items are matched by address as well as by id, so
 * callers must pass an element of the catalogue itself, not a copy. Buying and wearing write the
 * store first and raise the change event last.
 */
#include "game/economy/Wardrobe.h"

#include "game/economy/CurrencyManager.h"
#include "game/economy/CurrencySaveController.h"
#include "platform/core/Log.h"
#include "platform/core/Statics.h"
#include "platform/services/PreferenceStore.h"

#include <algorithm>

namespace Game {

namespace {

const char* WornKey(ShopItem::Kind kind) {
    return kind == ShopItem::Kind::CupStyle ? Wardrobe::WornCupKey : Wardrobe::WornRunnerKey;
}

// Find returns the first item with the id, so a copy, or a later item repeating an id, does not
// count as sold.
bool Sells(const ShopCatalog& catalog, const ShopItem& item) {
    return catalog.Find(item.id) == &item;
}

} // namespace

TR_STATIC_RESET([] { Wardrobe::Changed().Clear(); });

Engine::Event<>& Wardrobe::Changed() {
    static Engine::Event<> changed;
    return changed;
}

std::vector<std::string> Wardrobe::OwnedIds() {
    std::string text = Engine::PreferenceStore::Current().GetString(OwnedKey, "");
    std::vector<std::string> ids;
    size_t start = 0;
    // For "a,b" the first pass takes "a" and moves start to 2, the second finds no comma, takes
    // "b" and stops. With "a," start equals the size, where substr still gives an empty piece,
    // which is dropped.
    while (start <= text.size()) {
        size_t comma = text.find(',', start);
        std::string id = text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        if (!id.empty()) ids.push_back(std::move(id));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    return ids;
}

bool Wardrobe::IsOwned(const ShopCatalog& catalog, const ShopItem& item) {
    if (catalog.Default(item.kind) == &item) return true;
    std::vector<std::string> owned = OwnedIds();
    return std::find(owned.begin(), owned.end(), item.id) != owned.end();
}

const ShopItem* Wardrobe::Worn(const ShopCatalog& catalog, ShopItem::Kind kind) {
    std::string id = Engine::PreferenceStore::Current().GetString(WornKey(kind), "");
    const ShopItem* item = id.empty() ? nullptr : catalog.Find(id);
    // The kind is checked too, so a cup id stored under the runner key falls back to the default.
    if (item && item->kind == kind && IsOwned(catalog, *item)) return item;
    return catalog.Default(kind);
}

bool Wardrobe::IsWorn(const ShopCatalog& catalog, const ShopItem& item) {
    return Worn(catalog, item.kind) == &item;
}

Wardrobe::BuyResult Wardrobe::Buy(const ShopCatalog& catalog, const ShopItem& item) {
    if (!Sells(catalog, item)) return BuyResult::NotForSale;
    if (IsOwned(catalog, item)) return BuyResult::AlreadyOwned;
    if (!CurrencyManager::HasCurrencyValue(item.currency, item.price)) return BuyResult::NotEnough;
    // Read before the spend event, whose listeners may change the stored balance.
    const int32_t before = CurrencySaveController::GetCurrentAmount(item.currency, 0);
    CurrencyManager::OnCurrencySpent(item.currency, item.price);
    // Without a counter of that currency in the scene nobody took the price off: the store does.
    const int32_t expected = CurrencySaveController::SaturatingAdd(before, -item.price);
    if (CurrencySaveController::GetCurrentAmount(item.currency, 0) != expected) {
        Engine::Log::Warning("Shop: no " + Engine::EnumToString(item.currency) +
                             " counter took the price of \"" + item.id + "\"; it is taken from the store");
        CurrencySaveController::SetCurrencyAmount(item.currency, expected);
    }
    std::string owned = Engine::PreferenceStore::Current().GetString(OwnedKey, "");
    Engine::PreferenceStore::Current().SetString(OwnedKey, owned.empty() ? item.id : owned + "," + item.id);
    Engine::PreferenceStore::Current().SetString(WornKey(item.kind), item.id);
    // Raised after both writes, so a listener that asks what is worn gets the new item.
    Changed().Invoke();
    return BuyResult::Bought;
}

bool Wardrobe::Wear(const ShopCatalog& catalog, const ShopItem& item) {
    if (!Sells(catalog, item) || !IsOwned(catalog, item)) return false;
    Engine::PreferenceStore::Current().SetString(WornKey(item.kind), item.id);
    Changed().Invoke();
    return true;
}

} // namespace Game
