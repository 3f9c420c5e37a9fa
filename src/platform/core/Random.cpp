/*
 * Produces repeatable pseudo-random numbers from one shared state of four words. Seed fills the
 * state, NextUInt advances it, and the other draws are computed from NextUInt, so an additional
 * call anywhere changes all later results.
 */
#include "platform/core/Random.h"

namespace Engine {

namespace {
struct State {
    uint32_t s[4];
    uint64_t seed;
};
State& S() {
    static State state = [] {
        State st{};
        return st;
    }();
    return state;
}
uint32_t Rotl(uint32_t x, int k) {
    return (x << k) | (x >> (32 - k));
}
// Advances `x` itself, so consecutive calls give different words.
uint64_t SplitMix(uint64_t& x) {
    uint64_t z = (x += 0x9e3779b97f4a7c15ull);
    z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ull;
    z = (z ^ (z >> 27)) * 0x94d049bb133111ebull;
    return z ^ (z >> 31);
}
struct AutoSeed {
    AutoSeed() { Random::Seed(12345); }
} g_autoSeed;
} // namespace

void Random::Seed(uint64_t seed) {
    State& st = S();
    st.seed = seed;
    uint64_t x = seed;
    uint64_t a = SplitMix(x), b = SplitMix(x);
    st.s[0] = static_cast<uint32_t>(a);
    st.s[1] = static_cast<uint32_t>(a >> 32);
    st.s[2] = static_cast<uint32_t>(b);
    st.s[3] = static_cast<uint32_t>(b >> 32);
    // An all-zero state would yield zeros forever, since the step only shifts, rotates and xors.
    if ((st.s[0] | st.s[1] | st.s[2] | st.s[3]) == 0) st.s[0] = 1;
}

uint64_t Random::CurrentSeed() {
    return S().seed;
}

uint32_t Random::NextUInt() {
    uint32_t* s = S().s;
    uint32_t result = Rotl(s[1] * 5, 7) * 9;
    uint32_t t = s[1] << 9;
    s[2] ^= s[0];
    s[3] ^= s[1];
    s[1] ^= s[2];
    s[0] ^= s[3];
    s[2] ^= t;
    s[3] = Rotl(s[3], 11);
    return result;
}

int Random::Range(int min, int max) {
    if (max <= min) return min;
    // Widened first, as max - min can overflow an int. For Range(10, 14) the span is 4, and a draw
    // of 0xC0000000 gives 3, hence 13.
    uint64_t span = static_cast<uint64_t>(static_cast<int64_t>(max) - min);
    // Multiply-shift keeps the bias below 2^-32 for any span we use.
    uint64_t r = (static_cast<uint64_t>(NextUInt()) * span) >> 32;
    return static_cast<int>(min + static_cast<int64_t>(r));
}

float Random::Value() {
    // Keeps 24 bits, which a float holds exactly; dividing by the largest such number makes 1
    // reachable.
    return static_cast<float>(NextUInt() >> 8) / static_cast<float>((1u << 24) - 1);
}

float Random::Range(float min, float max) {
    return min + (max - min) * Value();
}

Vec3 Random::InsideUnitSphere() {
    // Draws from the enclosing cube until a point falls inside, so the number of draws used
    // varies.
    for (;;) {
        Vec3 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

Vec2 Random::InsideUnitCircle() {
    for (;;) {
        Vec2 p(Range(-1.0f, 1.0f), Range(-1.0f, 1.0f));
        if (glm::dot(p, p) <= 1.0f) return p;
    }
}

} // namespace Engine
