// Ease: closed-form easing functions.
#include "platform/tween/Ease.h"

#include <cmath>

namespace Engine {

namespace {

// Maps a tween's time fraction to an eased fraction without keeping any state. Evaluate settles
// NaN and out-of-range input first, so the formulas see only values strictly between 0 and 1. The
// power and bounce families share the helpers below, and the other families are written out in the
// switch. The in-out forms with two branches change over at 0.5, where both branches give 0.5.
constexpr float Back = 1.70158f;
constexpr float BackInOut = Back * 1.525f;
constexpr float ElasticPeriod = 2.0f * 3.14159265358979f / 3.0f;
constexpr float ElasticPeriodInOut = 2.0f * 3.14159265358979f / 4.5f;
constexpr float HalfPi = 1.57079632679f;

// Four parabolas, each shifted to its own lowest point and lifted so that neighbours join at 1. At
// t = 1/2.75 the first arc gives 7.5625/7.5625 = 1; the second bottoms out at 0.75 and is back at
// 0.25 + 0.75 = 1 when t = 2/2.75.
float BounceOut(float t) {
    constexpr float n = 7.5625f;
    constexpr float d = 2.75f;
    if (t < 1.0f / d) return n * t * t;
    if (t < 2.0f / d) {
        t -= 1.5f / d;
        return n * t * t + 0.75f;
    }
    if (t < 2.5f / d) {
        t -= 2.25f / d;
        return n * t * t + 0.9375f;
    }
    t -= 2.625f / d;
    return n * t * t + 0.984375f;
}

float Power(float t, int p) {
    float r = 1;
    for (int i = 0; i < p; ++i)
        r *= t;
    return r;
}

float InPow(float t, int p) {
    return Power(t, p);
}
float OutPow(float t, int p) {
    return 1.0f - Power(1.0f - t, p);
}
float InOutPow(float t, int p) {
    // The factor 2^(p-1) brings the first half to 0.5 at the middle: for p = 3, 4 * 0.125 = 0.5.
    // The second half is the same curve turned about that point.
    return t < 0.5f ? Power(2.0f, p - 1) * Power(t, p) : 1.0f - Power(-2.0f * t + 2.0f, p) / 2.0f;
}

} // namespace

float Ease::Evaluate(Type type, float t) {
    if (!(t > 0)) return 0; // also NaN
    // The exact ends come from these two returns and not from the formulas: InExpo would give
    // about 0.001 at 0, and OutExpo about 0.999 at 1.
    if (t >= 1) return 1;
    switch (type) {
    case Linear:
        return t;
    case InSine:
        return 1.0f - std::cos(t * HalfPi);
    case OutSine:
        return std::sin(t * HalfPi);
    case InOutSine:
        return -(std::cos(2.0f * HalfPi * t) - 1.0f) / 2.0f;
    case InQuad:
        return InPow(t, 2);
    case OutQuad:
        return OutPow(t, 2);
    case InOutQuad:
        return InOutPow(t, 2);
    case InCubic:
        return InPow(t, 3);
    case OutCubic:
        return OutPow(t, 3);
    case InOutCubic:
        return InOutPow(t, 3);
    case InQuart:
        return InPow(t, 4);
    case OutQuart:
        return OutPow(t, 4);
    case InOutQuart:
        return InOutPow(t, 4);
    case InQuint:
        return InPow(t, 5);
    case OutQuint:
        return OutPow(t, 5);
    case InOutQuint:
        return InOutPow(t, 5);
    case InExpo:
        return std::pow(2.0f, 10.0f * t - 10.0f);
    case OutExpo:
        return 1.0f - std::pow(2.0f, -10.0f * t);
    case InOutExpo:
        return t < 0.5f ? std::pow(2.0f, 20.0f * t - 10.0f) / 2.0f
                        : (2.0f - std::pow(2.0f, -20.0f * t + 10.0f)) / 2.0f;
    case InCirc:
        return 1.0f - std::sqrt(1.0f - t * t);
    case OutCirc:
        return std::sqrt(1.0f - (t - 1.0f) * (t - 1.0f));
    case InOutCirc:
        return t < 0.5f ? (1.0f - std::sqrt(1.0f - 4.0f * t * t)) / 2.0f
                        : (std::sqrt(1.0f - (-2.0f * t + 2.0f) * (-2.0f * t + 2.0f)) + 1.0f) / 2.0f;
    case InBack:
        // Dips below 0 before it rises: at t = 0.5 it is about 0.338 - 0.425 = -0.088.
        return (Back + 1.0f) * t * t * t - Back * t * t;
    case OutBack: {
        float u = t - 1.0f;
        return 1.0f + (Back + 1.0f) * u * u * u + Back * u * u;
    }
    case InOutBack:
        return t < 0.5f ? (4.0f * t * t * ((BackInOut + 1.0f) * 2.0f * t - BackInOut)) / 2.0f
                        : ((2.0f * t - 2.0f) * (2.0f * t - 2.0f) *
                               ((BackInOut + 1.0f) * (t * 2.0f - 2.0f) + BackInOut) +
                           2.0f) /
                              2.0f;
    case InElastic:
        return -std::pow(2.0f, 10.0f * t - 10.0f) * std::sin((t * 10.0f - 10.75f) * ElasticPeriod);
    case OutElastic:
        return std::pow(2.0f, -10.0f * t) * std::sin((t * 10.0f - 0.75f) * ElasticPeriod) + 1.0f;
    case InOutElastic:
        return t < 0.5f ? -(std::pow(2.0f, 20.0f * t - 10.0f) *
                            std::sin((20.0f * t - 11.125f) * ElasticPeriodInOut)) /
                              2.0f
                        : (std::pow(2.0f, -20.0f * t + 10.0f) *
                           std::sin((20.0f * t - 11.125f) * ElasticPeriodInOut)) /
                                  2.0f +
                              1.0f;
    case InBounce:
        // The out bounce mirrored in both time and value, so the small bounces come first.
        return 1.0f - BounceOut(1.0f - t);
    case OutBounce:
        return BounceOut(t);
    case InOutBounce:
        return t < 0.5f ? (1.0f - BounceOut(1.0f - 2.0f * t)) / 2.0f
                        : (1.0f + BounceOut(2.0f * t - 1.0f)) / 2.0f;
    }
    return t; // a value beyond the names (bad stored data) eases linearly
}

} // namespace Engine
