/*
 * Keeps the upgrade levels and derives values, summed effects and the next price from them and the
 * upgrade data. OnCreate repairs the restored list, subscribes to the result panel and makes this
 * object the current one; from then on each OnItemUpgraded leads to UpgradeSave, which stores the
 * level and then tells the listeners of OnLevelsChanged.
 */
#include "game/retention/UpgradeSaveData.h"

#include "game/retention/UpgradeResultPanel.h"
#include "platform/core/Log.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Statics.h"

#include <algorithm>

namespace Game {

namespace {
Engine::Ref<UpgradeSaveData> g_current;
}
TR_STATIC_RESET([] {
    g_current.Reset();
    UpgradeSaveData::OnLevelsChanged().Clear();
})

Engine::Event<>& UpgradeSaveData::OnLevelsChanged() {
    // Created on first use and independent of any instance, so listeners may subscribe before a
    // save object exists.
    static Engine::Event<> event;
    return event;
}

void UpgradeSaveData::Reflect(Engine::TypeBuilder<UpgradeSaveData>& t) {
    // Only the level list is saved; the two references are marked NotSaved.
    t.Field("upgradeSaveDataItems", &UpgradeSaveData::upgradeSaveDataItems)
        .Field("upgradeData", &UpgradeSaveData::upgradeData, Engine::NotSaved)
        .Field("upgradePanel", &UpgradeSaveData::upgradePanel, Engine::NotSaved);
}

UpgradeSaveData* UpgradeSaveData::Current() {
    return g_current.Get();
}

void UpgradeSaveData::OnCreate() {
    SaveData::OnCreate();
    if (!upgradeData)
        Engine::Log::Error(GetObject().Path() + ": UpgradeSaveData.upgradeData names no upgrade data (\"" +
                           upgradeData.path + "\"); no upgrade has a level");
    else
        for (const std::string& problem : upgradeData->Problems())
            Engine::Log::Error(upgradeData.path + ": " + problem);
    // Must follow the restoring of the saved list, and comes before the object is published as
    // current, so readers find a list of full length.
    CheckSave();
    if (upgradePanel) {
        upgradePanel->OnItemUpgraded.Add(this, [this](UpgradeType type) { UpgradeSave(type); });
        _subscribed = true;
    }
    g_current = this;
}

void UpgradeSaveData::OnDestroy() {
    if (_subscribed && upgradePanel) upgradePanel->OnItemUpgraded.Remove(this);
    // Another instance may have become current since; that one must stay.
    if (g_current.Get() == this) g_current.Reset();
    SaveData::OnDestroy();
}

void UpgradeSaveData::CheckSave() {
    for (int32_t& level : upgradeSaveDataItems)
        if (level < 0) {
            Engine::Log::Error(GetObject().Path() + ": a stored upgrade level of " + std::to_string(level) +
                               " is read as 0");
            level = 0;
        }
    if (!upgradeData) return;
    // One level per entry; a key beyond the entry count (a gap in the keys) gets one too.
    size_t needed = upgradeData->upgradeInfos.size();
    // The list is indexed by key, so its length follows the highest key. Entries with keys 0, 1
    // and 5 give a count of 3 but need 6 levels.
    for (const auto& [key, info] : upgradeData->upgradeInfos)
        needed = std::max(needed, static_cast<size_t>(key) + 1);
    if (upgradeSaveDataItems.size() < needed) upgradeSaveDataItems.resize(needed, 0);
}

int32_t UpgradeSaveData::GetUpgradeSaveItem(UpgradeType type) const {
    const size_t index = static_cast<size_t>(type);
    return index < upgradeSaveDataItems.size() ? upgradeSaveDataItems[index] : 0;
}

float UpgradeSaveData::GetCurrentValueOfUpgradeSaveItem(UpgradeType type) const {
    if (!upgradeData) return 0;
    auto it = upgradeData->upgradeInfos.find(type);
    return it == upgradeData->upgradeInfos.end() ? 0.0f : it->second.ValueAt(GetUpgradeSaveItem(type));
}

int64_t UpgradeSaveData::UpgradesBought() const {
    // Summed in 64 bits, since several levels near INT32_MAX would overflow 32.
    int64_t bought = 0;
    for (int32_t level : upgradeSaveDataItems)
        bought += std::max(level, 0);
    return bought;
}

// The price depends on the total of all levels, not on one upgrade's level, so buying any of them
// moves it. Without data it is 0.
int32_t UpgradeSaveData::NextPrice() const {
    return upgradeData ? upgradeData->PriceOf(UpgradesBought()) : 0;
}

float UpgradeSaveData::EffectValue(UpgradeInfo::Effect effect) const {
    if (!upgradeData) return 0;
    float value = 0;
    for (const auto& [type, info] : upgradeData->upgradeInfos)
        if (info.effect == effect) value += info.ValueAt(GetUpgradeSaveItem(type));
    return value;
}

void UpgradeSaveData::UpgradeSave(UpgradeType type) {
    const size_t index = static_cast<size_t>(type);
    if (index >= upgradeSaveDataItems.size()) upgradeSaveDataItems.resize(index + 1, 0);
    // Taken after the resize, which may move the elements and would leave an earlier reference
    // dangling.
    int32_t& level = upgradeSaveDataItems[index];
    // Stops at the largest value, because one more would overflow the signed integer.
    if (level < INT32_MAX) ++level;
    // Stored before the event, so listeners run when the new level is already saved.
    Save();
    OnLevelsChanged().Invoke();
}

} // namespace Game

TR_COMPONENT(Game::UpgradeSaveData, "UpgradeSaveData")
