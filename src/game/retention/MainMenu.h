// MainMenu: the home page of the menu screen. While it is enabled it ticks once per real-time
// second (at once when enabled, then every second, whatever the game's time scale), and the
// timers of the timed rewards hang their countdown updates on that tick.
// InventoryPanel: a page of the bottom bar with no behaviour of its own.
#pragma once

#include "game/ui/UIPanel.h"
#include "platform/core/Event.h"
#include "platform/tween/Routine.h"

namespace Game {

class MainMenu : public UIPanel {
public:
    Engine::Event<> onMainMenuUpdatePerSecond;

    bool IsTicking() const { return _tick.IsRunning(); }

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(Engine::TypeBuilder<MainMenu>& t) { t.Base<UIPanel>(); }

private:
    Engine::RoutineHandle _tick;
};

class InventoryPanel : public UIPanel {
public:
    static void Reflect(Engine::TypeBuilder<InventoryPanel>& t) { t.Base<UIPanel>(); }
};

} // namespace Game
