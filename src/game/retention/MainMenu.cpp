#include "game/retention/MainMenu.h"

namespace Game {

void MainMenu::OnEnable() {
    _tick.Stop();
    // Real seconds: the countdowns follow the clock, not the game's time scale.
    _tick = Engine::Routine::Start(*this, [this]() -> Engine::Wait {
        onMainMenuUpdatePerSecond.Invoke();
        return Engine::Wait::RealSeconds(1.0f);
    });
}

void MainMenu::OnDisable() {
    _tick.Stop();
}

} // namespace Game

TR_COMPONENT(Game::MainMenu, "MainMenu")
TR_COMPONENT(Game::InventoryPanel, "InventoryPanel")
