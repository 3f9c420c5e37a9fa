/*
 * Offers the leaderboard as one of the prompts run on the way back to the menu, registered under
 * `this`. OnCreate adds a show and a dismiss callback only when the settings asset is present and
 * both switches are on; OnDestroy withdraws them.
 */
#include "game/competition/LeaderboardPrompt.h"

#include "game/competition/LeaderboardPanel.h"
#include "game/flow/GameplayController.h"
#include "game/flow/MenuReturnPrompts.h"

namespace Game {

void LeaderboardPrompt::Reflect(Engine::TypeBuilder<LeaderboardPrompt>& t) {
    t.Field("gameSettings", &LeaderboardPrompt::gameSettings)
        .Field("gameplayController", &LeaderboardPrompt::gameplayController)
        .Field("leaderboardPanel", &LeaderboardPrompt::leaderboardPanel);
}

void LeaderboardPrompt::OnCreate() {
    const GameSettings* settings = gameSettings.Get();
    if (!settings || !settings->isLeaderboardActive || !settings->showLeaderboardOnWin) return;
    MenuReturnPrompts::Prompt prompt;
    prompt.order = MenuReturnPrompts::LeaderboardOrder;
    Engine::Ref<GameplayController> controller = gameplayController;
    // `done` has to run even when the controller is gone, or the prompts waiting behind this one
    // would not get their turn.
    prompt.show = [controller](std::function<void()> done) {
        if (controller)
            controller->ShowLeaderboard(std::move(done));
        else
            done();
    };
    Engine::Ref<LeaderboardPanel> panel = leaderboardPanel;
    prompt.dismiss = [panel] { return panel && panel->Leave(); };
    MenuReturnPrompts::Add(this, std::move(prompt));
    _bound = true;
}

void LeaderboardPrompt::OnDestroy() {
    if (_bound) MenuReturnPrompts::Remove(this);
}

} // namespace Game

TR_COMPONENT(Game::LeaderboardPrompt, "LeaderboardPrompt")
