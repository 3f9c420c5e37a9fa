// UpgradeItem: one tile of the upgrade panel. It shows an upgrade's icon, name, level and value,
// and a focus frame that the lottery moves from tile to tile.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

#include <cstdint>
#include <memory>

namespace Game {

struct UpgradeInfo;

class UpgradeItem : public Engine::Component {
public:
    // The upgrades a build may have; each is the key of its entry in UpgradeData and the index of
    // its level in UpgradeSaveData. The names are the data's keys, not what the upgrade does
    // (UpgradeInfo.effect says that).
    enum class UpgradeType {
        Health = 0,
        Damage = 1,
        AttackSpeed = 2,
        T1 = 3,
        T2 = 4,
        T3 = 5,
        T4 = 6,
        T5 = 7,
        T6 = 8,
        T7 = 9
    };
    TR_NESTED_ENUM(UpgradeType, {"Health", 0}, {"Damage", 1}, {"AttackSpeed", 2}, {"T1", 3}, {"T2", 4},
                   {"T3", 5}, {"T4", 6}, {"T5", 7}, {"T6", 8}, {"T7", 9})

    Engine::Ref<Engine::UI::Image> icon;
    Engine::Ref<Engine::UI::Image> focus; // the lottery's highlight frame
    // Optional labels: the upgrade's name, its level and its current value ("+2 cups").
    Engine::Ref<Engine::UI::Text> nameText;
    Engine::Ref<Engine::UI::Text> levelText;
    Engine::Ref<Engine::UI::Text> valueText;

    // Remembers the info and shows its icon at the sprite's natural size, and its name.
    void SetItem(const UpgradeInfo& info);
    // The info of SetItem; null before.
    const UpgradeInfo* Info() const { return _upgradeInfo.get(); }
    // The labels for the upgrade at `level`.
    void ShowLevel(int32_t level);
    void ShowFocus();
    void HideFocus();
    bool IsFocused() const;

    static void Reflect(Engine::TypeBuilder<UpgradeItem>& t);

private:
    std::shared_ptr<const UpgradeInfo> _upgradeInfo;
};

} // namespace Game
