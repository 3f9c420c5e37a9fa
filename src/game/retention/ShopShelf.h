// ShopShelf: the cards of one page of looks, in a grid, one kind at a time (runner looks or cup
// styles, picked by the page's two tabs). On the shop page every look is for sale: a press buys a
// look the player does not own (and wears it) or wears one they own. On the items page
// (ownedOnly) only the looks owned show, and a press wears one. A line under the grid says what
// happened ("Not enough gold", "Sunny is yours!").
//
// The cards are clones of cardTemplate under `content` (its grid lays them out), made as needed
// and kept; the shelf refreshes when its page shows and on every change of the wardrobe.
#pragma once

#include "game/economy/ShopCatalog.h"
#include "game/economy/Wardrobe.h"
#include "game/retention/ShopCard.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"
#include "platform/ui/Image.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <string>
#include <vector>

namespace Game {

class ShopShelf : public Engine::Component {
public:
    Engine::AssetRef<ShopCatalog> catalog;
    Engine::AssetRef<Engine::Template> cardTemplate;
    Engine::Ref<Engine::SceneObject> content;
    bool ownedOnly = false;
    Engine::Ref<Engine::UI::Button> runnersTab;
    Engine::Ref<Engine::UI::Button> cupsTab;
    Engine::Color tabOnColor{1.0f, 0.54f, 0.12f, 1.0f};
    Engine::Color tabOffColor{1.0f, 1.0f, 1.0f, 1.0f};
    Engine::Ref<Engine::UI::Text> message;
    float messageSeconds = 1.6f;

    ShopItem::Kind Kind() const { return _kind; }
    void ShowKind(ShopItem::Kind kind);
    // What a press on that look's card does.
    void Press(const std::string& itemId);
    void Refresh();
    // The cards showing now, in grid order.
    std::vector<ShopCard*> Cards() const;
    const std::string& Message() const { return _message; }

    void OnCreate() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<ShopShelf>& t);

private:
    void Say(const std::string& text);
    void Answer(ShopCard* card, bool good);
    ShopCard* CardFor(const std::string& itemId) const;

    ShopItem::Kind _kind = ShopItem::Kind::RunnerLook;
    std::vector<Engine::Ref<ShopCard>> _cards;
    std::string _message;
    bool _bound = false;
};

} // namespace Game
