// FinishHands: the row of hands at the finish, each taking one cup from the stack. When the
// stack is empty (at the start line, or once the hands have emptied it) the whole row is sent
// away, each hand to its own side of the road.
#pragma once

#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/SceneObject.h"

#include <vector>

namespace Game {

class FinishHands : public Engine::Component {
public:
    // Each a finish hand with a collider.
    std::vector<Engine::Ref<Engine::SceneObject>> finishHands;

    // Sends every hand away: its collider off, then off the road over 3 seconds.
    void MoveHands();

    // Moves one hand along the finish's x axis to 7 when it is right of the centre line
    // (x above 0), otherwise to -7, over `duration` seconds.
    static void MoveAway(Engine::SceneObject& hand, float duration = 3.0f);

    static void Reflect(Engine::TypeBuilder<FinishHands>& t);
};

} // namespace Game
