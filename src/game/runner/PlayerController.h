// PlayerController: the runner's path follower, on the runner's root object. Every frame of play
// it advances a travelled distance along the current spline path (carrying an overshoot onto the
// next path), turns sideways finger movement into a target offset within the clamp limits, eases
// the body (`player`) and the two trackers to that offset in the root's frame, and leans the
// body's yaw toward the drag, letting it spring back. It starts on GameplayStarted and stops on
// GameplayFinished; the finish changes its speed and pins its offset.
#pragma once

#include "game/levels/IPathFollower.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/spline/SplinePath.h"

#include <vector>

namespace Game {

class PlayerController : public Engine::Component, public IPathFollower {
public:
    // --- set in the template (defaults are the construction values)
    bool isActive = false;
    Engine::Ref<Engine::SplinePath> splinePath;
    std::vector<Engine::Ref<Engine::SplinePath>> splineList;
    Engine::Ref<Engine::SceneObject> player;   // the body, moved sideways
    Engine::Ref<Engine::SceneObject> tracker;  // camera target, moved by trackerCoef of the offset
    Engine::Ref<Engine::SceneObject> tracker2; // moved sideways with the body
    float startDistance = 3;
    float clampLimitMin = -3;
    float clampLimitMax = 3;
    float trackerCoef = 0.5f;
    float moveSpeed = 4;               // world units per second
    float horizontalSpeed = 3;         // sideways world units per inch of finger travel
    float horizontalMoveLerpSpeed = 8; // per second
    Engine::Vec2 lookRotationClamp{-30, 30};
    float lookDirectionMultiplier = 16; // degrees per unit of sideways change in one frame
    float localLookLerp = 4;            // per second

    // --- bindings
    void SetSpline(Engine::Ref<Engine::SplinePath> path) { splinePath = std::move(path); }
    void SetSplineList(std::vector<Engine::Ref<Engine::SplinePath>> list) override {
        splineList = std::move(list);
    }
    // Speed to 0, to moveSpeed, or to `speed`: at once for a time of 0, otherwise by a tween.
    void StopPlayer(float time);
    void ContinuePlayer(float time);
    void ChangeSpeed(float speed, float time);
    // Pins the target offset to `value` from the next input step on (both limits become it).
    void ChangeClampLimits(int value);
    static void UpdateRotation(Engine::SceneObject& target, const Engine::SplineSample& sample);

    // --- read-outs (tests, the bot, the finish)
    bool IsRoadFinished() const { return _isRoadFinished; }
    double Percent() const { return _percent; }
    float Rotation() const { return _rotation; }
    float CurrentSpeed() const { return _currentSpeed; }
    float TotalTravel() const { return _totalTravel; }
    float Delta() const { return _delta; }
    float Offset() const { return _offset; }
    float CurrentOffset() const { return _currentOffset; }
    int SplineIndex() const { return _splineIndex; }
    float SplineLength() const { return _splineLength; }

    void OnStart() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<PlayerController>& t);

private:
    void PositionPlayerInitially(float distance);
    void StartPlayer();
    void StopPlayerOnFinish(bool success);
    // False when the road ran out this frame.
    bool Move(float dt);
    bool GetNextSpline();
    void UpdateOffset(float mult);
    void MoveHorizontal(float dt);
    void SetLookDirection(float dt);

    bool _isRoadFinished = false;
    bool _subscribed = false;
    double _percent = 0;
    float _rotation = 0;
    float _currentSpeed = 0;
    float _horizontalCurrentSpeed = 0;
    float _totalTravel = 0;
    float _delta = 0;
    float _offset = 0;
    float _currentOffset = 0;
    int _splineIndex = 0;
    float _splineLength = 0;
};

} // namespace Game
