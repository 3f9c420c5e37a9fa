// CameraNoise: smooth gradient noise for camera shake.
#include "platform/camera/CameraNoise.h"

#include "platform/camera/VirtualCamera.h"
#include "platform/core/Reflection.h"

#include <cmath>

namespace Engine {

TR_COMPONENT(CameraNoise, "CameraNoise")

void CameraNoise::Reflect(TypeBuilder<CameraNoise>& t) {
    t.Field("amplitudeGain", &CameraNoise::amplitudeGain)
        .Field("frequencyGain", &CameraNoise::frequencyGain)
        .Field("positionAmplitude", &CameraNoise::positionAmplitude)
        .Field("rotationAmplitude", &CameraNoise::rotationAmplitude)
        .Field("frequency", &CameraNoise::frequency)
        .Field("seed", &CameraNoise::seed);
}

namespace {

uint32_t Hash(uint32_t x) {
    // A small integer mix (lowbias32): the same everywhere, no tables.
    x ^= x >> 16;
    x *= 0x7feb352dU;
    x ^= x >> 15;
    x *= 0x846ca68bU;
    x ^= x >> 16;
    return x;
}

// Hashes the high half of the cell together with the channel, then mixes in the low half, so both
// halves count. The 32-bit hash maps linearly: 0 gives -1 and 2^31 gives 0.
float Gradient(int64_t cell, uint32_t channel) {
    uint32_t h =
        Hash(static_cast<uint32_t>(cell) ^ Hash(channel * 0x9e3779b9U + static_cast<uint32_t>(cell >> 32)));
    return static_cast<float>(h) / 2147483648.0f - 1.0f; // -1..1
}

} // namespace

float CameraNoise::Noise1D(double x, uint32_t channel) {
    if (!std::isfinite(x)) return 0;
    // Kept in a range where the cell index converts safely; the pattern repeats after 2^20 cycles.
    x = std::fmod(x, 1048576.0);
    // Floor rather than truncation keeps f in 0..1 below zero: -0.25 lies in cell -1 with f =
    // 0.75.
    double cell = std::floor(x);
    float f = static_cast<float>(x - cell);
    auto i = static_cast<int64_t>(cell);
    float g0 = Gradient(i, channel), g1 = Gradient(i + 1, channel);
    // This fade has zero slope and curvature at both ends, so neighbouring cells join without a
    // kink.
    float s = f * f * f * (f * (f * 6 - 15) + 10);
    // Gradient noise peaks at ±0.5; scaled to about ±1.
    return 2.0f * Lerp(g0 * f, g1 * (f - 1), s);
}

void CameraNoise::Advance(float deltaTime) {
    // A NaN that got into _time would survive each later fmod, so such a step leaves the clock
    // alone.
    if (!std::isfinite(deltaTime) || !std::isfinite(frequency) || !std::isfinite(frequencyGain)) return;
    _time = std::fmod(_time + static_cast<double>(deltaTime) * frequency * frequencyGain, 1048576.0);
}

Vec3 CameraNoise::PositionOffset() const {
    // Eight channels per seed keep neighbouring seeds apart: seed 1 uses 8 to 10 here and 11 to 13
    // for rotation.
    auto base = static_cast<uint32_t>(seed) * 8;
    return amplitudeGain * positionAmplitude *
           Vec3(Noise1D(_time, base + 0), Noise1D(_time, base + 1), Noise1D(_time, base + 2));
}

Vec3 CameraNoise::RotationOffset() const {
    auto base = static_cast<uint32_t>(seed) * 8;
    return amplitudeGain * rotationAmplitude *
           Vec3(Noise1D(_time, base + 3), Noise1D(_time, base + 4), Noise1D(_time, base + 5));
}

void CameraNoise::Apply(CameraState& state) const {
    Vec3 p = PositionOffset(), r = RotationOffset();
    // One bad component makes the whole sum non-finite, so a single test covers all six.
    if (!std::isfinite(p.x + p.y + p.z + r.x + r.y + r.z)) return;
    // Must come before the rotation changes: the offset is read in the unshaken camera's axes.
    state.position += state.rotation * p;
    state.rotation = state.rotation * EulerToQuat(r);
}

} // namespace Engine
