// Eases against known values, and animation curves: Hermite evaluation, clamping, loading.
#include "platform/tween/Ease.h"
#include "platform/core/Log.h"
#include "platform/tween/AnimationCurve.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace Engine;

namespace {

// Checks easing functions against a table of known values, then animation curves made of keys with
// time, value, in-tangent and out-tangent. The ease tests run the table through Ease::Evaluate and
// probe times outside 0..1. The curve tests build key lists directly, through AddKey or from JSON,
// and compare evaluated values with hand-computed Hermite results. Both halves also pin what
// happens on NaN and malformed data, where a defined value is expected instead of a failure.
struct EaseCase {
    Ease::Type type;
    // The in-out eases all pass through 0.5 at half time, so for them this value carries the
    // shape. InOutCubic, for example, gives 4 * 0.25^3 = 0.0625.
    float atQuarter;
    // An out ease mirrors its in ease here: OutCubic is 1 - 0.125 = 0.875. The back and elastic
    // entries leave 0..1, so results must not be clamped.
    float atHalf;
};

// Values of the standard closed forms (back overshoot 1.70158), computed independently.
const EaseCase Cases[] = {
    {Ease::Linear, 0.25f, 0.5f},
    {Ease::InSine, 0.0761205f, 0.2928932f},
    {Ease::OutSine, 0.3826834f, 0.7071068f},
    {Ease::InOutSine, 0.1464466f, 0.5f},
    {Ease::InQuad, 0.0625f, 0.25f},
    {Ease::OutQuad, 0.4375f, 0.75f},
    {Ease::InOutQuad, 0.125f, 0.5f},
    {Ease::InCubic, 0.015625f, 0.125f},
    {Ease::OutCubic, 0.578125f, 0.875f},
    {Ease::InOutCubic, 0.0625f, 0.5f},
    {Ease::InQuart, 0.00390625f, 0.0625f},
    {Ease::OutQuart, 0.68359375f, 0.9375f},
    {Ease::InOutQuart, 0.03125f, 0.5f},
    {Ease::InQuint, 0.0009765625f, 0.03125f},
    {Ease::OutQuint, 0.7626953f, 0.96875f},
    {Ease::InOutQuint, 0.015625f, 0.5f},
    {Ease::InExpo, 0.0055243f, 0.03125f},
    {Ease::OutExpo, 0.8232233f, 0.96875f},
    {Ease::InOutExpo, 0.015625f, 0.5f},
    {Ease::InCirc, 0.0317542f, 0.1339746f},
    {Ease::OutCirc, 0.6614378f, 0.8660254f},
    {Ease::InOutCirc, 0.0669873f, 0.5f},
    {Ease::InBack, -0.0641366f, -0.0876975f},
    {Ease::OutBack, 0.8174097f, 1.0876975f},
    {Ease::InOutBack, -0.0996818f, 0.5f},
    {Ease::InElastic, -0.0055243f, -0.015625f},
    {Ease::OutElastic, 0.9116117f, 1.015625f},
    {Ease::InOutElastic, 0.0119694f, 0.5f},
    {Ease::InBounce, 0.0273438f, 0.234375f},
    {Ease::OutBounce, 0.4726563f, 0.765625f},
    {Ease::InOutBounce, 0.1171875f, 0.5f},
};

TEST(EaseTest, EveryEaseStartsAtZeroEndsAtOneAndMatchesKnownValues) {
    for (const EaseCase& c : Cases) {
        SCOPED_TRACE(EnumToString(c.type));
        // The ends need care in some closed forms: 2^(10t - 10) for InExpo gives about 0.00098 at
        // t = 0, not 0.
        EXPECT_FLOAT_EQ(Ease::Evaluate(c.type, 0.0f), 0.0f);
        EXPECT_FLOAT_EQ(Ease::Evaluate(c.type, 1.0f), 1.0f);
        // The tolerance covers the table's rounding to about seven decimals.
        EXPECT_NEAR(Ease::Evaluate(c.type, 0.5f), c.atHalf, 2e-6f);
        EXPECT_NEAR(Ease::Evaluate(c.type, 0.25f), c.atQuarter, 2e-6f);
    }
}

TEST(EaseTest, TimesOutsideTheRangeAreClampedAndNaNReadsAsZero) {
    // It is the time that is clamped, not the result. Overshooting eases are used on purpose,
    // since their formulas run far from 0 and 1 outside the range.
    EXPECT_FLOAT_EQ(Ease::Evaluate(Ease::OutBack, -3.0f), 0.0f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(Ease::InElastic, 7.0f), 1.0f);
    EXPECT_FLOAT_EQ(Ease::Evaluate(Ease::OutQuad, std::nanf("")), 0.0f);
    // A stored number beyond the names eases linearly instead of failing.
    EXPECT_FLOAT_EQ(Ease::Evaluate(static_cast<Ease::Type>(200), 0.3f), 0.3f);
}

TEST(EaseTest, TheDefaultEaseIsOutQuad) {
    // Pins the constant, because changing it would alter the motion of whatever relies on
    // Ease::Default.
    EXPECT_EQ(Ease::Default, Ease::OutQuad);
}

// ---------------------------------------------------------------- curves

TEST(AnimationCurveTest, HermiteBetweenKeysWithTheirTangents) {
    // Key fields are time, value, in-tangent, out-tangent. With both tangents flat at s = 0.25 the
    // result is 3 * 0.0625 - 2 * 0.015625 = 0.15625.
    AnimationCurve flat({{0, 0, 0, 0}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(flat.Evaluate(0.5f), 0.5f);
    EXPECT_FLOAT_EQ(flat.Evaluate(0.25f), 0.15625f); // 3s^2 - 2s^3
    // An out-tangent of 2 at the first key: + (s^3 - 2s^2 + s) * 2 = 0.25 at the middle.
    AnimationCurve steep({{0, 0, 0, 2}, {1, 1, 0, 0}});
    EXPECT_FLOAT_EQ(steep.Evaluate(0.5f), 0.75f);
    // Three keys over a longer time: the segment scale (dt) applies to the tangents.
    AnimationCurve line = AnimationCurve::Linear(0, 0, 4, 8);
    // Tangents are slopes in value per unit of time, here 8 / 4 = 2, and must be multiplied by the
    // segment's length of 4. At time 1, s is 0.25: the values give 8 * 0.15625 = 1.25 and the
    // tangents 8 * 0.09375 = 0.75, together 2. Without the scaling it would be 1.4375.
    EXPECT_FLOAT_EQ(line.Evaluate(1.0f), 2.0f);
    EXPECT_FLOAT_EQ(line.Evaluate(3.0f), 6.0f);
}

TEST(AnimationCurveTest, ClampedOutsideTheKeysAndSafeOnOddData) {
    AnimationCurve c({{1, 5, 0, 0}, {2, 7, 0, 0}});
    // Outside the keys the nearest end value holds and nothing is extrapolated. NaN reads as the
    // first key, no keys give 0, and a single key gives its value at the time asked for.
    EXPECT_FLOAT_EQ(c.Evaluate(-10.0f), 5.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(30.0f), 7.0f);
    EXPECT_FLOAT_EQ(c.Evaluate(std::nanf("")), 5.0f);
    EXPECT_FLOAT_EQ(AnimationCurve().Evaluate(0.3f), 0.0f);
    EXPECT_FLOAT_EQ(AnimationCurve({{0, 3, 0, 0}}).Evaluate(0.3f), 3.0f);
    // Keys out of order evaluate as if sorted.
    AnimationCurve unsorted({{1, 1, 0, 0}, {0, 0, 0, 0}});
    EXPECT_FLOAT_EQ(unsorted.Evaluate(0.25f), 0.15625f);
    // An infinite tangent makes a step.
    AnimationCurve step({{0, 2, 0, INFINITY}, {1, 4, 0, 0}});
    // The left key's value holds right up to the next key, and the jump happens exactly at that
    // key's time.
    EXPECT_FLOAT_EQ(step.Evaluate(0.9f), 2.0f);
    EXPECT_FLOAT_EQ(step.Evaluate(1.0f), 4.0f);
    // Two keys at the same time do not divide by zero.
    AnimationCurve twin({{0, 0, 0, 0}, {0.5f, 1, 0, 0}, {0.5f, 3, 0, 0}, {1, 3, 0, 0}});
    // Only finiteness is required. Which of the two values wins at the shared time is left open.
    EXPECT_TRUE(std::isfinite(twin.Evaluate(0.5f)));
}

TEST(AnimationCurveTest, AddKeyKeepsOrderAndNormalizedEvaluationSpansTheKeys) {
    AnimationCurve c;
    c.AddKey(2, 10);
    c.AddKey(0, 0);
    ASSERT_EQ(c.keys.size(), 2u);
    EXPECT_FLOAT_EQ(c.keys.front().time, 0.0f);
    // Normalized time is spread over the keys' span of 0 to 2, so 0.5 means time 1. Equal tangents
    // at both keys cancel at the middle, so this does not fix which tangents AddKey chooses.
    EXPECT_FLOAT_EQ(c.EvaluateNormalized(0.5f), 5.0f);
    EXPECT_FLOAT_EQ(c.EvaluateNormalized(1.0f), 10.0f);
}

struct CurveHolder {
    AnimationCurve scaleEase;
    // Ties the JSON field name to the member, which is how ReadFields below finds the curve inside
    // the holder.
    static void Reflect(TypeBuilder<CurveHolder>& t) { t.Field("scaleEase", &CurveHolder::scaleEase); }
};

TEST(AnimationCurveTest, LoadsFromContentAndReportsBadKeys) {
    CurveHolder holder;
    LoadContext ctx("Data/Coins");
    auto json = Json::parse(R"({"scaleEase": {"keys": [
        {"time": 0, "value": 0, "inTangent": 0, "outTangent": 0},
        {"time": 1, "value": 2, "inTangent": 0, "outTangent": 0}]}})");
    TypeOf<CurveHolder>().ReadFields(&holder, json, ctx);
    EXPECT_EQ(ctx.errors, 0);
    ASSERT_EQ(holder.scaleEase.keys.size(), 2u);
    EXPECT_FLOAT_EQ(holder.scaleEase.Evaluate(0.5f), 1.0f);

    // Starts after the good load, so the count below covers the bad one alone.
    LogCapture log;
    CurveHolder bad;
    LoadContext badCtx("Data/Coins");
    TypeOf<CurveHolder>().ReadFields(&bad, Json::parse(R"({"scaleEase": {"keys": [{"time": "soon"}]}})"),
                                     badCtx);
    EXPECT_EQ(badCtx.errors, 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "Data/Coins"), 1);
    // The key with the unreadable time is kept, not dropped, so one bad field costs only that
    // field.
    ASSERT_EQ(bad.scaleEase.keys.size(), 1u);
    EXPECT_FLOAT_EQ(bad.scaleEase.keys[0].time, 0.0f); // the default stays
}

} // namespace
