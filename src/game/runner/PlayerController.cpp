/*
 * Drives the runner along a chain of spline paths and steers its body sideways. OnStart picks the
 * first usable path and places everything at the start distance; the GameplayStarted event then
 * supplies the speeds that let OnUpdate work. Each frame runs in a fixed order: Move advances the
 * root, UpdateOffset turns finger travel into a target offset and a per-frame delta,
 * MoveHorizontal eases the body and trackers towards that target, and SetLookDirection leans the
 * body by the same delta. Travelled distance is the master value for position, and the spline
 * percent is derived from it again on each step.
 */
#include "game/runner/PlayerController.h"

#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/runner/CameraController.h"
#include "game/runner/InputHandler.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/tween/Tween.h"

#include <algorithm>
#include <cmath>

namespace Game {

void PlayerController::Reflect(Engine::TypeBuilder<PlayerController>& t) {
    t.Field("isActive", &PlayerController::isActive)
        .Field("splinePath", &PlayerController::splinePath, Engine::NotSaved)
        .Field("splineList", &PlayerController::splineList, Engine::NotSaved)
        .Field("player", &PlayerController::player)
        .Field("tracker", &PlayerController::tracker)
        .Field("tracker2", &PlayerController::tracker2)
        .Field("startDistance", &PlayerController::startDistance)
        .Field("clampLimitMin", &PlayerController::clampLimitMin)
        .Field("clampLimitMax", &PlayerController::clampLimitMax)
        .Field("trackerCoef", &PlayerController::trackerCoef)
        .Field("moveSpeed", &PlayerController::moveSpeed)
        .Field("horizontalSpeed", &PlayerController::horizontalSpeed)
        .Field("horizontalMoveLerpSpeed", &PlayerController::horizontalMoveLerpSpeed)
        .Field("lookRotationClamp", &PlayerController::lookRotationClamp)
        .Field("lookDirectionMultiplier", &PlayerController::lookDirectionMultiplier)
        .Field("localLookLerp", &PlayerController::localLookLerp);
}

// ---------------------------------------------------------------- preparing play

void PlayerController::OnStart() {
    // Both handlers are registered under `this`, the key OnDestroy uses to remove them.
    EventManager::GameplayStarted().Add(this, [this] { StartPlayer(); });
    EventManager::GameplayFinished().Add(this, [this](bool success) { StopPlayerOnFinish(success); });
    _subscribed = true;

    _splineIndex = 0;
    // A level that could not be built hands over no road (or a destroyed one): stand still.
    while (_splineIndex < static_cast<int>(splineList.size()) && !splineList[_splineIndex])
        ++_splineIndex;
    if (_splineIndex >= static_cast<int>(splineList.size())) {
        Engine::Log::Error("PlayerController: " + GetObject().Path() +
                           ": splineList holds no path; the runner stands still");
        splinePath.Reset();
        // Keeps OnUpdate from moving even after StartPlayer sets isActive and a speed.
        _isRoadFinished = true;
    } else {
        splinePath = splineList[_splineIndex];
    }

    // The runner is placed on the road but stays still until StartPlayer sets a speed.
    _currentSpeed = 0;
    if (splinePath) PositionPlayerInitially(startDistance);

    if (GameManager* manager = GameManager::Instance())
        if (GameplayController* gameplay = manager->gameplayController.Get())
            if (CameraController* cameras = gameplay->cameraController.Get())
                cameras->SetCameraTargets(tracker);
}

// Needs a valid splinePath, which OnStart checks before the call. The distance is also stored in
// _totalTravel, so the first Move continues from there: with a start distance of 3 and a step of
// 0.1 it goes to 3.1.
void PlayerController::PositionPlayerInitially(float distance) {
    Engine::SceneObject& root = GetObject();
    _totalTravel = distance;
    _splineLength = static_cast<float>(splinePath->CalculateLength(0.0, 1.0));
    _percent = splinePath->Travel(0.0, _totalTravel);

    Engine::SplineSample sample = splinePath->Evaluate(_percent);
    Engine::Vec3 p = sample.position;
    // The look-ahead point is half a percent of the path further on, capped at the path's end. At
    // percent 1.0 it coincides with p, which leaves no direction to look in; that is the case
    // `face` handles below.
    Engine::Vec3 ahead = splinePath->EvaluatePosition(std::min(_percent + 0.005, 1.0));

    root.SetPosition(p);
    if (tracker2) tracker2->SetPosition(p);
    if (tracker) tracker->SetPosition(p);

    Engine::Vec3 trackerLocal = tracker ? tracker->LocalPosition() : Engine::Vec3(0.0f);
    float bodyX = player ? player->LocalPosition().x : 0.0f;

    // At the very end of a path there is nothing ahead to look at: face along the road instead.
    auto face = [&](Engine::SceneObject& o) {
        if (glm::length(ahead - p) > 1e-6f)
            o.LookAt(ahead);
        else
            o.SetRotation(sample.rotation);
    };
    face(root);
    if (tracker2) face(*tracker2);
    if (tracker) face(*tracker);

    // Gives the tracker the same share of the body's sideways position that MoveHorizontal keeps
    // up during play: a body at x = 2 with a coefficient of 0.5 puts it at x = 1.
    if (tracker) tracker->SetLocalPosition(Engine::Vec3(bodyX * trackerCoef, trackerLocal.y, trackerLocal.z));
}

// Copies the configured speeds into the working ones. A horizontalSpeed changed during play
// therefore has no effect until the next start, while ContinuePlayer reads moveSpeed afresh.
void PlayerController::StartPlayer() {
    isActive = true;
    _currentSpeed = moveSpeed;
    _horizontalCurrentSpeed = horizontalSpeed;
}

// Only the flag changes, whatever the result: _currentSpeed keeps its value, but OnUpdate no
// longer acts on it.
void PlayerController::StopPlayerOnFinish(bool /*success*/) {
    isActive = false;
}

// ---------------------------------------------------------------- speed and limits

void PlayerController::ChangeSpeed(float speed, float time) {
    // A time of 0 takes effect in this call, without waiting for a tween to run.
    if (time == 0.0f) {
        _currentSpeed = speed;
        return;
    }
    // Not stored: a later call runs alongside an unfinished one. The runner is the tween's
    // target, so its destruction drops it.
    Engine::Tween::Field(*this, &PlayerController::_currentSpeed, speed, time);
}

void PlayerController::StopPlayer(float time) {
    ChangeSpeed(0.0f, time);
}

void PlayerController::ContinuePlayer(float time) {
    ChangeSpeed(moveSpeed, time);
}

void PlayerController::ChangeClampLimits(int value) {
    clampLimitMin = static_cast<float>(value);
    clampLimitMax = static_cast<float>(value);
}

void PlayerController::UpdateRotation(Engine::SceneObject& target, const Engine::SplineSample& sample) {
    target.SetRotation(sample.rotation);
}

// ---------------------------------------------------------------- every frame

void PlayerController::OnUpdate() {
    // A speed of exactly 0 also suspends steering and leaning, since these come after Move; while
    // a tween is still slowing the runner down, both go on.
    if (!isActive || _currentSpeed == 0.0f || _isRoadFinished || !splinePath) return;
    float dt = GetScene().GetTime().deltaTime;
    // In the frame where the road runs out the root stays at its last position and sideways
    // movement is skipped too.
    if (!Move(dt)) return;
    UpdateOffset(1.0f);
    MoveHorizontal(dt);
}

bool PlayerController::Move(float dt) {
    float step = _currentSpeed * dt;
    // Reaching the end exactly also counts as leaving the path. The switch must come before the
    // step is added, because GetNextSpline rewrites _totalTravel to carry the overshoot over.
    if (_splineLength <= _totalTravel + step) {
        if (!GetNextSpline()) {
            _isRoadFinished = true;
            return false;
        }
    }
    _totalTravel += step;
    _percent = splinePath->Travel(0.0, _totalTravel);
    Engine::SplineSample sample = splinePath->Evaluate(_percent);
    Engine::SceneObject& root = GetObject();
    root.SetPosition(sample.position);
    UpdateRotation(root, sample);
    return true;
}

// Moves on to the next living path, or returns false when none is left.
bool PlayerController::GetNextSpline() {
    double remaining = splinePath->CalculateLength(_percent, 1.0);
    // The distance left on the old path becomes a negative start on the new one, and Move then
    // adds the full step. With 2 units left and a step of 5, travel goes to -2 and then to 3, so
    // no distance is lost at the joint.
    _totalTravel = static_cast<float>(-remaining);
    _percent = 0;
    _splineIndex += 1;
    // A path destroyed since the hand-over is passed over, not dereferenced.
    while (_splineIndex < static_cast<int>(splineList.size()) && !splineList[_splineIndex])
        ++_splineIndex;
    if (_splineIndex >= static_cast<int>(splineList.size())) return false;
    splinePath = splineList[_splineIndex];
    _splineLength = static_cast<float>(splinePath->CalculateLength(0.0, 1.0));
    return true;
}

void PlayerController::UpdateOffset(float mult) {
    // Stored before clamping, so a drag against the limit still leans the body although the offset
    // no longer changes. With the default speed of 3, a finger move of 0.1 inch gives a delta of
    // 0.3.
    _delta = InputHandler::DeltaMouseInchesPosition().x * _horizontalCurrentSpeed * mult;
    float offset = _offset + _delta;
    // Not std::clamp: after ChangeClampLimits both limits are equal, and content may even swap them.
    if (offset < clampLimitMin)
        offset = clampLimitMin;
    else if (offset > clampLimitMax)
        offset = clampLimitMax;
    _offset = offset;
}

void PlayerController::MoveHorizontal(float dt) {
    Engine::Vec3 lp = player ? player->LocalPosition() : Engine::Vec3(0.0f);
    // The share of the remaining gap closed this frame: at 60 frames per second and the default 8
    // it is about 0.13. The clamp stops a long frame from carrying the body past its target.
    float t = Engine::Clamp01(dt * horizontalMoveLerpSpeed);
    _currentOffset += (_offset - _currentOffset) * t;
    if (player) player->SetLocalPosition(Engine::Vec3(_currentOffset, lp.y, lp.z));
    // Both trackers take their height and depth from the body's local position, not from their
    // own.
    if (tracker2) tracker2->SetLocalPosition(Engine::Vec3(_currentOffset, lp.y, lp.z));
    if (tracker) tracker->SetLocalPosition(Engine::Vec3(_currentOffset * trackerCoef, lp.y, lp.z));
    SetLookDirection(dt);
}

void PlayerController::SetLookDirection(float dt) {
    // With the default multiplier of 16, a delta of 0.3 adds 4.8 degrees to whatever lean is left
    // from earlier frames.
    float r = _rotation + _delta * lookDirectionMultiplier;
    if (r < lookRotationClamp.x)
        r = lookRotationClamp.x;
    else if (r > lookRotationClamp.y)
        r = lookRotationClamp.y;
    _rotation = r;
    if (player) player->SetLocalRotation(Engine::EulerToQuat(Engine::Vec3(0.0f, r, 0.0f)));
    // The decayed value shows in the next frame.
    _rotation += (0.0f - _rotation) * Engine::Clamp01(localLookLerp * dt);
}

// ---------------------------------------------------------------- teardown

void PlayerController::OnDestroy() {
    // OnDestroy can come without OnStart having run, and then there is nothing to remove.
    if (_subscribed) {
        EventManager::GameplayStarted().Remove(this);
        EventManager::GameplayFinished().Remove(this);
        _subscribed = false;
    }
    for (auto* target : {player.Get(), tracker2.Get(), tracker.Get()})
        if (target) Engine::Tween::Kill(*target);
}

} // namespace Game

TR_COMPONENT(Game::PlayerController, "PlayerController")
