// Random: the one seeded random source of the game (xoshiro128**). The same seed and the same
// calls give the same numbers on every platform, native and web alike.
#pragma once

#include "platform/core/Math.h"

#include <cstdint>

namespace Engine {

class Random {
public:
    static void Seed(uint64_t seed);
    static uint64_t CurrentSeed();
    // Uniform integer in [min, max); returns min when max <= min.
    static int Range(int min, int max);
    // Uniform float in [min, max].
    static float Range(float min, float max);
    // Uniform in [0, 1].
    static float Value();
    static Vec3 InsideUnitSphere();
    static Vec2 InsideUnitCircle();
    static uint32_t NextUInt();
};

} // namespace Engine
