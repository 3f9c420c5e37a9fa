// AutoAnimation: a curve-driven animation of an object's position, rotation and scale, played
// once, looped, ping-ponged or looped additively. Decorations and the hand obstacles use it; a
// hand that grabs a cup freezes its animation by clearing isEnabled.
//
// Stage templates are cloned and then moved into place, and a clone's enable-time steps run
// inside the clone call, before the move: animations on stages should use local channels or the
// Default / OnGameStarted start times, which capture their start pose later.
#pragma once

#include "game/runner/AnimData.h"
#include "platform/core/Component.h"
#include "platform/core/Math.h"
#include "platform/core/Reflection.h"
#include "platform/tween/Tween.h"

namespace Game {

class AutoAnimation : public Engine::Component {
public:
    enum class StartTime { Default = 0, OnEnable = 1, OnEnableDelayed = 2, OnGameStarted = 3 };
    TR_NESTED_ENUM(StartTime, {"Default", 0}, {"OnEnable", 1}, {"OnEnableDelayed", 2}, {"OnGameStarted", 3})
    enum class AnimationMode { Default = 0, Loop = 1, PingPong = 2, AdditiveLoop = 3 };
    TR_NESTED_ENUM(AnimationMode, {"Default", 0}, {"Loop", 1}, {"PingPong", 2}, {"AdditiveLoop", 3})

    // --- set in the scene
    StartTime startTime = StartTime::Default;
    bool randomStart = false;
    Engine::Vec2 startRange{0.0f}; // random real-time delay, seconds (x min, y max)
    AnimData position;
    AnimData rotation;
    AnimData scale;
    // Curves are offsets from the start pose (true) or absolute values (false).
    bool applyRootMotion = false;
    AnimationMode animationMode = AnimationMode::Default;
    float speed = 1;      // passes per second
    float startDelay = 0; // real seconds, for OnEnableDelayed
    bool startFirstFrame = false;
    bool isEnabled = true;     // the animation advances
    float speedMultiplier = 1; // 0 is taken as 1

    void StartAnim();
    void SetEnabled();
    void Play();
    void ResetAnimation() { _time = 0; }
    void SetStartPoints();

    float Time() const { return _time; }

    void OnCreate() override;
    void OnStart() override;
    void OnEnable() override;
    void OnUpdate() override;
    void OnDestroy() override;

    static void Reflect(Engine::TypeBuilder<AutoAnimation>& t);

private:
    void CaptureStartPose();
    void CaptureStartRotation();
    void EvaluateAll(float t);
    void ApplyPosition(Engine::Vec3 v);
    void ApplyRotation(Engine::Vec3 v);
    void ApplyScale(Engine::Vec3 v);
    void Step(float dt);
    // Nothing but mesh renderers and animations on the object and below it: its pose is read
    // only by drawing.
    bool OnlyShows();

    float _time = 0;
    bool _onlyShows = false;
    uint64_t _onlyShowsVersion = ~uint64_t{0}; // the subtree version it was found at
    Engine::Vec3 _startPoint{0.0f};
    Engine::Vec3 _startLocalPoint{0.0f};
    Engine::Quat _startRotation{1, 0, 0, 0};
    Engine::Vec3 _startScale{1.0f};
    bool _rotationCaptured = false;
    bool _subscribed = false;
    Engine::TweenHandle _delayTween;
};

} // namespace Game
