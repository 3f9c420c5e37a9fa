// Spline path queries: evaluation by distance and travel, over tables of growing size, so the
// cost can be seen to grow with the logarithm of the table (one binary search per query).
#include "platform/core/Scene.h"
#include "platform/spline/SplinePath.h"

#include <benchmark/benchmark.h>

#include <cmath>

namespace {

Engine::SplinePath& MakeRoad(Engine::Scene& scene, int points, int samplesPerSegment) {
    auto& path = scene.CreateObject("Road").AddComponent<Engine::SplinePath>();
    std::vector<Engine::Vec3> p;
    for (int i = 0; i < points; ++i)
        p.emplace_back(6.0f * std::sin(i * 0.7f), 0.0f, 10.0f * i);
    path.samplesPerSegment = samplesPerSegment;
    path.SetPoints(std::move(p));
    path.Rebuild();
    return path;
}

// Arguments: control points, samples per segment (table size = their product).
void BM_Evaluate(benchmark::State& state) {
    Engine::Scene scene;
    auto& path = MakeRoad(scene, static_cast<int>(state.range(0)), static_cast<int>(state.range(1)));
    Engine::SplineSample sample;
    double percent = 0.0;
    for (auto _ : state) {
        percent += 0.0137;
        if (percent > 1.0) percent -= 1.0;
        path.Evaluate(percent, sample);
        benchmark::DoNotOptimize(sample);
    }
    state.counters["table"] = static_cast<double>(state.range(0) - 1) * state.range(1);
}
BENCHMARK(BM_Evaluate)->Args({11, 32})->Args({101, 32})->Args({1001, 32})->Args({1001, 256});

// The runner's per-frame pattern: travel from the start, then evaluate there.
void BM_TravelAndEvaluate(benchmark::State& state) {
    Engine::Scene scene;
    auto& path = MakeRoad(scene, static_cast<int>(state.range(0)), 32);
    double length = path.Length();
    double travelled = 0.0;
    for (auto _ : state) {
        travelled += 0.0667;
        if (travelled > length) travelled = 0.0;
        double percent = path.Travel(0.0, travelled);
        benchmark::DoNotOptimize(path.Evaluate(percent));
    }
}
BENCHMARK(BM_TravelAndEvaluate)->Arg(11)->Arg(101)->Arg(1001);

void BM_Rebuild(benchmark::State& state) {
    Engine::Scene scene;
    auto& path = MakeRoad(scene, static_cast<int>(state.range(0)), 32);
    for (auto _ : state)
        path.Rebuild();
}
BENCHMARK(BM_Rebuild)->Arg(11)->Arg(101);

} // namespace

BENCHMARK_MAIN();
