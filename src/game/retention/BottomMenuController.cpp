/*
 * Connects five tabs to their pages and keeps one page active. Register gathers the references,
 * OnCreate binds the clicks, and OnStart puts the main menu on screen without a slide. After that
 * each press goes through OnTabPressed, which updates the tabs and highlight, switches the page
 * and then raises the event. _activePanel is the shared state: it gives the slide its starting
 * page and decides later whether a page that has slid out may be hidden.
 */
#include "game/retention/BottomMenuController.h"

#include "game/ui/ExtensionMethod.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

namespace Game {

void BottomMenuController::Reflect(Engine::TypeBuilder<BottomMenuController>& t) {
    t.Field("mainMenu", &BottomMenuController::mainMenu)
        .Field("shopPanel", &BottomMenuController::shopPanel)
        .Field("inventoryPanel", &BottomMenuController::inventoryPanel)
        .Field("upgradePanel", &BottomMenuController::upgradePanel)
        .Field("eventPanel", &BottomMenuController::eventPanel)
        .Field("shopButton", &BottomMenuController::shopButton)
        .Field("inventoryButton", &BottomMenuController::inventoryButton)
        .Field("menuButton", &BottomMenuController::menuButton)
        .Field("upgradeButton", &BottomMenuController::upgradeButton)
        .Field("eventButton", &BottomMenuController::eventButton)
        .Field("pivot", &BottomMenuController::pivot);
}

void BottomMenuController::Register() {
    // This order has to match the types array in OnCreate, which pairs tab and type by index.
    // Empty tabs stay in the list to keep those positions, while empty pages can be left out
    // because nothing indexes _panels.
    _buttons = {shopButton, inventoryButton, menuButton, upgradeButton, eventButton};
    _panels.clear();
    for (const auto& page : {mainMenu, shopPanel, inventoryPanel, upgradePanel, eventPanel})
        if (page) _panels.push_back(page);
}

void BottomMenuController::OnCreate() {
    Register();
    const PanelType types[] = {PanelType::Shop, PanelType::Inventory, PanelType::MainMenu, PanelType::Upgrade,
                               PanelType::Event};
    for (size_t i = 0; i < _buttons.size(); ++i) {
        BottomMenuButton* tab = _buttons[i].Get();
        if (!tab || !tab->button) continue;
        const PanelType type = types[i];
        tab->button->onClick.Add(this, [this, type] { OnTabPressed(type); });
        ExtensionMethod::PlayButtonClickSound(*tab->button);
    }
    _bound = true;
}

void BottomMenuController::OnDestroy() {
    // DisablePanel can fill _buttons without binding a click, so this flag, not the list, tells
    // whether there are handlers to remove.
    if (!_bound) return;
    for (auto& tab : _buttons)
        if (tab && tab->button) tab->button->onClick.Remove(this);
}

void BottomMenuController::OnStart() {
    // All pages are hidden first, the main menu included, so whatever was left visible in the
    // scene is gone before the main menu is shown.
    for (auto& panel : _panels)
        if (panel) panel->HidePanel(true);
    if (menuButton) ShowButtonStatic(*menuButton);
    if (mainMenu) mainMenu->ShowPanel();
    _activePanel = mainMenu;
    OnPanelActivated.Invoke(PanelType::MainMenu);
}

UIPanel* BottomMenuController::PanelOf(PanelType type) const {
    switch (type) {
    case PanelType::Shop:
        return shopPanel.Get();
    case PanelType::Inventory:
        return inventoryPanel.Get();
    case PanelType::MainMenu:
        return mainMenu.Get();
    case PanelType::Upgrade:
        return upgradePanel.Get();
    case PanelType::Event:
        return eventPanel.Get();
    }
    return nullptr;
}

BottomMenuButton* BottomMenuController::TabOf(PanelType type) const {
    switch (type) {
    case PanelType::Shop:
        return shopButton.Get();
    case PanelType::Inventory:
        return inventoryButton.Get();
    case PanelType::MainMenu:
        return menuButton.Get();
    case PanelType::Upgrade:
        return upgradeButton.Get();
    case PanelType::Event:
        return eventButton.Get();
    }
    return nullptr;
}

void BottomMenuController::OnTabPressed(PanelType type) {
    // A tab or a page may be missing; each is handled on its own, and the event is raised in
    // either case.
    if (BottomMenuButton* tab = TabOf(type)) ShowButton(*tab);
    if (UIPanel* page = PanelOf(type)) ActivatePage(*page);
    OnPanelActivated.Invoke(type);
}

void BottomMenuController::ActivatePage(UIPanel& page) {
    UIPanel* old = _activePanel.Get();
    page.ShowPanel();
    ChangePanel(old, &page);
    // Set before the delayed hide is scheduled, since that callback compares against it. Pressing
    // the tab of the active page ends just below, with nothing to hide.
    _activePanel = &page;
    if (!old || old == &page) return;
    // Pages of equal order do not slide: the old one goes at once.
    if (old->order == page.order) {
        old->HidePanel(true);
        return;
    }
    // Hidden once it has slid out, unless the player came back to it meanwhile.
    Engine::Ref<UIPanel> leaving(old);
    // Going from Shop to the main menu and back within MoveSeconds leaves two calls waiting. The
    // first finds Shop active again and leaves it visible; the second hides the main menu.
    Engine::Tween::DelayedCall(UIPanel::MoveSeconds, [this, leaving] {
        if (leaving && _activePanel.Get() != leaving.Get()) leaving->HidePanel(true);
    }).SetTarget(*this);
}

void BottomMenuController::ShowButton(BottomMenuButton& chosen) {
    for (auto& ref : _buttons) {
        BottomMenuButton* tab = ref.Get();
        if (!tab) continue;
        if (tab == &chosen) {
            tab->Show();
            SetPivotPosition(*tab, tab->transitionDuration);
        } else {
            tab->Hide();
        }
    }
}

// Used at start-up, where the tabs take their final look at once. HideStatic falls back to the
// width each tab measured in its OnCreate, so that must have happened before this runs.
void BottomMenuController::ShowButtonStatic(BottomMenuButton& chosen) {
    for (auto& ref : _buttons) {
        BottomMenuButton* tab = ref.Get();
        if (!tab) continue;
        if (tab == &chosen) {
            tab->ShowStatic();
            SetPivotPosition(*tab, tab->transitionDuration);
        } else {
            tab->HideStatic();
        }
    }
}

void BottomMenuController::SetPivotPosition(BottomMenuButton& tab, float duration) {
    if (!pivot) return;
    Engine::SceneObject& highlight = pivot->GetObject();
    // A glide still running from an earlier press would keep writing x against the old parent, so
    // it is ended before the highlight changes tabs.
    Engine::Tween::Kill(highlight);
    // Keeping the world pose leaves the highlight where it is on screen, while its local x becomes
    // the distance from the new tab. If that reads -300, the tween at the end moves it from -300
    // to 0.
    highlight.SetParent(&tab.GetObject(), /*keepWorldPose*/ true);
    // Behind the tab's icon and caption.
    highlight.SetAsFirstSibling();
    // Fill the anchors in the tab, but keep the sideways place it came from so it glides there.
    const float x = highlight.LocalPosition().x;
    pivot->SetOffsetMin({0.0f, 0.0f});
    pivot->SetOffsetMax({0.0f, 0.0f});
    // Read again after the offsets were cleared, so y and z come from the new fit and only x is
    // put back.
    Engine::Vec3 p = highlight.LocalPosition();
    highlight.SetLocalPosition({x, p.y, p.z});
    Engine::Tween::MoveLocalX(highlight, 0.0f, duration);
}

void BottomMenuController::ChangePanel(UIPanel* oldPanel, UIPanel* newPanel) {
    if (!oldPanel || !newPanel) return;
    // Only the sign counts: going from order 1 to 2 or from 1 to 3 picks the same pair of moves,
    // and going back picks the opposite pair. Equal orders move nothing, which is why ActivatePage
    // hides the old page at once in that case.
    const int d = newPanel->order - oldPanel->order;
    if (d == 0) return;
    oldPanel->MovePanel(d > 0 ? UIMoveDirection::RightOut : UIMoveDirection::LeftOut);
    newPanel->MovePanel(d > 0 ? UIMoveDirection::LeftIn : UIMoveDirection::RightIn);
}

void BottomMenuController::DisablePanel() {
    // Fills the lists again, so this also works when it is called before OnCreate.
    Register();
    for (auto& panel : _panels)
        if (panel) panel->HidePanel(true);
    if (mainMenu) mainMenu->ShowPanel();
    if (pivot) pivot->GetObject().SetActive(false);
}

} // namespace Game

TR_COMPONENT(Game::BottomMenuController, "BottomMenuController")
