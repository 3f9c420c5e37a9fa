// UpgradeResultPanel: what the lottery won. Show(tile) opens the panel with the upgrade's icon,
// name, description and its value before and after, and raises OnItemUpgraded, which levels the
// upgrade up (UpgradeSaveData saves it at once). A press anywhere on the panel closes it, from
// 0.5 s of real time after it opened. States: hidden -> shown, not closable -> shown, closable
// -> hidden; OnPanelStateChanged tells true when it opens and false when it closes.
#pragma once

#include "game/retention/UpgradeItem.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Animator.h"
#include "platform/ui/Image.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/Text.h"

namespace Game {

class UpgradeSaveData;

class UpgradeResultPanel : public Engine::Component, public Engine::UI::IPointerDownHandler {
public:
    // Real seconds before a press may close the panel.
    static constexpr float ExitDelay = 0.5f;

    Engine::Event<bool> OnPanelStateChanged; // true: shown, false: closed
    Engine::Event<UpgradeItem::UpgradeType> OnItemUpgraded;

    Engine::Ref<UpgradeSaveData> upgradeSaveData; // UpgradeSaveData::Current() when not set
    Engine::Ref<Engine::UI::Image> upgradeImage;
    Engine::Ref<Engine::UI::Text> upgradeText;
    Engine::Ref<Engine::UI::Animator> animator;
    Engine::Ref<Engine::UI::Text> upgradeDescription;
    Engine::Ref<Engine::UI::Text> oldValueText;
    Engine::Ref<Engine::UI::Text> newValueText;

    // Opens the panel for the tile the lottery settled on and performs the level-up.
    void Show(const UpgradeItem& lastItem);
    // Deactivates the panel at once; raises nothing.
    void HideStatic();
    bool IsShown() const;
    bool CanExit() const { return _canExit; }

    void OnPointerDown(Engine::UI::PointerEventData& data) override;

    static void Reflect(Engine::TypeBuilder<UpgradeResultPanel>& t);

private:
    bool _canExit = false;
};

} // namespace Game
