// Upgrades for tests: an UpgradeData asset built in code and an UpgradeSaveData in the scene with
// chosen levels (it becomes UpgradeSaveData::Current()).
#pragma once

#include "game/retention/UpgradeData.h"
#include "game/retention/UpgradeSaveData.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"

#include <memory>
#include <vector>

namespace Testing {

// Describes one upgrade in a short form that the helpers below turn into game objects. A spec's
// position in the list decides its upgrade type, so the order of the specs matters.
// MakeUpgradeData builds the asset, and MakeUpgradeSave puts it into a scene together with the
// levels; the overload that takes specs does both steps. Levels go to the save component and not
// into the asset.
struct UpgradeSpec {
    Game::UpgradeInfo::Effect effect = Game::UpgradeInfo::Effect::None;
    float startValue = 0;
    float increaseRate = 1;
    int32_t level = 0;
};

inline std::shared_ptr<Game::UpgradeData> MakeUpgradeData(const std::vector<UpgradeSpec>& specs,
                                                          int32_t basePrice = 0, int32_t priceIncrease = 0) {
    auto data = std::make_shared<Game::UpgradeData>();
    data->basePrice = basePrice;
    data->priceIncrease = priceIncrease;
    for (size_t i = 0; i < specs.size(); ++i) {
        Game::UpgradeInfo info;
        info.name = "Upgrade " + std::to_string(i);
        info.description = "About upgrade " + std::to_string(i);
        info.prefix = "+";
        info.postfix = "";
        info.startValue = specs[i].startValue;
        info.increaseRate = specs[i].increaseRate;
        info.effect = specs[i].effect;
        auto type = static_cast<Game::UpgradeItem::UpgradeType>(i);
        info.upgradeType = type;
        data->upgradeInfos.keyData.push_back(type);
        data->upgradeInfos.valueData.push_back(info);
    }
    // The two lists were filled by hand, as loading would leave them; this call has to follow so
    // that lookups by type find the entries.
    data->upgradeInfos.OnAfterDeserialize();
    return data;
}

// An active "UpgradeSave" object whose levels are those of `specs`.
inline Game::UpgradeSaveData& MakeUpgradeSave(Engine::Scene& scene, std::shared_ptr<Game::UpgradeData> data,
                                              const std::vector<int32_t>& levels) {
    Engine::SceneObject& o = scene.CreateObject("UpgradeSave");
    // Kept inactive while the fields are set, so that the component starts with its data and
    // levels in place when the object is switched on.
    o.SetActive(false);
    auto& save = o.AddComponent<Game::UpgradeSaveData>();
    save.upgradeData.path = "Data/TestUpgrades";
    save.upgradeData.asset = std::move(data);
    save.upgradeSaveDataItems = levels;
    o.SetActive(true);
    return save;
}

// Takes the levels from the specs and leaves both prices at 0, which suits tests that look at
// effects and not at the shop.
inline Game::UpgradeSaveData& MakeUpgradeSave(Engine::Scene& scene, const std::vector<UpgradeSpec>& specs) {
    std::vector<int32_t> levels;
    for (const auto& s : specs)
        levels.push_back(s.level);
    return MakeUpgradeSave(scene, MakeUpgradeData(specs), levels);
}

} // namespace Testing
