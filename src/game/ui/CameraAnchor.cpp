/*
 * Sets its object's pose from the camera that CurrencyCounterView::GameCamera picks, and leaves
 * the object where it is when there is none.
 */
#include "game/ui/CameraAnchor.h"

#include "game/ui/CurrencyCounterView.h"
#include "platform/core/SceneObject.h"

namespace Game {

void CameraAnchor::Place() {
    Engine::Camera* camera = CurrencyCounterView::GameCamera();
    if (!camera) return;
    const Engine::SceneObject& eye = camera->GetObject();
    // The camera's rotation stands first in the product, so the extra turn happens in the camera's
    // own axes.
    GetObject().SetPose(eye.TransformPoint(offset), eye.Rotation() * Engine::EulerToQuat(rotation));
}

} // namespace Game

TR_COMPONENT(Game::CameraAnchor, "CameraAnchor")
