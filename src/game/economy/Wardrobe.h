// Wardrobe: what the player owns from the shop and what is worn, one runner look and one cup style
// at a time. Kept in the preference store: "ShopOwned" (the ids bought, comma-separated),
// "WornRunnerLook" and "WornCupStyle". The free first look of each kind is always owned; a worn id
// that is no longer sold or not owned reads as that free look.
//
// Buying spends through the currency store's spend event (the counters of that currency take the
// price off and store the balance), then records the item as owned and wears it, all within one
// frame, so the game loop's one store flush a frame writes the payment and the purchase together.
#pragma once

#include "game/economy/ShopCatalog.h"
#include "platform/core/Event.h"

#include <string>
#include <vector>

namespace Game {

class Wardrobe {
public:
    enum class BuyResult { Bought, AlreadyOwned, NotEnough, NotForSale };

    Wardrobe() = delete;

    static bool IsOwned(const ShopCatalog& catalog, const ShopItem& item);
    static const ShopItem* Worn(const ShopCatalog& catalog, ShopItem::Kind kind);
    static bool IsWorn(const ShopCatalog& catalog, const ShopItem& item);
    // Not enough of the price's currency, owned already, or an item the catalogue does not sell:
    // nothing changes.
    static BuyResult Buy(const ShopCatalog& catalog, const ShopItem& item);
    // False (nothing changes) for an item not owned.
    static bool Wear(const ShopCatalog& catalog, const ShopItem& item);
    // The ids bought, in the order they were bought.
    static std::vector<std::string> OwnedIds();

    // Raised after a purchase or a change of what is worn.
    static Engine::Event<>& Changed();

    static constexpr const char* OwnedKey = "ShopOwned";
    static constexpr const char* WornRunnerKey = "WornRunnerLook";
    static constexpr const char* WornCupKey = "WornCupStyle";
};

} // namespace Game
