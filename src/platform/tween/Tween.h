// Tween: the game's way to animate and to wait. Tweens, sequences and delayed calls live in the
// scene's TweenService (a scene module) and advance once per frame in the timed phase, on game
// time (scaled by the time scale) or on real time. The shortcuts below read like a sentence:
//
//   Tween::MoveLocal(obj, target, 0.5f).SetEase(Ease::OutBack).SetDelay(0.1f).OnComplete([] {...});
//   Tween::DelayedCall(5.0f, [this] { Check(); }, /*realTime*/ true).SetTarget(*this);
//   auto seq = Tween::Sequence();
//   seq.Append(a).Join(b).Insert(0.2f, c).AppendInterval(0.3f).AppendCallback(cb).SetLoops(2);
//
// What the service promises:
// - Work created in frame N first advances in frame N+1 (a 0-second delayed call runs in the
//   next frame, not in the one that made it).
// - A tween reads its start value when it starts: after its delay, or when its sequence reaches
//   it. A move appended after another starts where the first one ended.
// - A tween whose target (object, component, or the owner given to a value tween) is destroyed
//   is dropped without touching the target and without its completion callback. Deactivating
//   a target does not stop its tweens.
// - One loop is one pass: a yoyo there-and-back is two loops; -1 loops forever.
// - Callbacks may kill or create tweens, their own included.
// - The default ease is Ease::Default (out-quad).
// - Handles are small values; a handle reads inactive once its tween has ended or was killed,
//   and every call on an inactive or empty handle does nothing.
//
// The generic forms make shortcuts for other components one-liners, for example
//   Tween::To(image, &Image::GetColor, &Image::SetColor, color, 0.3f);
//   Tween::To(source, [](AudioSource& s) { return s.volume; },
//             [](AudioSource& s, float v) { s.volume = v; }, 0.0f, 1.0f);
#pragma once

#include "platform/core/Math.h"
#include "platform/core/Ref.h"
#include "platform/core/SceneObject.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"
#include "platform/tween/TweenState.h"

#include <functional>
#include <memory>
#include <type_traits>

namespace Engine {

class TweenHandle;
class TweenSequence;
class TweenService;
class Scene;

class Tween {
public:
    enum class LoopType { Restart, Yoyo };
    TR_NESTED_ENUM(LoopType, {"Restart", 0}, {"Yoyo", 1})
    // Fast: the shortest turn to the target rotation. FastBeyond360: Euler angles are
    // interpolated as given, so (0, 720, 0) spins two whole turns.
    enum class RotateMode { Fast, FastBeyond360 };
    TR_NESTED_ENUM(RotateMode, {"Fast", 0}, {"FastBeyond360", 1})

    // --- transform shortcuts (the target is the object)
    static TweenHandle Move(SceneObject& object, Vec3 to, float duration);
    static TweenHandle MoveX(SceneObject& object, float to, float duration);
    static TweenHandle MoveY(SceneObject& object, float to, float duration);
    static TweenHandle MoveZ(SceneObject& object, float to, float duration);
    static TweenHandle MoveLocal(SceneObject& object, Vec3 to, float duration);
    static TweenHandle MoveLocalX(SceneObject& object, float to, float duration);
    static TweenHandle MoveLocalY(SceneObject& object, float to, float duration);
    static TweenHandle MoveLocalZ(SceneObject& object, float to, float duration);
    // Euler angles in degrees.
    static TweenHandle Rotate(SceneObject& object, Vec3 to, float duration,
                              RotateMode mode = RotateMode::Fast);
    static TweenHandle RotateLocal(SceneObject& object, Vec3 to, float duration,
                                   RotateMode mode = RotateMode::Fast);
    static TweenHandle RotateQuat(SceneObject& object, Quat to, float duration);
    static TweenHandle RotateLocalQuat(SceneObject& object, Quat to, float duration);
    static TweenHandle Scale(SceneObject& object, Vec3 to, float duration);
    static TweenHandle Scale(SceneObject& object, float to, float duration);
    static TweenHandle ScaleX(SceneObject& object, float to, float duration);
    static TweenHandle ScaleY(SceneObject& object, float to, float duration);
    static TweenHandle ScaleZ(SceneObject& object, float to, float duration);

    // Punches swing the local value out by `punch` (the first peak is exactly start + punch)
    // and back to the start, `vibrato` swings in all; elasticity 0 stays on the punch's side,
    // 1 swings as far to the other side. They end exactly at the start value.
    static TweenHandle PunchScale(SceneObject& object, Vec3 punch, float duration, int vibrato = 10,
                                  float elasticity = 1);
    static TweenHandle PunchPosition(SceneObject& object, Vec3 punch, float duration, int vibrato = 10,
                                     float elasticity = 1);
    static TweenHandle PunchRotation(SceneObject& object, Vec3 punchDegrees, float duration, int vibrato = 10,
                                     float elasticity = 1);
    // Shakes jitter the local value around its start, `vibrato` shakes per second, each new
    // direction at most `randomness` degrees away from the reverse of the last; with fadeOut the
    // strength dies down to 0. They end exactly at the start value.
    static TweenHandle ShakeScale(SceneObject& object, float duration, float strength = 1, int vibrato = 10,
                                  float randomness = 90, bool fadeOut = true);
    static TweenHandle ShakeScale(SceneObject& object, float duration, Vec3 strength, int vibrato = 10,
                                  float randomness = 90, bool fadeOut = true);
    static TweenHandle ShakePosition(SceneObject& object, float duration, float strength = 1,
                                     int vibrato = 10, float randomness = 90, bool fadeOut = true);
    static TweenHandle ShakePosition(SceneObject& object, float duration, Vec3 strength, int vibrato = 10,
                                     float randomness = 90, bool fadeOut = true);
    // Moves to `to` (world or local position) in `jumps` hops along the up axis, each rising
    // `height` above the straight line; the ease applies to the travel, the hops are parabolas.
    static TweenHandle Jump(SceneObject& object, Vec3 to, float height, int jumps, float duration);
    static TweenHandle JumpLocal(SceneObject& object, Vec3 to, float height, int jumps, float duration);

    // --- generic tweens
    // A property of `target` (an object or a component) through a getter `T(C&)` and a setter
    // `void(C&, T)`; member function pointers work too. Supported T: float, double, integers,
    // Vec2, Vec3, Vec4/Color, Quat (slerp).
    template <class C, class Get, class Set>
    static TweenHandle To(C& target, Get getter, Set setter, std::decay_t<std::invoke_result_t<Get&, C&>> to,
                          float duration);
    // A plain data member of `target`.
    template <class C, class T>
    static TweenHandle Field(C& target, T C::*field, std::type_identity_t<T> to, float duration);
    // A value from `from` to `to`, handed to `onUpdate` on every update. With an owner, the
    // tween belongs to it: it is dropped when the owner is destroyed and killed with it.
    template <class T>
    static TweenHandle Value(T from, T to, float duration,
                             std::type_identity_t<std::function<void(T)>> onUpdate,
                             const Object* owner = nullptr);

    // --- sequences and delayed calls
    static TweenSequence Sequence();
    static TweenHandle DelayedCall(float delay, std::function<void()> callback, bool realTime = false);

    // --- control
    // Kills every running tween whose target is `target` (not those nested in sequences);
    // with complete, they jump to their end and run their completion first. Returns how many.
    static int Kill(const Object& target, bool complete = false);
    static int KillAll(bool complete = false);
    static bool IsTweening(const Object& target);

    // The tween service of the current scene (nullptr without a scene).
    static TweenService* Service();

    // Registers a new tween with the service of the object's scene, or of the current scene.
    static TweenHandle Register(std::shared_ptr<Detail::TweenState> state, const SceneObject* hint);

private:
    static TweenHandle Make(const Object& target, const SceneObject* scene, float duration,
                            std::unique_ptr<Detail::TweenDriver> driver);
};

// A small value that controls one tween, sequence or delayed call.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(const std::shared_ptr<Detail::TweenState>& state)
        : _state(state), _set(state != nullptr) {}

    // Running (or waiting for its delay, or paused): not ended, not killed.
    bool IsActive() const;
    bool IsPlaying() const;
    // Never given a tween (a handle keeps reading "set" after its tween ended).
    bool IsEmpty() const { return !_set; }
    // Forgets the tween (the tween goes on).
    void Reset() {
        _state.reset();
        _set = false;
    }

    // Ends the tween where it is; with complete, as Complete().
    void Kill(bool complete = false);
    // Jumps to the end (endless loops: to the end of the current pass), runs the completion
    // callback, and ends. Nested tweens are driven by their sequence and ignore this.
    void Complete();
    void Pause();
    void Resume();

    // One pass, or with loops the whole tween (infinity for endless loops); delay not included.
    float Duration(bool includeLoops = true) const;
    // Seconds played since the delay ended.
    float Elapsed() const;
    int CompletedLoops() const;

    // --- settings (before the tween starts; chained)
    TweenHandle& SetEase(Ease::Type ease);
    TweenHandle& SetEase(const AnimationCurve& curve);
    TweenHandle& SetEase(std::function<float(float)> ease);
    TweenHandle& SetDelay(float seconds);
    TweenHandle& SetLoops(int loops, Tween::LoopType type = Tween::LoopType::Restart);
    // Real time is not touched by the time scale.
    TweenHandle& SetRealTime(bool realTime = true);
    // The end value is an offset from the start value (rotations: turned by it).
    TweenHandle& SetRelative(bool relative = true);
    // The object the tween belongs to: Tween::Kill(target) kills it, its destruction drops it.
    TweenHandle& SetTarget(const Object& target);
    TweenHandle& OnStart(std::function<void()> callback);
    TweenHandle& OnUpdate(std::function<void()> callback);
    TweenHandle& OnComplete(std::function<void()> callback);

    std::shared_ptr<Detail::TweenState> State() const { return _state.lock(); }

protected:
    std::weak_ptr<Detail::TweenState> _state;
    bool _set = false;
};

// A timeline of tweens and callbacks played as one tween. Entries are added before it starts
// playing (the frame after it was made); a tween added to a sequence is driven by it and no
// longer plays on its own. Callbacks run when the play head passes them going forward; a yoyo's
// way back runs none. Eases do not apply to a sequence as a whole.
class TweenSequence : public TweenHandle {
public:
    TweenSequence() = default;
    explicit TweenSequence(const std::shared_ptr<Detail::TweenState>& state) : TweenHandle(state) {}

    // At the end of the timeline.
    TweenSequence& Append(const TweenHandle& tween);
    // At the start of the tween appended, joined or inserted last.
    TweenSequence& Join(const TweenHandle& tween);
    TweenSequence& Insert(float time, const TweenHandle& tween);
    TweenSequence& AppendInterval(float seconds);
    TweenSequence& AppendCallback(std::function<void()> callback);
    TweenSequence& InsertCallback(float time, std::function<void()> callback);

    TweenSequence& SetDelay(float seconds) { return TweenHandle::SetDelay(seconds), *this; }
    TweenSequence& SetLoops(int loops, Tween::LoopType type = Tween::LoopType::Restart) {
        return TweenHandle::SetLoops(loops, type), *this;
    }
    TweenSequence& SetRealTime(bool realTime = true) { return TweenHandle::SetRealTime(realTime), *this; }
    TweenSequence& SetTarget(const Object& target) { return TweenHandle::SetTarget(target), *this; }
    TweenSequence& OnStart(std::function<void()> cb) { return TweenHandle::OnStart(std::move(cb)), *this; }
    TweenSequence& OnUpdate(std::function<void()> cb) { return TweenHandle::OnUpdate(std::move(cb)), *this; }
    TweenSequence& OnComplete(std::function<void()> cb) {
        return TweenHandle::OnComplete(std::move(cb)), *this;
    }

private:
    bool Add(double start, const TweenHandle& tween, bool join);
};

// ---------------------------------------------------------------- templates

namespace Detail {
const SceneObject* SceneHint(const Object& target);
}

template <class C, class Get, class Set>
TweenHandle Tween::To(C& target, Get getter, Set setter, std::decay_t<std::invoke_result_t<Get&, C&>> to,
                      float duration) {
    static_assert(std::is_base_of_v<Object, C>, "a tween's target is a scene object or a component");
    using T = std::decay_t<std::invoke_result_t<Get&, C&>>;
    static_assert(std::is_invocable_v<Set&, C&, T>, "the setter must take (target, value)");
    auto driver = std::make_unique<Detail::PropertyDriver<T, C, Get, Set>>(target, std::move(getter),
                                                                           std::move(setter), to);
    return Make(target, Detail::SceneHint(target), duration, std::move(driver));
}

template <class C, class T>
TweenHandle Tween::Field(C& target, T C::*field, std::type_identity_t<T> to, float duration) {
    return To(
        target, [field](C& c) { return c.*field; }, [field](C& c, const T& v) { c.*field = v; }, to,
        duration);
}

template <class T>
TweenHandle Tween::Value(T from, T to, float duration, std::type_identity_t<std::function<void(T)>> onUpdate,
                         const Object* owner) {
    auto state = std::make_shared<Detail::TweenState>();
    state->duration = std::isfinite(duration) && duration > 0 ? duration : 0;
    state->driver = std::make_unique<Detail::ValueDriver<T>>(from, to, std::move(onUpdate));
    if (owner) {
        state->target = owner->Token();
        state->hasTarget = true;
    }
    return Register(std::move(state), owner ? Detail::SceneHint(*owner) : nullptr);
}

} // namespace Engine
