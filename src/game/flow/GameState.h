// The top-level states of the game and the state-change pairs that are shown with a fade.
#pragma once

#include "platform/core/Reflection.h"

namespace Game {

enum class GameState : int32_t {
    None = 0,
    Loading = 1,
    Menu = 2,
    Gameplay = 3,
    FinishSuccess = 4,
    FinishFail = 5,
    NoConnection = 6,
    Intro = 7,
};
TR_ENUM(GameState, {"None", 0}, {"Loading", 1}, {"Menu", 2}, {"Gameplay", 3}, {"FinishSuccess", 4},
        {"FinishFail", 5}, {"NoConnection", 6}, {"Intro", 7})

// A directed change (oldState -> newState) that the scene wants covered by the fade.
struct PanelTransition {
    GameState oldState = GameState::None;
    GameState newState = GameState::None;
    static void Reflect(Engine::TypeBuilder<PanelTransition>& t) {
        t.Field("oldState", &PanelTransition::oldState).Field("newState", &PanelTransition::newState);
    }
};

} // namespace Game
