/*
 * Wires the tab buttons to OpenPanel and the apply button to hiding the screen, then hides it once
 * everything is bound. The selectedPanel reference carries the state between switches: it names
 * the tab to close when the next one opens.
 */
#include "game/competition/CustomizationPanelController.h"

#include "game/ui/ExtensionMethod.h"
#include "platform/core/SceneObject.h"

namespace Game {

void CustomizationPanelController::Reflect(Engine::TypeBuilder<CustomizationPanelController>& t) {
    t.Field("nameButton", &CustomizationPanelController::nameButton)
        .Field("iconButton", &CustomizationPanelController::iconButton)
        .Field("flagButton", &CustomizationPanelController::flagButton)
        .Field("nameSelectionPanel", &CustomizationPanelController::nameSelectionPanel)
        .Field("iconSelectionPanel", &CustomizationPanelController::iconSelectionPanel)
        .Field("flagSelectionPanel", &CustomizationPanelController::flagSelectionPanel)
        .Field("applyButton", &CustomizationPanelController::applyButton)
        .Field("selectedPanel", &CustomizationPanelController::selectedPanel);
}

void CustomizationPanelController::OnCreate() {
    // Missing buttons are skipped, so a scene may leave some out. Each one bound is also kept in
    // _bound, which lets OnDestroy remove exactly these handlers, whatever the public fields hold
    // by then.
    auto bind = [this](const Engine::Ref<Engine::UI::Button>& button, std::function<void()> action) {
        if (!button) return;
        button->onClick.Add(this, std::move(action));
        ExtensionMethod::PlayButtonClickSound(*button);
        _bound.push_back(button);
    };
    bind(applyButton, [this] { GetObject().SetActive(false); });
    bind(nameButton, [this] {
        // The panel is looked up at press time, so a tab button without a panel does nothing.
        if (nameSelectionPanel) OpenPanel(*nameSelectionPanel);
    });
    bind(iconButton, [this] {
        if (iconSelectionPanel) OpenPanel(*iconSelectionPanel);
    });
    bind(flagButton, [this] {
        if (flagSelectionPanel) OpenPanel(*flagSelectionPanel);
    });
    GetObject().SetActive(false);
}

void CustomizationPanelController::OnDestroy() {
    for (auto& button : _bound)
        if (button) button->onClick.Remove(this);
}

void CustomizationPanelController::OpenPanel(CustomizationPanelSubBase& panel) {
    // Closing comes before opening so that choosing the tab already open leaves it shown; in the
    // reverse order it would end up hidden.
    if (selectedPanel) selectedPanel->DeActivate();
    selectedPanel = &panel;
    panel.GetObject().SetAsLastSibling();
    panel.Activate();
    // Once shown: a hidden field cannot take the keyboard.
    if (&panel == nameSelectionPanel.Get()) nameSelectionPanel->OpenNameSelection();
}

} // namespace Game

TR_COMPONENT(Game::CustomizationPanelController, "CustomizationPanelController")
