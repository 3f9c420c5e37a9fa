// Level cost on the real content, headless.
//   BM_WholeLevelWithBot: one whole level played by the autoplay bot, from the start request to
//     the success screen and back to the menu; reports simulated frames per second of wall time.
//   BM_FrameWithCupStack/N: one frame of a level whose runner carries an N-cup stack of dressed
//     cups with 200 triggers laid beside it along the track, the finger swinging the stack
//     sideways so every cup moves every frame; also reports the draw calls of that frame. Aim:
//     at most 100 µs at 300 cups, growing no faster than the cup count.
#include "GameScene.h"
#include "game/bot/Autoplay.h"
#include "platform/app/GameLoop.h"
#include "platform/render/NullRenderer.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>

using namespace Game;
using BenchScene::GameInMenu;

namespace {

void BM_WholeLevelWithBot(benchmark::State& state) {
    int64_t frames = 0;
    double seconds = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto scene = GameInMenu();
        Engine::GameLoop loop(*scene);
        AutoplaySession::Settings settings;
        settings.levels = 1;
        AutoplaySession session(*scene, settings);
        loop.beforeFrame = [&](int64_t) { session.BeforeFrame(); };
        loop.afterFrame = [&](int64_t) { session.AfterFrame(); };
        int64_t before = scene->FrameCount();
        state.ResumeTiming();
        auto t0 = std::chrono::steady_clock::now();
        Engine::RunHeadless(loop, 60 * 60 * 10, [&] { return !session.Done(); });
        seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        frames += scene->FrameCount() - before;
        state.PauseTiming();
        if (!session.AllSucceeded()) state.SkipWithError("the bot did not win the level");
        scene.reset();
        state.ResumeTiming();
    }
    state.counters["frames"] = static_cast<double>(frames) / static_cast<double>(state.iterations());
    state.counters["fps"] = seconds > 0 ? static_cast<double>(frames) / seconds : 0;
    state.counters["xRealTime"] = seconds > 0 ? static_cast<double>(frames) / seconds / 60.0 : 0;
}
BENCHMARK(BM_WholeLevelWithBot)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FrameWithCupStack(benchmark::State& state) {
    BenchScene::Level level = BenchScene::LevelWithStack(static_cast<int>(state.range(0)), 200);
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    for (auto _ : state)
        level.Frame();
    // What the GL renderer would draw of that frame at the headless screen size.
    Engine::NullRenderer counter;
    Engine::Vec2 size = Engine::Input::ScreenSize();
    Engine::UI::DrawFrame(*level.scene, counter, static_cast<int>(size.x), static_cast<int>(size.y));
    state.counters["cups"] = static_cast<double>(level.stack->stacks.size());
    state.counters["components"] = static_cast<double>(level.scene->ComponentCount());
    state.counters["drawCalls"] = counter.Stats().drawCalls;
    state.counters["seeThroughDraws"] = counter.Stats().transparentDrawCalls;
    level.scene.reset();
}
BENCHMARK(BM_FrameWithCupStack)->Arg(50)->Arg(150)->Arg(300)->Arg(600)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
