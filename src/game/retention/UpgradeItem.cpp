/*
 * Fills one tile's icon and labels from an upgrade's info and switches its focus frame on and off;
 * SetItem has to come before ShowLevel, which does nothing without an info.
 */
#include "game/retention/UpgradeItem.h"

#include "game/retention/UpgradeData.h"
#include "platform/core/SceneObject.h"

namespace Game {

void UpgradeItem::Reflect(Engine::TypeBuilder<UpgradeItem>& t) {
    t.Field("icon", &UpgradeItem::icon)
        .Field("focus", &UpgradeItem::focus)
        .Field("nameText", &UpgradeItem::nameText)
        .Field("levelText", &UpgradeItem::levelText)
        .Field("valueText", &UpgradeItem::valueText);
}

void UpgradeItem::SetItem(const UpgradeInfo& info) {
    // The tile holds its own copy, so Info() stays valid whatever the caller does with the object
    // passed in.
    _upgradeInfo = std::make_shared<const UpgradeInfo>(info);
    if (icon && info.icon.asset) {
        icon->SetSprite(info.icon.asset);
        icon->SetNativeSize();
    }
    if (nameText) nameText->SetText(info.name);
}

void UpgradeItem::ShowLevel(int32_t level) {
    if (!_upgradeInfo) return;
    if (levelText) levelText->SetText("Level " + std::to_string(level));
    if (valueText) valueText->SetText(_upgradeInfo->PrintValue(_upgradeInfo->ValueAt(level)));
}

void UpgradeItem::ShowFocus() {
    if (focus) focus->SetEnabled(true);
}

void UpgradeItem::HideFocus() {
    if (focus) focus->SetEnabled(false);
}

bool UpgradeItem::IsFocused() const {
    // A tile without a focus image counts as not focused.
    return focus && focus->IsEnabled();
}

} // namespace Game

TR_COMPONENT(Game::UpgradeItem, "UpgradeItem")
