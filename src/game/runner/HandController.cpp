/*
 * Runs a tutorial hand that is made of two images, one per pose. OnUpdate adds up the time the
 * finger is down, asks ShowsFor whether teaching goes on, lowers the visibility once it does not,
 * and then lets either FollowFinger or Swing move the object. OnStart records the resting place
 * that Swing and OnEnable return to. The steering time is not reset when the component is enabled
 * again, so a player who has learned is not taught twice.
 */
#include "game/runner/HandController.h"

#include "game/flow/GameManager.h"
#include "game/persistence/PlayerPrefKeys.h"
#include "game/runner/InputHandler.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/RectTransform.h"

#include <cmath>

namespace Game {

void HandController::Reflect(Engine::TypeBuilder<HandController>& t) {
    t.Field("normalHand", &HandController::normalHand)
        .Field("handDown", &HandController::handDown)
        .Field("parentCanvas", &HandController::parentCanvas)
        .Field("_camera", &HandController::_camera)
        .Field("_isActive", &HandController::_isActive)
        .Field("showUpToLevel", &HandController::showUpToLevel)
        .Field("teachSeconds", &HandController::teachSeconds)
        .Field("fadeSeconds", &HandController::fadeSeconds)
        .Field("swingWidth", &HandController::swingWidth)
        .Field("swingSeconds", &HandController::swingSeconds);
}

bool HandController::ShowsFor(int32_t level, float steeredSeconds) const {
    // The time limit is exclusive: with the defaults, level 1 at 2.9 s still shows, while level 1
    // at 3.0 s or level 2 at 0 s does not.
    return _isActive && level <= showUpToLevel && steeredSeconds < teachSeconds;
}

void HandController::ShowPose(bool down) {
    if (normalHand) normalHand->SetEnabled(!down);
    if (handDown) handDown->SetEnabled(down);
}

void HandController::SetAlpha(float alpha) {
    if (normalHand) normalHand->SetAlpha(alpha);
    if (handDown) handDown->SetAlpha(alpha);
}

void HandController::OnStart() {
    ShowPose(false);
    GameManager* manager = GameManager::Instance();
    if (!manager || !manager->handActive) {
        // Clearing the flag makes OnUpdate return at its top, so both images have to be switched
        // off here.
        _isActive = false;
        if (normalHand) normalHand->SetEnabled(false);
        if (handDown) handDown->SetEnabled(false);
    }
    _rest = GetObject().LocalPosition();
    // Until this is set, OnEnable leaves the position alone, because _rest would still be zero and
    // would move the hand off its authored place.
    _hasRest = true;
}

void HandController::OnEnable() {
    // Each level shows it afresh from its resting place (once the player has learned, never).
    _visibility = ShowsFor(LevelSaveData::GetLevel(), _steered) ? 1.0f : 0.0f;
    _swingTime = 0;
    if (_hasRest) GetObject().SetLocalPosition(_rest);
}

void HandController::OnUpdate() {
    if (!_isActive) return;
    float dt = GetScene().GetTime().deltaTime;
    const bool down = InputHandler::GetMouseButton();
    if (down) _steered += dt;
    bool shows = ShowsFor(LevelSaveData::GetLevel(), _steered);
    // The visibility only falls here; OnEnable is what raises it again. With fadeSeconds 0.4 and a
    // 0.02 s frame it loses 0.05 a frame and is gone after about 20 frames. A fadeSeconds of 0
    // hides the hand at once and avoids the division.
    if (!shows && _visibility > 0)
        _visibility = fadeSeconds > 0 ? std::max(0.0f, _visibility - dt / fadeSeconds) : 0.0f;
    if (_visibility <= 0) {
        if (normalHand) normalHand->SetEnabled(false);
        if (handDown) handDown->SetEnabled(false);
        return;
    }
    SetAlpha(_visibility);
    if (down)
        FollowFinger();
    else
        Swing(dt);
    ShowPose(down);
}

void HandController::FollowFinger() {
    if (!parentCanvas) return;
    const Engine::Vec3 p = InputHandler::GetMousePosition();
    const Engine::Camera* camera = _camera ? _camera.Get() : parentCanvas->RootCanvas().ConversionCamera();
    Engine::Vec2 local(0.0f);
    // The screen point becomes a point in the canvas rectangle and then a world position, so the
    // result does not depend on the hand's own parent. When the conversion fails the hand stays
    // where it is.
    if (Engine::UI::RectTransform* canvasRect = parentCanvas->GetRectTransform())
        if (Engine::UI::Points::ScreenToLocalPointInRectangle(*canvasRect, {p.x, p.y}, camera, local))
            GetObject().SetPosition(canvasRect->GetObject().TransformPoint(Engine::Vec3(local, 0.0f)));
    // The next swing starts at phase 0, the resting place, whenever the finger lifts.
    _swingTime = 0;
}

void HandController::Swing(float dt) {
    _swingTime += dt;
    float phase = swingSeconds > 0 ? _swingTime / swingSeconds : 0.0f;
    // One full sine per swingSeconds: with 200 and 1.6 s the goal is +200 at 0.4 s, 0 at 0.8 s and
    // -200 at 1.2 s.
    Engine::Vec3 goal = _rest + Engine::Vec3(std::sin(phase * 2.0f * Engine::Pi) * swingWidth, 0.0f, 0.0f);
    // Glides back from wherever the finger left it.
    Engine::Vec3 at = GetObject().LocalPosition();
    // Covers a share of the remaining way each frame, 20% at 0.02 s. The clamp makes frames of 0.1
    // s or more land on the goal instead of passing it.
    GetObject().SetLocalPosition(at + (goal - at) * Engine::Clamp01(10.0f * dt));
}

} // namespace Game

TR_COMPONENT(Game::HandController, "HandController")
