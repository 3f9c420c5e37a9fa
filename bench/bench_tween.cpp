// Tween service cost: one frame with 10,000 running tweens (moves of objects, and value tweens
// with an update callback), measured as whole scene frames.
#include "platform/core/Scene.h"
#include "platform/tween/TweenService.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>

using namespace Engine;

namespace {

constexpr int TweenCount = 10000;

void BM_FrameWithRunningMoves(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    for (int i = 0; i < TweenCount; ++i) {
        SceneObject& o = scene->CreateObject("Mover" + std::to_string(i));
        Tween::MoveLocal(o, Vec3(static_cast<float>(i % 100), 1, 2), 1.0f + (i % 7) * 0.1f)
            .SetLoops(-1, Tween::LoopType::Yoyo);
    }
    scene->RunFrame(1.0f / 60.0f); // the tweens start (read their start values) in this frame
    for (auto _ : state)
        scene->RunFrame(1.0f / 60.0f);
    state.counters["tweens"] = scene->GetModule<TweenService>().ActiveTweenCount();
}
BENCHMARK(BM_FrameWithRunningMoves)->Unit(benchmark::kMicrosecond);

void BM_FrameWithRunningValueTweens(benchmark::State& state) {
    auto scene = std::make_unique<Scene>();
    float sink = 0;
    for (int i = 0; i < TweenCount; ++i)
        Tween::Value(0.0f, 1.0f, 2.0f, [&sink](float v) { sink += v; }).SetLoops(-1).SetEase(Ease::InOutSine);
    scene->RunFrame(1.0f / 60.0f);
    for (auto _ : state)
        scene->RunFrame(1.0f / 60.0f);
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_FrameWithRunningValueTweens)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
