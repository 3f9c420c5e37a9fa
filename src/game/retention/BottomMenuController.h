// BottomMenuController: the bottom bar of five tabs (Shop, Inventory, Main menu, Upgrade, Event).
// A press selects its tab (it widens, lifts its icon, shows its caption, and the highlight moves
// under it), brings the tab's page on screen and tells listeners which tab was chosen.
//
// Pages: every tab may have one (mainMenu, shopPanel, inventoryPanel, upgradePanel, eventPanel;
// a tab without one only selects itself and leaves the visible page as it is). The chosen page is
// shown and slides in by the pages' `order` (a higher order enters from the right, the old page
// leaves to the left, and the other way round); the old page is hidden once its slide is over,
// unless it has been chosen again by then. OnPanelActivated is raised after the page changed, so
// ActivePanel() already reads the new page.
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
    Engine::Ref<UIPanel> shopPanel;
    Engine::Ref<UIPanel> inventoryPanel;
    Engine::Ref<UIPanel> upgradePanel;
    Engine::Ref<UIPanel> eventPanel;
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
    // The page of a tab; null when the tab has none.
    UIPanel* PanelOf(PanelType type) const;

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
    // Shows `page`, slides it in over the active one and makes it the active page.
    void ActivatePage(UIPanel& page);

    std::vector<Engine::Ref<BottomMenuButton>> _buttons;
    std::vector<Engine::Ref<UIPanel>> _panels;
    Engine::Ref<UIPanel> _activePanel;
    bool _bound = false;
};

} // namespace Game
