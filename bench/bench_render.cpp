// Render benchmark: one frame of the game's real scene (a started level whose runner carries a
// stack of N dressed cups, see GameScene.h) drawn by the GLES backend with its UI at 720x1280 in
// a hidden window: collect, cull, batch, draw, present (which waits for the frame). Arguments:
// the stack size and the engine's quality level (1 Low, 2 Mid, 3 High). Reports the time per
// frame and the draw calls, see-through draws, shadow passes and triangles of a frame; the draw
// calls should stay flat as the stack grows. Needs a display (run under xvfb-run); without one it
// says so and measures nothing.
//
// With TUMBLER_BENCH_SHOTS=DIR each case also writes its last frame to DIR/q<level>-c<cups>.png.
#include "GameScene.h"
#include "platform/app/desktop/DesktopHost.h"
#include "platform/render/NullRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/Renderer.h"
#include "platform/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <string>

using namespace Engine;

namespace {

constexpr int Width = 720, Height = 1280;

DesktopHost* Host() {
    static std::unique_ptr<DesktopHost> host = [] {
        auto h = std::make_unique<DesktopHost>();
        DesktopHost::Options o;
        o.visible = false;
        o.vsync = false;
        if (!h->Open(Width, Height, "bench_render", o) || !h->GetRenderer()) h.reset();
        return h;
    }();
    return host.get();
}

void Count(benchmark::State& state, const RenderStats& s) {
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["seeThroughDraws"] = s.transparentDrawCalls;
    state.counters["seeThroughParts"] = s.transparentParts;
    state.counters["shadowDraws"] = s.shadowDrawCalls;
    state.counters["shadowPasses"] = s.shadowPasses;
    state.counters["triangles"] = s.triangles;
}

void BM_GameFrame(benchmark::State& state) {
    DesktopHost* host = Host();
    if (!host) {
        state.SkipWithError("no display for a GL window (run under xvfb-run)");
        return;
    }
    BenchScene::Level level = BenchScene::LevelWithStack(static_cast<int>(state.range(0)), 0);
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    QualitySettings::SetQualityLevel(static_cast<int>(state.range(1)));
    Renderer* renderer = host->GetRenderer();
    Vec2 fb = host->FramebufferSize();
    Input::SetScreen(fb, Input::DefaultDpi);
    auto frame = [&] {
        level.Frame();
        UI::DrawFrame(*level.scene, *renderer, int(fb.x), int(fb.y));
        host->Present(); // waits for the frame, so each iteration is one whole frame
    };
    for (int warm = 0; warm < 10; ++warm)
        frame();
    for (auto _ : state)
        frame();
    Count(state, renderer->Stats());
    if (const char* dir = std::getenv("TUMBLER_BENCH_SHOTS")) {
        level.Frame();
        UI::DrawFrame(*level.scene, *renderer, int(fb.x), int(fb.y));
        host->SaveScreenshot(std::string(dir) + "/q" + std::to_string(state.range(1)) + "-c" +
                             std::to_string(state.range(0)) + ".png");
        host->Present();
    }
    level.scene.reset();
}
BENCHMARK(BM_GameFrame)
    ->ArgsProduct({{1, 40, 150, 300}, {1, 2}})
    ->ArgNames({"cups", "quality"})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The CPU side alone (collecting, culling and batching the 3D frame), without GL.
void BM_CollectFrame(benchmark::State& state) {
    BenchScene::Level level = BenchScene::LevelWithStack(static_cast<int>(state.range(0)), 0);
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    QualitySettings::SetQualityLevel(2);
    NullRenderer counter;
    for (auto _ : state)
        counter.Render(*level.scene, Width, Height);
    Count(state, counter.Stats());
    level.scene.reset();
}
BENCHMARK(BM_CollectFrame)->Arg(1)->Arg(50)->Arg(150)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
