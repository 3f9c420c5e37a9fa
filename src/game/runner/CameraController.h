// CameraController: switches the level's three virtual cameras by priority — the start camera in
// the menu, the game camera during play (a blend on GameplayStarted), the finish camera at the
// cash-in — sets their targets, animates the finish camera's offsets and shakes the game camera.
// Reached as GameManager::Instance()->gameplayController->cameraController.
//
// Stack framing: as the stack grows the game camera rises and backs off (its follow offset goes
// from the authored one towards stackFollowOffset) and aims further ahead along the runner's
// heading (up to stackAimAhead units), reaching both at stackFramingCups cups, so a big stack is
// seen from above along its whole length.
#pragma once

#include "platform/camera/CameraBrain.h"
#include "platform/camera/CameraNoise.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"

namespace Game {

class CameraController : public Engine::Component {
public:
    enum class CameraType { StartCamera = 0, GameCamera = 1, FinishCamera = 2 };
    TR_NESTED_ENUM(CameraType, {"StartCamera", 0}, {"GameCamera", 1}, {"FinishCamera", 2})

    // --- set in the scene
    Engine::Ref<Engine::VirtualCamera> startCamera;
    Engine::Ref<Engine::VirtualCamera> gameCamera;
    Engine::Ref<Engine::VirtualCamera> finishCamera;
    Engine::Ref<Engine::CameraBrain> brain;
    float defaultBlendTime = 1;
    CameraType activeCameraType = CameraType::StartCamera;
    // The finish camera's follow offset at the start of every level.
    Engine::Vec3 finishOffset{0.0f};
    int activeCameraPriority = 10;
    int deActiveCameraPriority = 9;
    // Stack framing (off while stackFramingCups is 0).
    int stackFramingCups = 0;
    Engine::Vec3 stackFollowOffset{0.0f};
    float stackAimAhead = 0;
    float stackFramingSeconds = 0.8f; // to close 99% of a change

    // Found on the game camera's object when the controller is created.
    Engine::Ref<Engine::CameraNoise> gameCameraNoise;

    // Cut to the start camera.
    void ActivateStartCamera();
    // Brings one camera to the front; a blend time of exactly -1 means defaultBlendTime.
    void ActivateCamera(CameraType cameraType, float blendTime);
    // FinishCamera -> finish, GameCamera -> game, anything else -> start.
    Engine::VirtualCamera* GetCamera(CameraType cameraType) const;
    // Follow and look-at target of all three cameras (the runner's tracker).
    void SetCameraTargets(const Engine::Ref<Engine::SceneObject>& target);
    // Follow and look-at target of the finish camera only (the stack's hand).
    void SetFinishCameraTargets(const Engine::Ref<Engine::SceneObject>& target);
    // Tweens the finish camera's follow offset (out-quad).
    void SetTransporter(Engine::Vec3 targetOffset, float duration);
    // Tweens the height of the finish camera's tracked-object offset (out-quad).
    void SetTrackedObjectOffset(float value, float duration);
    void ShakeGameCamera(float intensity, float time);

    bool IsShaking() const { return _isShaking; }
    // The stack framing now: 0 for one cup, 1 from stackFramingCups on.
    float StackFraming() const { return _framing; }
    // The framing a stack of `cups` asks for.
    float FramingFor(int cups) const;
    float FinishTempY() const { return _finishTempY; }

    void OnCreate() override;
    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<CameraController>& t);

private:
    void ActivateGameCamera();
    // Puts the finish camera back to its authored offsets for the coming finish.
    void ActivateFinishCamera();
    void DeActivateCamera(Engine::VirtualCamera& camera);

    // Writes the game camera's offsets for the framing now.
    void ApplyStackFraming();

    bool _isShaking = false;
    bool _subscribed = false;
    float _finishTempY = 0;
    // The game camera's offsets as authored.
    Engine::Vec3 _gameFollowBase{0.0f};
    Engine::Vec3 _gameAimBase{0.0f};
    float _framing = 0;
};

} // namespace Game
