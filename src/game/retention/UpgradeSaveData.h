// UpgradeSaveData: the level of every upgrade, kept through the object save system (the list
// `upgradeSaveDataItems`, indexed by UpgradeType, stored under the object's name + the field's).
// When created, after its saved fields were restored, it pads the list with zeros to one level
// per entry of the data (a longer list is kept), and it levels an upgrade up, saving at once, on
// every OnItemUpgraded of the result panel.
//
// The game's one instance is Current(): the runner reads the upgrades' effects through it
// (UpgradeEffects), the upgrade panel its price.
#pragma once

#include "game/persistence/SaveData.h"
#include "game/retention/UpgradeData.h"
#include "game/retention/UpgradeItem.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"

#include <cstdint>
#include <vector>

namespace Game {

class UpgradeResultPanel;

class UpgradeSaveData : public SaveData {
public:
    using UpgradeType = UpgradeItem::UpgradeType;

    std::vector<int32_t> upgradeSaveDataItems; // saved
    Engine::AssetRef<UpgradeData> upgradeData;
    Engine::Ref<UpgradeResultPanel> upgradePanel;

    // The level of `type`; 0 for a type without one.
    int32_t GetUpgradeSaveItem(UpgradeType type) const;
    // startValue + increaseRate x level; 0 for a type the data does not have.
    float GetCurrentValueOfUpgradeSaveItem(UpgradeType type) const;
    // Levels bought so far, over all upgrades.
    int64_t UpgradesBought() const;
    // The gold the next upgrade costs.
    int32_t NextPrice() const;
    // The summed current value of the upgrades with that effect; 0 when there are none.
    float EffectValue(UpgradeInfo::Effect effect) const;

    // Pads the level list to the data (see the file comment); a negative stored level is
    // reported and read as 0.
    void CheckSave();
    // One level more for `type`, saved at once.
    void UpgradeSave(UpgradeType type);

    void OnCreate() override;
    void OnDestroy() override;

    // The upgrade save in play (the one created last); null when there is none.
    static UpgradeSaveData* Current();
    // Raised after every level-up (what is built already can follow it).
    static Engine::Event<>& OnLevelsChanged();

    static void Reflect(Engine::TypeBuilder<UpgradeSaveData>& t);

private:
    bool _subscribed = false;
};

} // namespace Game
