// AnimationCurve: a designer-drawn curve of keyframes with in and out tangents, evaluated by
// cubic Hermite interpolation between neighbouring keys. Used as a tween ease and by
// curve-driven animation. Loads from content as a field:
//   "scaleEase": {"keys": [{"time": 0, "value": 0, "inTangent": 0, "outTangent": 2},
//                          {"time": 1, "value": 1, "inTangent": 0, "outTangent": 0}]}
// Outside the keys the curve holds the first or last value. A non-finite tangent makes its
// segment a step (it holds the left key's value until the next key).
#pragma once

#include "platform/core/Reflection.h"

#include <vector>

namespace Engine {

struct Keyframe {
    float time = 0;
    float value = 0;
    float inTangent = 0;  // slope arriving at the key
    float outTangent = 0; // slope leaving the key

    static void Reflect(TypeBuilder<Keyframe>& t) {
        t.Field("time", &Keyframe::time)
            .Field("value", &Keyframe::value)
            .Field("inTangent", &Keyframe::inTangent)
            .Field("outTangent", &Keyframe::outTangent);
    }
};

struct AnimationCurve {
    // Keys in any order; evaluation treats them as sorted by time.
    std::vector<Keyframe> keys;

    static void Reflect(TypeBuilder<AnimationCurve>& t) { t.Field("keys", &AnimationCurve::keys); }

    AnimationCurve() = default;
    explicit AnimationCurve(std::vector<Keyframe> k) : keys(std::move(k)) {}

    // A straight line from (t0, v0) to (t1, v1).
    static AnimationCurve Linear(float t0, float v0, float t1, float v1);
    // A smooth S from (t0, v0) to (t1, v1) with flat ends.
    static AnimationCurve EaseInOut(float t0, float v0, float t1, float v1);
    static AnimationCurve Constant(float t0, float t1, float value);

    // Adds a key, keeping the keys sorted by time.
    void AddKey(Keyframe key);
    void AddKey(float time, float value, float inTangent = 0, float outTangent = 0) {
        AddKey(Keyframe{time, value, inTangent, outTangent});
    }

    // Value at time t; 0 for a curve without keys.
    float Evaluate(float t) const;
    // Time of the first and of the last key (0 without keys).
    float StartTime() const;
    float EndTime() const;
    // Evaluates the curve with t in [0, 1] spread over its keys' time range (a tween ease).
    float EvaluateNormalized(float t) const;
};

} // namespace Engine
