// ShopCatalog: what the shop sells, a data asset ("Data/ShopItems"): runner looks (a skin colour
// for the body and legs, and a hat, all drawn in code) and cup styles (the look of every cup's
// glass). The first item of each kind costs nothing and is owned from the start: it is what a new
// player wears. Item ids are stored in the player's list of owned items, so a shipped id never
// changes.
#pragma once

#include "game/economy/CurrencySaveController.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Material.h"
#include "platform/render/Mesh.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

struct ShopItem {
    enum class Kind { RunnerLook = 0, CupStyle = 1 };
    TR_NESTED_ENUM(Kind, {"RunnerLook", 0}, {"CupStyle", 1})

    std::string id;
    Kind kind = Kind::RunnerLook;
    std::string title;
    int32_t price = 0;
    CurrencyType currency = CurrencyType::Gold;
    // A runner look: the body's material (empty: the runner as authored) and its hat (none when empty).
    Engine::AssetRef<Engine::Material> skin;
    Engine::MeshRef hat;
    // A cup style: its glass values restyle every cup (empty: the glass as authored).
    Engine::AssetRef<Engine::Material> glass;
    // The shop card's picture: the body's or the glass's colour, and the hat's sprite ("" for none).
    Engine::Color previewColor{1.0f};
    std::string previewHat;

    static void Reflect(Engine::TypeBuilder<ShopItem>& t);
};

class ShopCatalog : public Engine::DataAsset {
public:
    using Kind = ShopItem::Kind;

    std::vector<ShopItem> items;

    const ShopItem* Find(std::string_view id) const;
    // The free look of a kind (the first of it); null when the catalogue has none.
    const ShopItem* Default(Kind kind) const;
    std::vector<const ShopItem*> OfKind(Kind kind) const;
    // The faults of the data, one line each: ids empty or given twice, a kind whose first item
    // is not free, prices below 0, currencies that are not stored.
    std::vector<std::string> Problems() const;

    static void Reflect(Engine::TypeBuilder<ShopCatalog>& t);
};

} // namespace Game
