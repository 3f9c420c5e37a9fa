/*
 * Keeps a pool of cards in step with the catalogue, the chosen kind and the wardrobe, and turns
 * presses into wearing or buying. Refresh is the one place that fills cards: enabling the page,
 * switching tabs and wardrobe changes all lead there. A press comes from a card to Press, which
 * asks the Wardrobe to act, then reports through Say (the text line) and Answer (the card's
 * movement).
 */
#include "game/retention/ShopShelf.h"

#include "game/economy/CurrencyManager.h"
#include "game/ui/ExtensionMethod.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"
#include "platform/ui/UiTweens.h"

namespace Game {

void ShopShelf::Reflect(Engine::TypeBuilder<ShopShelf>& t) {
    t.Field("catalog", &ShopShelf::catalog)
        .Field("cardTemplate", &ShopShelf::cardTemplate)
        .Field("content", &ShopShelf::content)
        .Field("ownedOnly", &ShopShelf::ownedOnly)
        .Field("runnersTab", &ShopShelf::runnersTab)
        .Field("cupsTab", &ShopShelf::cupsTab)
        .Field("tabOnColor", &ShopShelf::tabOnColor)
        .Field("tabOffColor", &ShopShelf::tabOffColor)
        .Field("message", &ShopShelf::message)
        .Field("messageSeconds", &ShopShelf::messageSeconds);
}

void ShopShelf::OnCreate() {
    // Missing data is logged here once and is not fatal: Refresh checks both references again and
    // makes no cards without them.
    if (!catalog) {
        Engine::Log::Error(GetObject().Path() + ": ShopShelf.catalog names no shop catalogue (\"" +
                           catalog.path + "\"); the page stays empty");
    } else {
        for (const std::string& problem : catalog->Problems())
            Engine::Log::Error(catalog.path + ": " + problem);
    }
    if (!cardTemplate)
        Engine::Log::Error(GetObject().Path() + ": ShopShelf.cardTemplate names no template (\"" +
                           cardTemplate.path + "\"); the page stays empty");
    if (runnersTab) {
        runnersTab->onClick.Add(this, [this] { ShowKind(ShopItem::Kind::RunnerLook); });
        ExtensionMethod::PlayButtonClickSound(*runnersTab);
    }
    if (cupsTab) {
        cupsTab->onClick.Add(this, [this] { ShowKind(ShopItem::Kind::CupStyle); });
        ExtensionMethod::PlayButtonClickSound(*cupsTab);
    }
    if (message) message->SetAlpha(0.0f);
    _bound = true;
}

void ShopShelf::OnDestroy() {
    if (!_bound) return;
    if (runnersTab) runnersTab->onClick.Remove(this);
    if (cupsTab) cupsTab->onClick.Remove(this);
}

void ShopShelf::OnEnable() {
    // Listening lasts only while the page is enabled, so the Refresh that follows picks up
    // whatever changed in the meantime.
    Wardrobe::Changed().Add(this, [this] { Refresh(); });
    Refresh();
}

void ShopShelf::OnDisable() {
    Wardrobe::Changed().Remove(this);
}

void ShopShelf::ShowKind(ShopItem::Kind kind) {
    _kind = kind;
    Refresh();
}

std::vector<ShopCard*> ShopShelf::Cards() const {
    std::vector<ShopCard*> out;
    // Skips cards whose object is gone and the spare ones that Refresh has switched off.
    for (const auto& card : _cards)
        if (card && card->GetObject().ActiveSelf()) out.push_back(card.Get());
    return out;
}

ShopCard* ShopShelf::CardFor(const std::string& itemId) const {
    // Searches the showing cards only, because a hidden spare still holds the id from its last
    // Show and could match a look it no longer displays.
    for (ShopCard* card : Cards())
        if (card->ItemId() == itemId) return card;
    return nullptr;
}

void ShopShelf::Refresh() {
    // The tabs are coloured before the data check below, so they follow the chosen kind even when
    // the page has no cards.
    for (auto [tab, kind] : {std::pair{runnersTab.Get(), ShopItem::Kind::RunnerLook},
                             std::pair{cupsTab.Get(), ShopItem::Kind::CupStyle}})
        if (tab)
            if (auto* image = tab->GetObject().GetComponent<Engine::UI::Image>())
                image->SetColor(kind == _kind ? tabOnColor : tabOffColor);
    if (!catalog || !cardTemplate) return;
    std::vector<const ShopItem*> shown;
    for (const ShopItem* item : catalog->OfKind(_kind))
        if (!ownedOnly || Wardrobe::IsOwned(*catalog, *item)) shown.push_back(item);
    // Cards are made as needed and kept; the ones beyond this kind's count wait hidden.
    while (_cards.size() < shown.size()) {
        Engine::Ref<Engine::SceneObject> clone = GetScene().Instantiate(*cardTemplate, content.Get());
        ShopCard* card = clone ? clone->GetComponent<ShopCard>() : nullptr;
        // Without a ShopCard nothing can be added to _cards, so the loop would never end; the
        // useless clone is destroyed and the refresh stops.
        if (!card) {
            Engine::Log::Error(GetObject().Path() + ": ShopShelf.cardTemplate \"" + cardTemplate.path +
                               "\" has no ShopCard on its root");
            if (clone) GetScene().Destroy(*clone);
            return;
        }
        // The id is asked of the card at each press, since a kept card shows different looks over
        // time.
        card->onPressed = [this](ShopCard& pressed) { Press(pressed.ItemId()); };
        _cards.emplace_back(card);
    }
    // Card i shows look i. With 5 cards made and 3 looks to show, cards 0 to 2 are filled and
    // cards 3 and 4 are switched off.
    for (size_t i = 0; i < _cards.size(); ++i) {
        ShopCard* card = _cards[i].Get();
        if (!card) continue;
        card->GetObject().SetActive(i < shown.size());
        if (i >= shown.size()) continue;
        const ShopItem& item = *shown[i];
        card->Show(item, Wardrobe::IsOwned(*catalog, item), Wardrobe::IsWorn(*catalog, item),
                   CurrencyManager::HasCurrencyValue(item.currency, item.price),
                   ownedOnly ? "TAP TO WEAR" : "OWNED");
    }
}

// An id the catalogue does not know is ignored. An owned look goes to Wear and never reaches Buy,
// so it cannot be charged for twice; on the items page no press can buy.
void ShopShelf::Press(const std::string& itemId) {
    const ShopItem* item = catalog ? catalog->Find(itemId) : nullptr;
    if (!item) return;
    ShopCard* card = CardFor(itemId);
    if (ownedOnly || Wardrobe::IsOwned(*catalog, *item)) {
        if (Wardrobe::Wear(*catalog, *item)) {
            Say("Wearing " + item->title);
            // The card is looked up again because a wardrobe change runs Refresh, which refills
            // the cards. If the look has no showing card, Answer gets null and does nothing.
            Answer(CardFor(itemId), true);
        }
        return;
    }
    switch (Wardrobe::Buy(*catalog, *item)) {
    case Wardrobe::BuyResult::Bought:
        Say(item->title + " is yours!");
        Answer(CardFor(itemId), true);
        break;
    case Wardrobe::BuyResult::NotEnough:
        Say(item->currency == CurrencyType::Gem ? "Not enough gems" : "Not enough gold");
        Answer(card, false);
        break;
    default:
        break;
    }
}

void ShopShelf::Say(const std::string& text) {
    // Kept even when there is no text widget, so Message() still gives the last text.
    _message = text;
    if (!message) return;
    message->SetText(text);
    // The fade of an earlier message must end first, or it would go on lowering the alpha set on
    // the next line.
    Engine::Tween::Kill(*message);
    message->SetAlpha(1.0f);
    // With the default 1.6 seconds the text stays fully visible that long, then fades over 0.4, so
    // it is gone 2 seconds after the press.
    Engine::UI::UiTween::Fade(*message, 0.0f, 0.4f).SetDelay(messageSeconds);
}

void ShopShelf::Answer(ShopCard* card, bool good) {
    if (!card) return;
    Engine::SceneObject& object = card->GetObject();
    // Ends the movement of an earlier press first, so quick presses do not pile up punches and
    // shakes on one card.
    Engine::Tween::Kill(object, true);
    if (good)
        Engine::Tween::PunchScale(object, Engine::Vec3(0.12f), 0.35f, 6, 1.0f);
    else
        Engine::Tween::ShakePosition(object, 0.35f, Engine::Vec3(18.0f, 0.0f, 0.0f), 14);
}

} // namespace Game

TR_COMPONENT(Game::ShopShelf, "ShopShelf")
