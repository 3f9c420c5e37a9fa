/*
 * Brings one virtual camera to the front by giving it the higher priority, and drives the offsets
 * of the game and finish cameras. OnStart stores the authored offsets that the framing and the
 * finish reset work from, so it has to read them before anything animates them. GameplayStarted
 * sets the framing to the present stack, blends to the game camera and resets the finish camera.
 * After that, OnUpdate eases the framing towards the stack size and writes it to the game camera.
 */
#include "game/runner/CameraController.h"

#include "game/flow/EventManager.h"
#include "game/runner/Stacker.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/Tween.h"

#include <cmath>

namespace Game {

// The shake action carries no arguments, so it is bound to a fixed intensity of 1 for half a
// second.
void CameraController::Reflect(Engine::TypeBuilder<CameraController>& t) {
    t.Field("startCamera", &CameraController::startCamera)
        .Field("gameCamera", &CameraController::gameCamera)
        .Field("finishCamera", &CameraController::finishCamera)
        .Field("brain", &CameraController::brain)
        .Field("defaultBlendTime", &CameraController::defaultBlendTime)
        .Field("activeCameraType", &CameraController::activeCameraType)
        .Field("finishOffset", &CameraController::finishOffset)
        .Field("activeCameraPriority", &CameraController::activeCameraPriority)
        .Field("deActiveCameraPriority", &CameraController::deActiveCameraPriority)
        .Field("stackFramingCups", &CameraController::stackFramingCups)
        .Field("stackFollowOffset", &CameraController::stackFollowOffset)
        .Field("stackAimAhead", &CameraController::stackAimAhead)
        .Field("stackFramingSeconds", &CameraController::stackFramingSeconds)
        .Action("ActivateStartCamera", &CameraController::ActivateStartCamera)
        .Action("ShakeGameCamera", [](CameraController& c) { c.ShakeGameCamera(1.0f, 0.5f); });
}

void CameraController::OnCreate() {
    if (gameCamera)
        gameCameraNoise =
            Engine::Ref<Engine::CameraNoise>(gameCamera->GetObject().GetComponent<Engine::CameraNoise>());
}

void CameraController::OnStart() {
    EventManager::GameplayStarted().Add(this, [this] { ActivateGameCamera(); });
    _subscribed = true;
    if (finishCamera) {
        _finishTempY = finishCamera->trackedObjectOffset.y;
        finishCamera->followOffset = finishOffset;
    }
    // ApplyStackFraming overwrites both offsets, so without these copies each frame would build on
    // the result of the last.
    if (gameCamera) {
        _gameFollowBase = gameCamera->followOffset;
        _gameAimBase = gameCamera->trackedObjectOffset;
    }
}

namespace {
// No live stack counts as 0 cups, which FramingFor turns into a framing of 0.
int StackSize() {
    Stacker* stack = Stacker::Live();
    return stack ? static_cast<int>(stack->stacks.size()) : 0;
}
} // namespace

// With stackFramingCups at 11, 1 cup gives 0, 6 cups give 0.5 and 11 or more give 1. A setting of
// 1 is handled apart because the division would be by zero.
float CameraController::FramingFor(int cups) const {
    if (stackFramingCups <= 0) return 0.0f;
    if (stackFramingCups == 1) return cups > 1 ? 1.0f : 0.0f;
    return Engine::Clamp01(static_cast<float>(cups - 1) / static_cast<float>(stackFramingCups - 1));
}

void CameraController::OnUpdate() {
    if (!gameCamera || stackFramingCups <= 0) return;
    float goal = FramingFor(StackSize());
    float dt = GetScene().GetTime().deltaTime;
    // Exponential easing, so the speed hardly depends on the frame rate. The constant is ln 100:
    // after stackFramingSeconds, exp(-4.60517) = 0.01 of the gap is left. At 0.8 s, a frame of
    // 0.016 s closes about 9% of it. A time of 0 or less jumps straight to the goal.
    float share = stackFramingSeconds > 0 ? 1.0f - std::exp(-4.60517f * dt / stackFramingSeconds) : 1.0f;
    _framing += (goal - _framing) * Engine::Clamp01(share);
    ApplyStackFraming();
}

void CameraController::ApplyStackFraming() {
    Engine::VirtualCamera& camera = *gameCamera;
    camera.followOffset = glm::mix(_gameFollowBase, stackFollowOffset, _framing);
    // Ahead along the runner's heading: the aim offset is in world axes.
    Engine::Vec3 ahead(0.0f);
    if (Engine::SceneObject* target = camera.follow.Get()) {
        Engine::Vec3 forward = target->Forward();
        // Only the level part of the heading counts, so a tilted target doesn't raise or lower the
        // aim. A target facing straight up or down has none left, and normalizing a zero vector
        // would give NaN; the aim then stays at its base.
        forward.y = 0;
        if (glm::dot(forward, forward) > 1e-6f) ahead = glm::normalize(forward) * (stackAimAhead * _framing);
    }
    camera.trackedObjectOffset = _gameAimBase + ahead;
}

void CameraController::OnDestroy() {
    // The handler captures this and must be removed before the controller goes.
    if (_subscribed) EventManager::GameplayStarted().Remove(this);
    _subscribed = false;
}

Engine::VirtualCamera* CameraController::GetCamera(CameraType cameraType) const {
    switch (cameraType) {
    case CameraType::FinishCamera:
        return finishCamera.Get();
    case CameraType::GameCamera:
        return gameCamera.Get();
    default:
        return startCamera.Get();
    }
}

void CameraController::ActivateStartCamera() {
    ActivateCamera(CameraType::StartCamera, 0.0f);
}

void CameraController::ActivateCamera(CameraType cameraType, float blendTime) {
    // The outgoing camera is looked up before activeCameraType changes. Activating the camera that
    // is already active lowers it and raises it again, so it ends in front.
    if (Engine::VirtualCamera* current = GetCamera(activeCameraType))
        current->SetPriority(deActiveCameraPriority);
    activeCameraType = cameraType;
    // Only exactly -1 asks for the default; 0 passes through as a cut, as ActivateStartCamera
    // needs.
    if (blendTime == -1.0f) blendTime = defaultBlendTime;
    if (brain) brain->defaultBlendTime = blendTime;
    if (Engine::VirtualCamera* next = GetCamera(cameraType)) next->SetPriority(activeCameraPriority);
}

void CameraController::ActivateGameCamera() {
    // A new level starts from its own stack, not from the last level's framing.
    _framing = FramingFor(StackSize());
    ActivateCamera(CameraType::GameCamera, -1.0f);
    ActivateFinishCamera();
}

// Touches offsets only, not priorities, so the game camera activated just before stays in front.
void CameraController::ActivateFinishCamera() {
    if (!finishCamera) return;
    // Tweens left running from the previous finish would undo the reset.
    Engine::Tween::Kill(*finishCamera);
    finishCamera->trackedObjectOffset.y = _finishTempY;
    finishCamera->followOffset = finishOffset;
}

void CameraController::DeActivateCamera(Engine::VirtualCamera& camera) {
    camera.SetPriority(deActiveCameraPriority);
}

// Cameras that are not set are skipped, so a scene may leave some out.
void CameraController::SetCameraTargets(const Engine::Ref<Engine::SceneObject>& target) {
    for (Engine::VirtualCamera* camera : {gameCamera.Get(), startCamera.Get(), finishCamera.Get()}) {
        if (!camera) continue;
        camera->follow = target;
        camera->lookAt = target;
    }
}

void CameraController::SetFinishCameraTargets(const Engine::Ref<Engine::SceneObject>& target) {
    if (!finishCamera) return;
    finishCamera->follow = target;
    finishCamera->lookAt = target;
}

// The tween is bound to the finish camera, not to this controller; that is how
// ActivateFinishCamera finds and stops it.
void CameraController::SetTransporter(Engine::Vec3 targetOffset, float duration) {
    if (!finishCamera) return;
    Engine::Tween::To(
        *finishCamera, [](Engine::VirtualCamera& c) { return c.followOffset; },
        [](Engine::VirtualCamera& c, Engine::Vec3 v) { c.followOffset = v; }, targetOffset, duration)
        .SetEase(Engine::Ease::OutQuad);
}

// Only y is tweened, the same component ActivateFinishCamera restores, so x and z keep their
// authored values.
void CameraController::SetTrackedObjectOffset(float value, float duration) {
    if (!finishCamera) return;
    Engine::Tween::To(
        *finishCamera, [](Engine::VirtualCamera& c) { return c.trackedObjectOffset.y; },
        [](Engine::VirtualCamera& c, float v) { c.trackedObjectOffset.y = v; }, value, duration)
        .SetEase(Engine::Ease::OutQuad);
}

void CameraController::ShakeGameCamera(float intensity, float time) {
    // A shake asked for during another is dropped, neither queued nor extended: after a 0.5 s
    // shake starts, a request at 0.3 s changes nothing and the noise still stops at 0.5 s.
    if (_isShaking) return;
    _isShaking = true;
    if (gameCameraNoise) gameCameraNoise->amplitudeGain = intensity;
    Engine::Tween::DelayedCall(time, [this] {
        if (gameCameraNoise) gameCameraNoise->amplitudeGain = 0.0f;
        _isShaking = false;
    }).SetTarget(*this);
}

} // namespace Game

TR_COMPONENT(Game::CameraController, "CameraController")
