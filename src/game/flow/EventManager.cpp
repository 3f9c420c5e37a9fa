/*
 * Each accessor owns one static event, created on first use, so subscribers and senders need no
 * set-up order between them. Listeners stay until they are removed or Clear runs.
 */
#include "game/flow/EventManager.h"

#include "platform/core/Statics.h"

namespace Game {

Engine::Event<GameState, GameState>& EventManager::GameStateChanged() {
    static Engine::Event<GameState, GameState> e;
    return e;
}
// GameManager announces a faded change from inside the callback passed here, so a listener has to
// run it or GameStateChanged is not raised for that change.
Engine::Event<GameState, std::function<void()>>& EventManager::GameStateFaded() {
    static Engine::Event<GameState, std::function<void()>> e;
    return e;
}
Engine::Event<>& EventManager::GameplayStarted() {
    static Engine::Event<> e;
    return e;
}
Engine::Event<bool>& EventManager::GameplayFinished() {
    static Engine::Event<bool> e;
    return e;
}
Engine::Event<int32_t>& EventManager::UpdateGoldCount() {
    static Engine::Event<int32_t> e;
    return e;
}
Engine::Event<float, float, float>& EventManager::FreeSpinReadyWhen() {
    static Engine::Event<float, float, float> e;
    return e;
}
Engine::Event<float, float, float>& EventManager::LoginRewardWhen() {
    static Engine::Event<float, float, float> e;
    return e;
}

// The events are listed by hand, so a new one must be added here or its listeners survive the
// reset.
void EventManager::Clear() {
    GameStateChanged().Clear();
    GameStateFaded().Clear();
    GameplayStarted().Clear();
    GameplayFinished().Clear();
    UpdateGoldCount().Clear();
    FreeSpinReadyWhen().Clear();
    LoginRewardWhen().Clear();
}

TR_STATIC_RESET([] { EventManager::Clear(); })

} // namespace Game
