/*
 * Moves, turns and scales an object along curves, where a time from 0 to 1 is one pass. The start
 * time decides whether OnStart, OnEnable or the gameplay event captures the start pose and leads
 * to SetEnabled. From then on OnUpdate calls Step, which first settles a finished pass according
 * to the mode, then poses the object and advances the time. Root-motion poses build on the
 * captured start, so a capture has to come before EvaluateAll.
 */
#include "game/runner/AutoAnimation.h"

#include "game/flow/EventManager.h"
#include "platform/core/Random.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

namespace Game {

void AutoAnimation::Reflect(Engine::TypeBuilder<AutoAnimation>& t) {
    t.Field("startTime", &AutoAnimation::startTime)
        .Field("randomStart", &AutoAnimation::randomStart)
        .Field("startRange", &AutoAnimation::startRange)
        .Field("position", &AutoAnimation::position)
        .Field("rotation", &AutoAnimation::rotation)
        .Field("scale", &AutoAnimation::scale)
        .Field("applyRootMotion", &AutoAnimation::applyRootMotion)
        .Field("animationMode", &AutoAnimation::animationMode)
        .Field("speed", &AutoAnimation::speed)
        .Field("startDelay", &AutoAnimation::startDelay)
        .Field("startFirstFrame", &AutoAnimation::startFirstFrame)
        .Field("isEnabled", &AutoAnimation::isEnabled)
        .Field("speedMultiplier", &AutoAnimation::speedMultiplier);
}

// ---------------------------------------------------------------- lifecycle

void AutoAnimation::OnCreate() {
    // Evaluate and Animates read the flags cached here, so this has to run before the first pose,
    // and again if animVector changes later.
    position.Init();
    rotation.Init();
    scale.Init();
    if (startTime != StartTime::Default) isEnabled = false;
}

void AutoAnimation::OnStart() {
    if (startTime == StartTime::OnGameStarted) {
        isEnabled = false;
        EventManager::GameplayStarted().Add(this, [this] { StartAnim(); });
        _subscribed = true;
    }
    // A multiplier of 0 would hold the time still for good.
    if (speedMultiplier == 0.0f) speedMultiplier = 1.0f;
    // An enable-time start already took the rotation before it posed the object; taking it
    // again here would compound the pose at time 0 into the start.
    if (!_rotationCaptured) CaptureStartRotation();
    if (startTime == StartTime::Default) {
        // Captured before time 0 is posed; the other way round, the curves' first offset would
        // become part of the start.
        CaptureStartPose();
        EvaluateAll(0.0f);
        SetEnabled();
    }
}

void AutoAnimation::OnEnable() {
    if (startTime == StartTime::OnEnable) {
        _delayTween.Kill();
        // Rotation keeps its first capture across later enables, while position and scale are read
        // again each time.
        if (!_rotationCaptured) CaptureStartRotation();
        CaptureStartPose();
        _time = 0;
        EvaluateAll(0.0f);
        SetEnabled();
    } else if (startTime == StartTime::OnEnableDelayed) {
        // Enabling again during the wait drops the pending call and starts the wait over: with a
        // delay of 2 s and a second enable at 1.5 s, playing begins at 3.5 s.
        _delayTween.Kill();
        if (!_rotationCaptured) CaptureStartRotation();
        CaptureStartPose();
        if (startFirstFrame) EvaluateAll(0.0f);
        _delayTween = Engine::Tween::DelayedCall(
                          startDelay,
                          [this] {
                              _time = 0;
                              SetEnabled();
                          },
                          true)
                          .SetTarget(*this);
    }
}

void AutoAnimation::OnDestroy() {
    if (_subscribed) {
        // The handler captures this, so it must not outlive the component.
        EventManager::GameplayStarted().Remove(this);
        _subscribed = false;
    }
    _delayTween.Kill();
}

// ---------------------------------------------------------------- starting

void AutoAnimation::StartAnim() {
    // Position and scale are read at the moment of the start, so an object moved since it was
    // loaded animates from where it now stands. Rotation stays as last captured.
    CaptureStartPose();
    EvaluateAll(0.0f);
    SetEnabled();
}

void AutoAnimation::SetEnabled() {
    if (!randomStart) {
        isEnabled = true;
        return;
    }
    // Held still until the drawn moment, so copies of one decoration really start apart.
    isEnabled = false;
    // With a range of (0.5, 2) the object holds its pose for between half a second and two
    // seconds.
    float delay = Engine::Random::Range(startRange.x, startRange.y);
    Engine::Tween::DelayedCall(
        delay, [this] { isEnabled = true; }, true)
        .SetTarget(*this);
}

// Poses the object within this call instead of waiting for the next update. The start pose is not
// captured again, so root motion replays from the last one.
void AutoAnimation::Play() {
    _time = 0;
    isEnabled = true;
    Step(GetScene().GetTime().deltaTime);
}

void AutoAnimation::CaptureStartPose() {
    Engine::SceneObject& o = GetObject();
    _startPoint = o.Position();
    _startLocalPoint = o.LocalPosition();
    _startScale = o.LocalScale();
}

void AutoAnimation::CaptureStartRotation() {
    Engine::SceneObject& o = GetObject();
    _startRotation = rotation.local ? o.LocalRotation() : o.Rotation();
    _rotationCaptured = true;
}

void AutoAnimation::SetStartPoints() {
    CaptureStartPose();
    // In the channel's own frame, so a local rotation loop keeps adding in the parent's frame.
    CaptureStartRotation();
}

// ---------------------------------------------------------------- every frame

void AutoAnimation::OnUpdate() {
    if (!isEnabled) return;
    // A decoration's sway is only seen: with nothing drawing, it is left where it is.
    if (!GetScene().FramesDrawn() && OnlyShows()) return;
    Step(GetScene().GetTime().deltaTime);
}

// Walks the whole subtree, so the answer is kept until the subtree version changes. One component
// of another kind anywhere below makes it false, and the animation then runs even when no frames
// are drawn.
bool AutoAnimation::OnlyShows() {
    const Engine::SceneObject& o = GetObject();
    if (o.SubtreeVersion() == _onlyShowsVersion) return _onlyShows;
    auto shows = [](const Engine::SceneObject& object, auto& self) -> bool {
        for (const auto& c : object.Components())
            if (!dynamic_cast<const Engine::MeshRenderer*>(c.get()) &&
                !dynamic_cast<const AutoAnimation*>(c.get()))
                return false;
        return std::all_of(object.Children().begin(), object.Children().end(),
                           [&](const auto& child) { return self(*child, self); });
    };
    _onlyShows = shows(o, shows);
    _onlyShowsVersion = o.SubtreeVersion();
    return _onlyShows;
}

// The time is advanced after posing, so the switch deals with the overshoot left by the previous
// step.
void AutoAnimation::Step(float dt) {
    switch (animationMode) {
    case AnimationMode::PingPong:
        if (_time > 1.0f) {
            // Clamping along with the flip matters: a time left at 1.04 could still be above 1
            // after a shorter step back, and the speed would flip again.
            _time = 1.0f;
            speed = -speed;
        } else if (_time < 0.0f) {
            _time = 0.0f;
            speed = -speed;
        }
        break;
    case AnimationMode::Loop:
        // Keeps the overshoot so the loop's rhythm holds: 1.25 becomes 0.25. Running backwards,
        // fmod keeps the sign, so -0.25 becomes 0.75.
        if (_time > 1.0f) _time = std::fmod(_time, 1.0f);
        if (_time < 0.0f) _time = 1.0f + std::fmod(_time, 1.0f);
        break;
    case AnimationMode::AdditiveLoop:
        if (_time > 1.0f) {
            // The next pass starts from the pose the curves give at the end of this one.
            EvaluateAll(1.0f);
            // With root motion and a position curve ending at 3, a start at 10 moves to 13, then
            // 16, and so on.
            SetStartPoints();
            _time = std::fmod(_time, 1.0f);
        }
        break;
    case AnimationMode::Default:
        if (_time > 1.0f) {
            // Poses the exact end, as the last step rarely lands on 1. The time stays above 1, so
            // setting isEnabled alone ends the animation again at once; Play rewinds it first.
            EvaluateAll(1.0f);
            isEnabled = false;
            return;
        }
        break;
    }
    EvaluateAll(_time);
    _time += dt * speed * speedMultiplier;
}

// A channel without axes is skipped, which leaves that part of the transform to other code.
void AutoAnimation::EvaluateAll(float t) {
    if (position.AnimatesAnything()) ApplyPosition(position.Evaluate(t));
    if (rotation.AnimatesAnything()) ApplyRotation(rotation.Evaluate(t));
    if (scale.AnimatesAnything()) ApplyScale(scale.Evaluate(t));
}

// With root motion, axes that are not animated are held at their start value, since their offset
// is 0; otherwise they keep their current value. From a start of (1, 2, 3), an x curve giving 5
// yields (6, 2, 3) with root motion and (5, current y, current z) without.
void AutoAnimation::ApplyPosition(Engine::Vec3 v) {
    Engine::SceneObject& o = GetObject();
    if (applyRootMotion) {
        if (position.local)
            o.SetLocalPosition(_startLocalPoint + v);
        else
            o.SetPosition(_startPoint + v);
        return;
    }
    Engine::Vec3 p = position.local ? o.LocalPosition() : o.Position();
    for (int i = 0; i < 3; ++i)
        if (position.Animates(i)) p[i] = v[i];
    if (position.local)
        o.SetLocalPosition(p);
    else
        o.SetPosition(p);
}

void AutoAnimation::ApplyRotation(Engine::Vec3 v) {
    Engine::SceneObject& o = GetObject();
    Engine::Quat q;
    if (applyRootMotion) {
        // The order matters: the start rotation is applied first, then the curve's turn about the
        // parent's or the world's axes.
        q = Engine::EulerToQuat(v) * _startRotation;
    } else {
        Engine::Vec3 e = rotation.local ? o.LocalEulerAngles() : o.EulerAngles();
        for (int i = 0; i < 3; ++i)
            if (rotation.Animates(i)) e[i] = v[i];
        q = Engine::EulerToQuat(e);
    }
    if (rotation.local)
        o.SetLocalRotation(q);
    else
        o.SetRotation(q);
}

void AutoAnimation::ApplyScale(Engine::Vec3 v) {
    Engine::SceneObject& o = GetObject();
    if (applyRootMotion) {
        // Here the curve is a factor, not an added offset: 1.5 on a start scale of 2 gives 3.
        o.SetLocalScale(v * _startScale);
        return;
    }
    Engine::Vec3 s = o.LocalScale();
    for (int i = 0; i < 3; ++i)
        if (scale.Animates(i)) s[i] = v[i];
    o.SetLocalScale(s);
}

} // namespace Game

TR_COMPONENT(Game::AutoAnimation, "AutoAnimation")
