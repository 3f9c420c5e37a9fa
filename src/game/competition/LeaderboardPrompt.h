// LeaderboardPrompt: binds GameplayController::ShowLeaderboard to a won level's return to the
// menu, as the first of the menu-return prompts (MenuReturnPrompts): the board comes up over the
// menu behind the fade, climbs, and the prompts after it (the rating) wait until it is closed.
// Only when the game settings have both the leaderboard and `showLeaderboardOnWin` on.
#pragma once

#include "game/flow/GameSettings.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"

namespace Game {

class GameplayController;
class LeaderboardPanel;

class LeaderboardPrompt : public Engine::Component {
public:
    Engine::AssetRef<GameSettings> gameSettings;
    Engine::Ref<GameplayController> gameplayController;
    // The board the player leaves (for Dismiss).
    Engine::Ref<LeaderboardPanel> leaderboardPanel;

    bool IsBound() const { return _bound; }

    void OnCreate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<LeaderboardPrompt>& t);

private:
    bool _bound = false;
};

} // namespace Game
