/*
 * Looks up shop items by id or by kind and checks the item list for mistakes in its data. Lookups
 * scan the list from the front, so its order matters: the first item of a kind is that kind's
 * default. The pointers handed out point into the items vector, so they hold only while that
 * vector is left unchanged.
 */
#include "game/economy/ShopCatalog.h"

#include <set>

namespace Game {

void ShopItem::Reflect(Engine::TypeBuilder<ShopItem>& t) {
    t.Field("id", &ShopItem::id)
        .Field("kind", &ShopItem::kind)
        .Field("title", &ShopItem::title)
        .Field("price", &ShopItem::price)
        .Field("currency", &ShopItem::currency)
        .Field("skin", &ShopItem::skin)
        .Field("hat", &ShopItem::hat)
        .Field("glass", &ShopItem::glass)
        .Field("previewColor", &ShopItem::previewColor)
        .Field("previewHat", &ShopItem::previewHat);
}

void ShopCatalog::Reflect(Engine::TypeBuilder<ShopCatalog>& t) {
    t.Field("items", &ShopCatalog::items);
}

const ShopItem* ShopCatalog::Find(std::string_view id) const {
    for (const ShopItem& item : items)
        if (item.id == id) return &item;
    return nullptr;
}

const ShopItem* ShopCatalog::Default(Kind kind) const {
    for (const ShopItem& item : items)
        if (item.kind == kind) return &item;
    return nullptr;
}

std::vector<const ShopItem*> ShopCatalog::OfKind(Kind kind) const {
    std::vector<const ShopItem*> out;
    for (const ShopItem& item : items)
        if (item.kind == kind) out.push_back(&item);
    return out;
}

std::vector<std::string> ShopCatalog::Problems() const {
    std::vector<std::string> out;
    std::set<std::string> seen;
    for (const ShopItem& item : items) {
        if (item.id.empty()) out.push_back("an item \"" + item.title + "\" has no id");
        // Blank ids stay out of the set, so two of them are not also reported as duplicates. For
        // ids a, b, a only the third item adds a line.
        if (!item.id.empty() && !seen.insert(item.id).second)
            out.push_back("id \"" + item.id + "\" is given twice");
        // Owned ids are stored joined by commas, so an id "red,blue" would be read back as "red"
        // and "blue".
        if (item.id.find(',') != std::string::npos) out.push_back("id \"" + item.id + "\" has a comma");
        if (item.price < 0) out.push_back("item \"" + item.id + "\" has price " + std::to_string(item.price));
        if (item.currency != CurrencyType::Gold && item.currency != CurrencyType::Gem)
            out.push_back("item \"" + item.id + "\" is priced in " + Engine::EnumToString(item.currency) +
                          ", which the player cannot spend");
    }
    // A kind without items is skipped here. A first item priced -5 gets two lines, one above and
    // one here.
    for (Kind kind : {Kind::RunnerLook, Kind::CupStyle})
        if (const ShopItem* first = Default(kind); first && first->price != 0)
            out.push_back("the first " + Engine::EnumToString(kind) + " \"" + first->id +
                          "\" is what a new player wears and must be free, not " +
                          std::to_string(first->price));
    return out;
}

} // namespace Game

TR_DATA_ASSET(Game::ShopCatalog, "ShopCatalog")
