#include "game/competition/LeaderboardScores.h"

#include "platform/core/Random.h"

#include <algorithm>
#include <limits>

namespace Game {

namespace {

int32_t Saturate(int64_t v) {
    return static_cast<int32_t>(
        std::clamp<int64_t>(v, std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max()));
}

} // namespace

int32_t LeaderboardScores::RandomJitter(int32_t step) {
    return step > 1 ? Engine::Random::Range(1, step) : 0;
}

std::vector<int32_t> LeaderboardScores::Build(const Input& in, const Jitter& jitterFn) {
    const int n = in.rows - 1;
    const int count = in.count;
    const int p = in.playerIndex;
    if (in.rows < 3 || count < n) return {};
    const Jitter& jitter = jitterFn ? jitterFn : Jitter(RandomJitter);
    // Wide arithmetic: stored scores near the 32-bit limits must not wrap.
    const int64_t step = (int64_t{in.endScore} - in.startScore) / (count - 1);
    const int32_t jitterStep = Saturate(step);
    std::vector<int64_t> list(static_cast<size_t>(count), 0);

    // 1. Upward from the start, with the player's start score at p + 1.
    int64_t cur = in.startScore;
    if (n >= 2)
        for (int i = 0; i <= n - 2; ++i) {
            if (i == p) {
                list[static_cast<size_t>(p + 1)] = in.playerStartScore;
                cur = in.playerStartScore;
            } else {
                list[static_cast<size_t>(i + 1)] = cur + jitter(jitterStep);
                cur += step;
            }
        }
    // 2. Upward through the middle, carrying on from pass 1.
    if (count - 2 * n + 2 > 0)
        for (int j = n; j <= count - n + 1; ++j) {
            list[static_cast<size_t>(j)] = cur + jitter(jitterStep);
            cur += step;
        }
    // 3. Downward from the end, with a score just below the player's end score at N - p - 1.
    //    Two jitters are drawn per entry and the second is used.
    if (count - 2 >= 1) {
        int64_t b = in.endScore;
        for (int k = count - 2; k >= std::max(count - n - 2, 1); --k) {
            jitter(jitterStep);
            const int64_t r = jitter(jitterStep);
            if (k == count - p - 1) {
                list[static_cast<size_t>(k)] = int64_t{in.playerEndScore} - r;
                b = in.playerEndScore;
            } else {
                list[static_cast<size_t>(k)] = b - r;
                b -= step;
            }
        }
    }
    // 4. The ends.
    list.front() = in.startScore;
    list.back() = in.endScore;

    std::vector<int32_t> out(list.size());
    std::transform(list.begin(), list.end(), out.begin(), Saturate);
    return out;
}

void LeaderboardScores::KeepInOrder(std::vector<int32_t>& list, const Input& in, int32_t& bottomScore) {
    const int size = static_cast<int>(list.size());
    if (size == 0) return;
    const int p = in.playerIndex;
    const int startCover = in.rows - 2 - p; // under the player at the start
    const int endCover = size - 1 - p;      // under the player at the end
    for (int i = 0; i < size; ++i) {
        int32_t& v = list[static_cast<size_t>(i)];
        if (i < startCover) v = std::min(v, in.playerStartScore);
        if (i > startCover) v = std::max(v, in.playerStartScore);
        if (i < endCover) v = std::min(v, in.playerEndScore);
        if (i > endCover) v = std::max(v, in.playerEndScore);
    }
    // Bounds that never fall with i are kept by a running maximum.
    for (int i = 1; i < size; ++i)
        list[static_cast<size_t>(i)] =
            std::max(list[static_cast<size_t>(i)], list[static_cast<size_t>(i - 1)]);
    // The bottom row is below the player unless the player stands on it.
    if (p < in.rows - 1) bottomScore = std::min({bottomScore, list.front(), in.playerStartScore});
}

} // namespace Game
