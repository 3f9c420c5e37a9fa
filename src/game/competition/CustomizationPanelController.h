// CustomizationPanelController: the player customization screen, opened from the leaderboard
// panel: three tabs (name, icon, flag) over a preview row, and an apply button that closes the
// screen. Every choice is stored and shown the moment it is made, so nothing waits for apply.
//
// It runs after the other components at start-up (order +50): the tabs first apply the stored
// choices to the rows, then the screen hides itself.
#pragma once

#include "game/competition/ChoiceSelectionPanel.h"
#include "game/competition/CustomizationPanelSubBase.h"
#include "game/competition/NameSelectionPanel.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/ui/Selectable.h"

namespace Game {

class CustomizationPanelController : public Engine::Component {
public:
    Engine::Ref<Engine::UI::Button> nameButton;
    Engine::Ref<Engine::UI::Button> iconButton;
    Engine::Ref<Engine::UI::Button> flagButton;
    Engine::Ref<NameSelectionPanel> nameSelectionPanel;
    Engine::Ref<IconSelectionPanel> iconSelectionPanel;
    Engine::Ref<CountrySelectionPanel> flagSelectionPanel;
    Engine::Ref<Engine::UI::Button> applyButton;
    // The open tab; the scene sets the one open at first.
    Engine::Ref<CustomizationPanelSubBase> selectedPanel;

    // Switches to a tab (the name tab also asks for the keyboard) and draws it on top.
    void OpenPanel(CustomizationPanelSubBase& panel);

    int ExecutionOrder() const override { return 50; }
    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<CustomizationPanelController>& t);

private:
    std::vector<Engine::Ref<Engine::UI::Button>> _bound;
};

} // namespace Game
