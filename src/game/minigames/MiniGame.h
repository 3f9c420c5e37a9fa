// MiniGame: the base of a small game played inside a level, and MiniGameController, the host
// that clones one from its list and relays it. A concrete mini-game raises its three events; the
// host subscribes to them when it creates the clone. Nothing in the present game creates one.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"

#include <vector>

namespace Game {

// Abstract: concrete mini-games derive from it and register themselves.
class MiniGame : public Engine::Component {
public:
    Engine::Event<MiniGame&> OnMiniGameStarted;
    Engine::Event<MiniGame&> OnMiniGameCompleted;
    Engine::Event<MiniGame&> OnMiniGameFailed;

protected:
    // A concrete mini-game calls these when it starts, is won or is lost.
    void RaiseStarted() { OnMiniGameStarted.Invoke(*this); }
    void RaiseCompleted() { OnMiniGameCompleted.Invoke(*this); }
    void RaiseFailed() { OnMiniGameFailed.Invoke(*this); }
};

class MiniGameController : public Engine::Component {
public:
    std::vector<Engine::AssetRef<Engine::Template>> miniGames;

    // Raised with the new clone's mini-game; the other three are there for listeners of a host
    // and are not raised by the host itself.
    Engine::Event<MiniGame&> OnMiniGameCreated;
    Engine::Event<MiniGame&> OnMiniGameStarted;
    Engine::Event<MiniGame&> OnMiniGameCompleted;
    Engine::Event<MiniGame&> OnMiniGameFailed;

    // Clones miniGames[index] under this object and makes it the active one. A bad index, a
    // missing template or a clone without a MiniGame logs one error and creates nothing.
    MiniGame* CreateMiniGame(int index);
    // Destroys the active mini-game (end of frame); nothing when there is none.
    void DestroyMiniGame();
    MiniGame* ActiveMiniGame() const { return _activeMiniGame.Get(); }

    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<MiniGameController>& t);

private:
    void Unsubscribe();

    Engine::Ref<MiniGame> _activeMiniGame;
    Engine::Ref<Engine::SceneObject> _activeObject; // the clone's root
};

} // namespace Game
