// EventManager: the static hub through which the subsystems tell each other about state
// changes, the start and end of a level, the free-reward timers and the gold won at the finish.
// Subscribe with Event::Add(key, fn), unsubscribe with Event::Remove(key); see platform/core/Event.h.
#pragma once

#include "game/flow/GameState.h"
#include "platform/core/Event.h"

#include <functional>

namespace Game {

class EventManager {
public:
    static Engine::Event<GameState, GameState>& GameStateChanged(); // oldGameState, newGameState
    static Engine::Event<GameState, std::function<void()>>&
    GameStateFaded(); // newGameState, onFinishedCallback
    static Engine::Event<>& GameplayStarted();
    static Engine::Event<bool>& GameplayFinished();                 // isSuccessful
    static Engine::Event<int32_t>& UpdateGoldCount();               // amount
    static Engine::Event<float, float, float>& FreeSpinReadyWhen(); // hours, minutes, seconds
    static Engine::Event<float, float, float>& LoginRewardWhen();   // hours, minutes, seconds

    static void OnGameStateChanged(GameState oldGameState, GameState newGameState) {
        GameStateChanged().Invoke(oldGameState, newGameState);
    }
    static void OnGameStateFaded(GameState newGameState, std::function<void()> onFinishedCallback) {
        GameStateFaded().Invoke(newGameState, std::move(onFinishedCallback));
    }
    static void OnGameplayStarted() { GameplayStarted().Invoke(); }
    static void OnGameplayFinished(bool isSuccessful) { GameplayFinished().Invoke(isSuccessful); }
    static void OnUpdateGoldCount(int32_t amount) { UpdateGoldCount().Invoke(amount); }
    static void OnFreeSpinReadyWhen(float hours, float minutes, float seconds) {
        FreeSpinReadyWhen().Invoke(hours, minutes, seconds);
    }
    static void OnLoginRewardWhen(float hours, float minutes, float seconds) {
        LoginRewardWhen().Invoke(hours, minutes, seconds);
    }

    // Drops every listener (tests, between runs).
    static void Clear();
};

} // namespace Game
