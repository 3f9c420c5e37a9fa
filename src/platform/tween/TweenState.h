// TweenState: what one tween, sequence or delayed call holds. Internal to the tween service;
// game code uses TweenHandle and the Tween shortcuts. A driver reads the start value from its
// target when the tween starts and writes the value for each eased fraction.
#pragma once

#include "platform/core/Ref.h"
#include "platform/tween/AnimationCurve.h"
#include "platform/tween/Ease.h"

#include <cmath>
#include <cstdint>
#include <functional>
#include <limits>
#include <memory>
#include <type_traits>
#include <vector>

namespace Engine::Detail {

class TweenDriver {
public:
    virtual ~TweenDriver() = default;
    // The tween starts now: read the start value (and the end, for relative tweens).
    // False when the target is gone.
    virtual bool Start(bool relative) = 0;
    // Writes the value for eased fraction `eased` of raw fraction `t` of the pass.
    // False when the target is gone.
    virtual bool Apply(float eased, float t) = 0;
};

struct TweenState;

// One entry of a sequence's timeline: a nested tween or a callback.
struct SequenceItem {
    double start = 0;
    double length = 0;
    std::shared_ptr<TweenState> tween; // empty for a callback
    std::function<void()> callback;
    double position = -1; // the nested tween's position last applied; -1 before it is reached
    bool fired = false;   // the callback ran in this forward pass
};

struct TweenState {
    enum class Kind : uint8_t { Tweener, Sequence };

    // What every frame reads comes first, so a running tween touches few cache lines.
    // --- run state
    double position = 0; // seconds since creation, delay and loops included
    int64_t createdFrame = 0;
    bool started = false;
    bool killed = false;
    bool finished = false;
    bool nested = false; // owned by a sequence, driven by it
    bool locked = false; // a sequence that has begun playing takes no more entries
    bool busy = false;   // inside its own update: a Complete() asked now runs right after
    bool pendingComplete = false;

    // --- settings
    Kind kind = Kind::Tweener;
    Ease::Type ease = Ease::Default;
    bool yoyo = false;
    bool realTime = false;
    bool relative = false;
    bool paused = false;
    bool hasTarget = false;
    int loops = 1;       // -1: endless
    double duration = 0; // one pass; sequences: the end of their timeline
    double delay = 0;
    std::unique_ptr<TweenDriver> driver;
    std::shared_ptr<LifetimeToken> target; // the object or component the tween belongs to
    std::function<void()> onUpdate;
    std::shared_ptr<const AnimationCurve> curve;
    std::function<float(float)> easeFunction;
    std::function<void()> onStart;
    std::function<void()> onComplete;

    // --- sequences
    std::vector<SequenceItem> items; // sorted by start (stable) when the sequence locks
    double lastTweenStart = 0;       // where Join places its tween

    bool TargetGone() const { return hasTarget && (!target || !target->object); }
    bool Done() const { return killed || finished; }
    // Delay plus every loop; infinity for endless loops.
    double TotalDuration() const {
        if (loops < 0 && duration > 0) return std::numeric_limits<double>::infinity();
        return delay + duration * (loops < 1 ? 1 : loops);
    }
    float EaseValue(float t) const;
};

// Advances a top-level tween by dt seconds; runs its completion when it reaches the end.
// False when it was dropped (its target is gone).
bool Advance(TweenState& s, double dt);
// Jumps to the end and completes (endless loops: the end of the current pass).
void CompleteTween(TweenState& s);

// ---------------------------------------------------------------- value arithmetic

template <class T>
T TweenLerp(const T& a, const T& b, float t) {
    if constexpr (std::is_same_v<T, glm::quat>) {
        return glm::slerp(a, b, t); // the short way round
    } else if constexpr (std::is_integral_v<T>) {
        return static_cast<T>(std::llround(static_cast<double>(a) + (static_cast<double>(b) - a) * t));
    } else {
        return a + (b - a) * t;
    }
}

template <class T>
T TweenAdd(const T& a, const T& b) {
    if constexpr (std::is_same_v<T, glm::quat>)
        return a * b;
    else
        return a + b;
}

// A property of a target read and written through two callables (member functions, lambdas).
template <class T, class C, class Get, class Set>
class PropertyDriver final : public TweenDriver {
public:
    PropertyDriver(C& target, Get get, Set set, T end)
        : _target(&target), _get(std::move(get)), _set(std::move(set)), _end(end), _to(end) {}
    bool Start(bool relative) override {
        C* c = _target.Get();
        if (!c) return false;
        _start = static_cast<T>(std::invoke(_get, *c));
        _to = relative ? TweenAdd(_start, _end) : _end;
        return true;
    }
    bool Apply(float eased, float) override {
        C* c = _target.Get();
        if (!c) return false;
        std::invoke(_set, *c, TweenLerp(_start, _to, eased));
        return true;
    }

private:
    Ref<C> _target;
    Get _get;
    Set _set;
    T _end;
    T _start{};
    T _to;
};

// A value with no target: from and to are given, every update goes to a callback.
template <class T>
class ValueDriver final : public TweenDriver {
public:
    ValueDriver(T from, T to, std::function<void(T)> onValue)
        : _from(from), _end(to), _to(to), _onValue(std::move(onValue)) {}
    bool Start(bool relative) override {
        _to = relative ? TweenAdd(_from, _end) : _end;
        return true;
    }
    bool Apply(float eased, float) override {
        if (_onValue) _onValue(TweenLerp(_from, _to, eased));
        return true;
    }

private:
    T _from;
    T _end;
    T _to;
    std::function<void(T)> _onValue;
};

} // namespace Engine::Detail
