#include "game/runner/HandController.h"

#include "game/flow/GameManager.h"
#include "game/runner/InputHandler.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

namespace Game {

void HandController::Reflect(Engine::TypeBuilder<HandController>& t) {
    t.Field("normalHand", &HandController::normalHand)
        .Field("handDown", &HandController::handDown)
        .Field("parentCanvas", &HandController::parentCanvas)
        .Field("_camera", &HandController::_camera)
        .Field("_isActive", &HandController::_isActive);
}

void HandController::ShowPose(bool down) {
    if (normalHand) normalHand->SetEnabled(!down);
    if (handDown) handDown->SetEnabled(down);
}

void HandController::OnStart() {
    ShowPose(false);
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->handActive) {
        _isActive = false;
        if (normalHand) normalHand->SetEnabled(false);
        if (handDown) handDown->SetEnabled(false);
    }
}

void HandController::OnUpdate() {
    if (!_isActive) return;
    const bool down = InputHandler::GetMouseButton();
    if (down) {
        const Engine::Vec3 p = InputHandler::GetMousePosition();
        _lastScreen = {p.x, p.y};
        _hasPosition = true;
    }
    if (_hasPosition && parentCanvas) {
        const Engine::Camera* camera =
            _camera ? _camera.Get() : parentCanvas->RootCanvas().ConversionCamera();
        Engine::Vec2 local(0.0f);
        if (Engine::UI::RectTransform* canvasRect = parentCanvas->GetRectTransform())
            if (Engine::UI::Points::ScreenToLocalPointInRectangle(*canvasRect, _lastScreen, camera, local))
                GetObject().SetPosition(canvasRect->GetObject().TransformPoint(Engine::Vec3(local, 0.0f)));
    }
    ShowPose(down);
}

} // namespace Game

TR_COMPONENT(Game::HandController, "HandController")
