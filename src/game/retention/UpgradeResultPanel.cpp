/*
 * Shows a won upgrade and triggers its level-up. Show fills the labels, raises OnItemUpgraded
 * between two readings of the value, then reports the panel as open and starts the delay that sets
 * _canExit. OnPointerDown closes the panel only once that flag is set.
 */
#include "game/retention/UpgradeResultPanel.h"

#include "game/retention/UpgradeData.h"
#include "game/retention/UpgradeSaveData.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

namespace Game {

void UpgradeResultPanel::Reflect(Engine::TypeBuilder<UpgradeResultPanel>& t) {
    t.Field("upgradeSaveData", &UpgradeResultPanel::upgradeSaveData)
        .Field("upgradeImage", &UpgradeResultPanel::upgradeImage)
        .Field("upgradeText", &UpgradeResultPanel::upgradeText)
        .Field("animator", &UpgradeResultPanel::animator)
        .Field("upgradeDescription", &UpgradeResultPanel::upgradeDescription)
        .Field("oldValueText", &UpgradeResultPanel::oldValueText)
        .Field("newValueText", &UpgradeResultPanel::newValueText);
}

void UpgradeResultPanel::Show(const UpgradeItem& lastItem) {
    const UpgradeInfo* info = lastItem.Info();
    if (!info) {
        Engine::Log::Error(lastItem.GetObject().Path() + ": the tile has no upgrade; nothing is upgraded");
        return;
    }
    GetObject().SetActive(true);
    if (animator) animator->Play("Open", 0, 0);
    if (upgradeImage && info->icon.asset) {
        upgradeImage->SetSprite(info->icon.asset);
        upgradeImage->preserveAspect = true;
    }
    if (upgradeText) upgradeText->SetText(info->name);
    if (upgradeDescription) upgradeDescription->SetText(info->description);

    const UpgradeItem::UpgradeType type = info->upgradeType;
    // Read through a lambda because the same lookup is needed before and after the level-up;
    // without a save both readings give startValue.
    auto value = [&] {
        const UpgradeSaveData* save = upgradeSaveData ? upgradeSaveData.Get() : UpgradeSaveData::Current();
        return save ? save->GetCurrentValueOfUpgradeSaveItem(type) : info->startValue;
    };
    const float oldValue = value();
    // The handler in UpgradeSaveData raises the level during this call. At level 3, oldValue is
    // the value for level 3 and newValue the one for level 4; moving either reading across this
    // line would make them equal.
    OnItemUpgraded.Invoke(type);
    const float newValue = value();
    if (oldValueText) oldValueText->SetText(info->PrintValue(oldValue));
    if (newValueText) newValueText->SetText(info->PrintValue(newValue));

    // Raised after the level-up, so UpgradePanel's Refresh already reads the new level and price.
    OnPanelStateChanged.Invoke(true);
    _canExit = false;
    Engine::Tween::DelayedCall(
        ExitDelay, [this] { _canExit = true; }, /*realTime*/ true)
        .SetTarget(*this);
}

void UpgradeResultPanel::HideStatic() {
    GetObject().SetActive(false);
}

bool UpgradeResultPanel::IsShown() const {
    return GetObject().ActiveSelf();
}

void UpgradeResultPanel::OnPointerDown(Engine::UI::PointerEventData&) {
    if (!_canExit) return;
    // Cleared first, so a further press cannot report the closing twice.
    _canExit = false;
    GetObject().SetActive(false);
    OnPanelStateChanged.Invoke(false);
}

} // namespace Game

TR_COMPONENT(Game::UpgradeResultPanel, "UpgradeResultPanel")
