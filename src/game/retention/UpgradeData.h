// UpgradeData: the upgrades of a build, a data asset ("Data/UpgradeData"). Each upgrade is an
// UpgradeInfo stored under its UpgradeType; its value grows linearly with its level, from
// `startValue` at level 0. The keys must be the types 0 to n - 1 without gaps (the levels are
// kept in a list indexed by the type), and each entry's `upgradeType` must equal its key.
//
// What an upgrade changes in play is its `effect` (read where it applies, UpgradeEffects);
// `startValue` of a runner upgrade means "no change", so a new player plays the plain game.
//
// Upgrades are bought with gold: the k-th upgrade (k = 0 for the first) costs
// basePrice + priceIncrease x k (docs/upgrades.md has the curve against the gold a level pays).
#pragma once

#include "game/flow/SerializedDictionary.h"
#include "game/retention/UpgradeItem.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/render/Sprite.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

struct UpgradeInfo {
    // What the value means in play.
    enum class Effect {
        None = 0,         // shown only
        StartingCups = 1, // cups added to the stack at the start of a level
        CupValue = 2,     // percent added to every cup's money
        FinishBonus = 3   // percent added to the level's total at the board
    };
    TR_NESTED_ENUM(Effect, {"None", 0}, {"StartingCups", 1}, {"CupValue", 2}, {"FinishBonus", 3})

    std::string name;        // the result's title
    std::string description; // under the title
    // Written before and after a value; short texts, so a unit can follow ("+2 cups").
    std::string prefix = " ";
    std::string postfix = "%";
    float startValue = 0;   // value at level 0
    float increaseRate = 0; // added per level
    int32_t id = 0;         // not used by the game
    Engine::AssetRef<Engine::Sprite> icon;
    UpgradeItem::UpgradeType upgradeType = UpgradeItem::UpgradeType::Health;
    Effect effect = Effect::None;

    // prefix, the value in its shortest float text (10 -> "10", 12.5 -> "12.5"), postfix.
    std::string PrintValue(float value) const;
    // startValue + increaseRate x level.
    float ValueAt(int32_t level) const;

    static void Reflect(Engine::TypeBuilder<UpgradeInfo>& t);
};

class UpgradeDict : public SerializedDictionary<UpgradeItem::UpgradeType, UpgradeInfo> {
public:
    static void Reflect(Engine::TypeBuilder<UpgradeDict>& t) { ReflectDictionary(t); }
};

class UpgradeData : public Engine::DataAsset {
public:
    using UpgradeInfo = Game::UpgradeInfo;

    UpgradeDict upgradeInfos;
    int32_t basePrice = 0;     // gold for the first upgrade
    int32_t priceIncrease = 0; // more gold for each upgrade bought

    // The gold the next upgrade costs after `bought` of them; saturates, never below 0.
    int32_t PriceOf(int64_t bought) const;
    // The entries in the stored order, each key once.
    std::vector<const UpgradeInfo*> InOrder() const;
    // Writes each entry's key into its upgradeType (the data's maintenance step).
    void SetUpgradeTypes();
    // The faults of the data, one line each (none when it is sound): keys with gaps, entries
    // whose upgradeType is not their key.
    std::vector<std::string> Problems() const;

    static void Reflect(Engine::TypeBuilder<UpgradeData>& t);
};

} // namespace Game
