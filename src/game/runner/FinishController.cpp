/*
 * Finds the finish root among an object's parents and returns its position and rotation as a
 * frame, or the world frame without one.
 */
#include "game/runner/FinishController.h"

namespace Game {

FinishFrame FinishFrame::Of(const Engine::SceneObject& object) {
    FinishFrame frame;
    if (FinishController* root = object.GetComponentInParent<FinishController>()) {
        frame.origin = root->GetObject().Position();
        frame.rotation = root->GetObject().Rotation();
    }
    return frame;
}

} // namespace Game

TR_COMPONENT(Game::FinishController, "FinishController")
