// ShopCard: one look on a shop or items page: its picture (the runner's body or a glass in the
// look's colour, the hat on top), its title, and below either its price (gold or gems, reddened
// when the player cannot pay it) or what it is to the player: owned, or worn. A press goes to the
// page's shelf (onPressed).
#pragma once

#include "game/economy/ShopCatalog.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <functional>
#include <string>

namespace Game {

class ShopCard : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Button> button;
    Engine::Ref<Engine::UI::Image> picture;
    Engine::Ref<Engine::UI::Image> hat;
    Engine::Ref<Engine::UI::Text> title;
    Engine::Ref<Engine::SceneObject> pricePill;
    Engine::Ref<Engine::UI::Image> priceIcon;
    Engine::Ref<Engine::UI::Text> priceText;
    Engine::Ref<Engine::UI::Text> stateText;
    Engine::Ref<Engine::SceneObject> wornMark;
    Engine::Color priceColor{0.2f, 0.21f, 0.29f, 1.0f};
    Engine::Color unaffordableColor{0.88f, 0.27f, 0.23f, 1.0f};

    std::function<void(ShopCard&)> onPressed;

    // What the card shows; `ownedText` is the state of an owned look that is not worn.
    void Show(const ShopItem& item, bool owned, bool worn, bool affordable, const std::string& ownedText);
    const std::string& ItemId() const { return _itemId; }

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<ShopCard>& t);

private:
    std::string _itemId;
    bool _bound = false;
};

} // namespace Game
