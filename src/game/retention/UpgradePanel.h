// UpgradePanel: the Upgrade tab's page. One tile per upgrade and one upgrade button; a press of
// the button pays the next upgrade's price in gold and runs the lottery: a highlight jumps
// between random tiles 16 times (0.17 s each), the last one blinks four times (0.12 s off, 0.12 s
// on), and 0.5 s later the result panel shows that upgrade one level higher: 4.18 s of game time
// from press to result.
//
// Paid gold always buys a level: the button is disabled from the press until the result panel
// closes (and whenever the gold does not cover the price), and a lottery cut short by the page
// going away (the player leaving the tab) is finished at once.
#pragma once

#include "game/retention/UpgradeData.h"
#include "game/retention/UpgradeItem.h"
#include "game/ui/UIPanel.h"
#include "platform/core/Reflection.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/tween/Routine.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/Text.h"

#include <vector>

namespace Game {

class UpgradeResultPanel;
class UpgradeSaveData;

class UpgradePanel : public UIPanel {
public:
    static constexpr int Picks = 16;
    static constexpr float PickSeconds = 0.17f;
    static constexpr int Blinks = 4;
    static constexpr float BlinkSeconds = 0.12f; // off, then on again
    static constexpr float ResultDelay = 0.5f;

    Engine::Ref<Engine::UI::Button> upgradeButton;
    Engine::AssetRef<UpgradeData> upgradeData;
    Engine::Ref<Engine::SceneObject> parent; // container of the tiles
    Engine::AssetRef<Engine::Template> upgradeItemTemplate;
    Engine::Ref<UpgradeResultPanel> upgradeResultPanel;
    // The levels and the price (UpgradeSaveData::Current() when not set); the button's price label.
    Engine::Ref<UpgradeSaveData> upgradeSaveData;
    Engine::Ref<Engine::UI::Text> priceText;

    // The tiles, built when the panel is created.
    const std::vector<Engine::Ref<UpgradeItem>>& UpgradeItems() const { return _upgradeItems; }

    // The button's press: pays and starts the lottery; nothing while one runs, while the result
    // shows, or when the gold does not cover the price.
    void SelectUpgrade();
    // From the press until the upgrade is levelled up.
    bool IsLotteryRunning() const { return _lotteryPaid; }
    // Whether the button can be pressed now.
    bool CanUpgrade() const;
    // The price on the button and whether it can be pressed; the tiles' levels and values.
    void Refresh();

    void OnCreate() override;
    void OnUpdate() override;
    void OnDisable() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<UpgradePanel>& t);

protected:
    void OnShowPanel() override;

private:
    UpgradeSaveData* Save() const;
    void RefreshButton();
    void CreateItems();
    Engine::RoutineStep Lottery();
    void Pick();
    // Ends the lottery on the tile picked last: the result panel and the level-up.
    void Settle();

    std::vector<Engine::Ref<UpgradeItem>> _upgradeItems;
    Engine::RoutineHandle _lottery;
    Engine::Ref<UpgradeItem> _picked;
    bool _lotteryPaid = false; // paid, not yet levelled up
    bool _resultShown = false;
    bool _bound = false;
};

} // namespace Game
