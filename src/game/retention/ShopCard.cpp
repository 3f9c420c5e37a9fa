/*
 * Fills one card's widgets from a shop item and hands the button's click to whatever function
 * onPressed holds. Show stores the item's id before touching any widget, and ItemId() then tells
 * the shelf which look was pressed. Each widget is checked before use, so a card may lack some of
 * them.
 */
#include "game/retention/ShopCard.h"

#include "game/ui/ExtensionMethod.h"
#include "platform/core/SceneObject.h"

namespace Game {

void ShopCard::Reflect(Engine::TypeBuilder<ShopCard>& t) {
    t.Field("button", &ShopCard::button)
        .Field("picture", &ShopCard::picture)
        .Field("hat", &ShopCard::hat)
        .Field("title", &ShopCard::title)
        .Field("pricePill", &ShopCard::pricePill)
        .Field("priceIcon", &ShopCard::priceIcon)
        .Field("priceText", &ShopCard::priceText)
        .Field("stateText", &ShopCard::stateText)
        .Field("wornMark", &ShopCard::wornMark)
        .Field("priceColor", &ShopCard::priceColor)
        .Field("unaffordableColor", &ShopCard::unaffordableColor);
}

void ShopCard::OnCreate() {
    if (!button) return;
    button->onClick.Add(this, [this] {
        // Read at the press, not when the listener is added, so the shelf can set onPressed after
        // the card is created.
        if (onPressed) onPressed(*this);
    });
    ExtensionMethod::PlayButtonClickSound(*button);
    _bound = true;
}

void ShopCard::OnDestroy() {
    if (_bound && button) button->onClick.Remove(this);
}

void ShopCard::Show(const ShopItem& item, bool owned, bool worn, bool affordable,
                    const std::string& ownedText) {
    _itemId = item.id;
    const bool runner = item.kind == ShopItem::Kind::RunnerLook;
    if (picture) {
        picture->SetSprite(runner ? "Shop/Runner" : "Shop/Glass");
        picture->SetColor(item.previewColor);
    }
    if (hat) {
        // SetSprite runs only for a runner look that names a hat, and a false result from it hides
        // the hat too.
        bool shown = runner && !item.previewHat.empty() && hat->SetSprite("Shop/Hat/" + item.previewHat);
        hat->GetObject().SetActive(shown);
    }
    if (title) title->SetText(item.title);
    if (pricePill) pricePill->SetActive(!owned);
    if (!owned) {
        if (priceText) {
            priceText->SetText(std::to_string(item.price));
            priceText->SetColor(affordable ? priceColor : unaffordableColor);
        }
        if (priceIcon) priceIcon->SetSprite(item.currency == CurrencyType::Gem ? "Gem" : "Coin");
    }
    if (stateText) {
        stateText->GetObject().SetActive(owned);
        // Worn wins over owned, so ownedText appears only on a look that is not being worn.
        stateText->SetText(worn ? "WEARING" : ownedText);
    }
    if (wornMark) wornMark->SetActive(worn);
}

} // namespace Game

TR_COMPONENT(Game::ShopCard, "ShopCard")
