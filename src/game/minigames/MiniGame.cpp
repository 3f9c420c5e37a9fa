/*
 * Clones a mini-game template under the host and holds on to the clone's root and its MiniGame.
 * CreateMiniGame checks index, template and component in turn, and changes the active references
 * only when all three are good. Handlers are registered with the host as owner, which is how
 * Unsubscribe finds them again.
 */
#include "game/minigames/MiniGame.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

#include <string>

namespace Game {

void MiniGameController::Reflect(Engine::TypeBuilder<MiniGameController>& t) {
    t.Field("miniGames", &MiniGameController::miniGames);
}

MiniGame* MiniGameController::CreateMiniGame(int index) {
    const std::string where = GetObject().Path() + ": MiniGameController.miniGames";
    if (index < 0 || index >= static_cast<int>(miniGames.size())) {
        Engine::Log::Error(where + " has no entry " + std::to_string(index) + " (" +
                           std::to_string(miniGames.size()) + " entries)");
        return nullptr;
    }
    const auto& entry = miniGames[static_cast<size_t>(index)];
    if (!entry) {
        Engine::Log::Error(where + "[" + std::to_string(index) + "] has no template (\"" + entry.path +
                           "\")");
        return nullptr;
    }
    Engine::Ref<Engine::SceneObject> clone = GetScene().Instantiate(*entry, &GetObject());
    MiniGame* game = clone ? clone->GetComponentInChildren<MiniGame>(true) : nullptr;
    if (!game) {
        Engine::Log::Error(where + "[" + std::to_string(index) + "] (\"" + entry.path +
                           "\") has no MiniGame component");
        // The clone is already in the scene at this point, so it has to be destroyed and not just
        // forgotten.
        if (clone) GetScene().Destroy(*clone);
        return nullptr;
    }
    // The host's own handlers do nothing yet; they are where a level would react.
    game->OnMiniGameStarted.Add(this, [](MiniGame&) {});
    game->OnMiniGameCompleted.Add(this, [](MiniGame&) {});
    game->OnMiniGameFailed.Add(this, [](MiniGame&) {});
    // Raised before the active references are set: a listener must use the argument, since
    // ActiveMiniGame() does not return the new game yet.
    OnMiniGameCreated.Invoke(*game);
    _activeMiniGame = Engine::Ref<MiniGame>(game);
    _activeObject = clone;
    return game;
}

void MiniGameController::DestroyMiniGame() {
    // Must come before the Reset calls, because Unsubscribe reaches the game through
    // _activeMiniGame.
    Unsubscribe();
    if (_activeObject) GetScene().Destroy(*_activeObject);
    _activeMiniGame.Reset();
    _activeObject.Reset();
}

void MiniGameController::Unsubscribe() {
    if (MiniGame* game = _activeMiniGame.Get()) {
        game->OnMiniGameStarted.Remove(this);
        game->OnMiniGameCompleted.Remove(this);
        game->OnMiniGameFailed.Remove(this);
    }
}

void MiniGameController::OnDestroy() {
    Unsubscribe();
}

} // namespace Game

TR_COMPONENT(Game::MiniGameController, "MiniGameController")
