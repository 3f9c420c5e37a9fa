// BottomMenuController: the bottom bar of five tabs (Shop, Inventory, Main menu, Upgrade, Event).
// A press selects its tab (it widens, lifts its icon, shows its caption, and the highlight moves
// under it) and tells listeners which tab was chosen. Of the pages it only brings back the main
// menu itself; a listener of OnPanelActivated shows any other page.
#pragma once

#include "game/retention/BottomMenuButton.h"
#include "game/ui/UIPanel.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/ui/RectTransform.h"

#include <vector>

namespace Game {

class BottomMenuController : public Engine::Component {
public:
    enum class PanelType { Shop = 0, Inventory = 1, MainMenu = 2, Upgrade = 3, Event = 4 };
    TR_NESTED_ENUM(PanelType, {"Shop", 0}, {"Inventory", 1}, {"MainMenu", 2}, {"Upgrade", 3}, {"Event", 4})

    Engine::Event<PanelType> OnPanelActivated;

    Engine::Ref<UIPanel> mainMenu;
    Engine::Ref<UIPanel> inventoryPanel;
    Engine::Ref<UIPanel> upgradePanel;
    Engine::Ref<BottomMenuButton> shopButton;
    Engine::Ref<BottomMenuButton> inventoryButton;
    Engine::Ref<BottomMenuButton> menuButton;
    Engine::Ref<BottomMenuButton> upgradeButton;
    Engine::Ref<BottomMenuButton> eventButton;
    // The highlight under the selected tab.
    Engine::Ref<Engine::UI::RectTransform> pivot;

    // The bar switched off: every page hidden, the main menu shown, no highlight.
    void DisablePanel();
    // What a press on a tab does (the tab buttons call it).
    void OnTabPressed(PanelType type);
    UIPanel* ActivePanel() const { return _activePanel.Get(); }

    void OnCreate() override;
    void OnStart() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<BottomMenuController>& t);

private:
    void Register();
    BottomMenuButton* TabOf(PanelType type) const;
    void ShowButton(BottomMenuButton& tab);
    void ShowButtonStatic(BottomMenuButton& tab);
    void SetPivotPosition(BottomMenuButton& tab, float duration);
    void ChangePanel(UIPanel* oldPanel, UIPanel* newPanel);

    std::vector<Engine::Ref<BottomMenuButton>> _buttons;
    std::vector<Engine::Ref<UIPanel>> _panels;
    Engine::Ref<UIPanel> _activePanel;
    bool _bound = false;
};

} // namespace Game
