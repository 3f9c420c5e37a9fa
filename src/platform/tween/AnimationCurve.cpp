// AnimationCurve: Hermite evaluation between the two keys around t.
#include "platform/tween/AnimationCurve.h"

#include <algorithm>
#include <cmath>

namespace Engine {

// Builds and samples curves made of timed keys with a value and two tangents. The factories make
// two-key curves, and sampling finds the keys around a time and blends them, holding the end
// values outside the keyed range. Sampling and the range queries scan the whole list, so they
// accept unsorted keys, and an empty list gives 0.
AnimationCurve AnimationCurve::Linear(float t0, float v0, float t1, float v1) {
    float slope = t1 != t0 ? (v1 - v0) / (t1 - t0) : 0.0f;
    return AnimationCurve({{t0, v0, slope, slope}, {t1, v1, slope, slope}});
}

AnimationCurve AnimationCurve::EaseInOut(float t0, float v0, float t1, float v1) {
    return AnimationCurve({{t0, v0, 0, 0}, {t1, v1, 0, 0}});
}

AnimationCurve AnimationCurve::Constant(float t0, float t1, float value) {
    return AnimationCurve({{t0, value, 0, 0}, {t1, value, 0, 0}});
}

// The binary search needs keys already in time order; a key with an equal time goes after the
// existing ones.
void AnimationCurve::AddKey(Keyframe key) {
    auto at = std::upper_bound(keys.begin(), keys.end(), key.time,
                               [](float t, const Keyframe& k) { return t < k.time; });
    keys.insert(at, key);
}

float AnimationCurve::StartTime() const {
    if (keys.empty()) return 0;
    float t = keys.front().time;
    for (const Keyframe& k : keys)
        t = std::min(t, k.time);
    return t;
}

float AnimationCurve::EndTime() const {
    if (keys.empty()) return 0;
    float t = keys.front().time;
    for (const Keyframe& k : keys)
        t = std::max(t, k.time);
    return t;
}

float AnimationCurve::Evaluate(float t) const {
    if (keys.empty()) return 0;
    // The keys just before and after t, found by one scan so unsorted content still evaluates
    // as if sorted (later keys win ties).
    const Keyframe* left = nullptr;
    const Keyframe* right = nullptr;
    const Keyframe* first = &keys.front();
    const Keyframe* last = &keys.front();
    for (const Keyframe& k : keys) {
        if (k.time < first->time) first = &k;
        if (k.time >= last->time) last = &k;
        if (k.time <= t && (!left || k.time >= left->time)) left = &k;
        if (k.time > t && (!right || k.time < right->time)) right = &k;
    }
    if (!(t > first->time)) return first->value; // before the keys, and NaN
    if (!left) return first->value;
    if (!right) return last->value;
    float dt = right->time - left->time;
    if (!(dt > 0)) return right->value;
    float m0 = left->outTangent;
    float m1 = right->inTangent;
    // A non-finite tangent makes a step: the left value holds until the right key's time.
    if (!std::isfinite(m0) || !std::isfinite(m1)) return left->value;
    float s = (t - left->time) / dt;
    float s2 = s * s;
    float s3 = s2 * s;
    float h00 = 2 * s3 - 3 * s2 + 1;
    float h10 = s3 - 2 * s2 + s;
    float h01 = -2 * s3 + 3 * s2;
    float h11 = s3 - s2;
    // Tangents are per unit of time, so dt rescales them to s. From 0 to 8 over dt 4 with slope 2,
    // s = 0.25 gives 1.125 + 1.25 - 0.375 = 2, on the straight line.
    return h00 * left->value + h10 * dt * m0 + h01 * right->value + h11 * dt * m1;
}

// NaN becomes 0 first, since clamp would let it through. With keys from 2 to 6, 0.5 samples time
// 4.
float AnimationCurve::EvaluateNormalized(float t) const {
    float start = StartTime();
    float end = EndTime();
    return Evaluate(start + (end - start) * std::clamp(std::isnan(t) ? 0.0f : t, 0.0f, 1.0f));
}

} // namespace Engine
