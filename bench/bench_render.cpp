// Render benchmark: one frame of the game's real scene (a started level whose runner carries a
// stack of N dressed cups, see GameScene.h) drawn by the GLES backend with its UI at 720x1280 in
// a hidden window, multisampled as a player's window at that level would be: collect, cull, batch, draw,
// present (which waits for the frame). Arguments: the stack size and the engine's quality level (1 Low, 2
// Mid, 3 High). Reports the time per frame and the draw calls, see-through draws, shadow passes and triangles
// of a frame; the draw calls should stay flat as the stack grows. Needs a display (run under xvfb-run);
// without one it says so and measures nothing.
//
// With TUMBLER_BENCH_SHOTS=DIR each case also writes a frame to DIR/q<level>-c<cups>.png, taken
// after the same frames every run, and one four frames later (-later.png). On Mesa's llvmpipe,
// LP_NUM_THREADS=0 draws on the calling thread, so the CPU time is the whole frame's work whatever else the
// machine runs.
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

// The window a player at `quality` has: a host opens it multisampled or not by the level in
// force, so a level with another anti-aliasing gets a window of its own.
DesktopHost* Host(int quality) {
    static std::unique_ptr<DesktopHost> host;
    static int samples = -1;
    QualitySettings::SetQualityLevel(quality);
    int wanted = QualitySettings::Current().antiAliasing;
    if (host && samples == wanted) return host.get();
    host.reset();
    samples = wanted;
    host = std::make_unique<DesktopHost>();
    DesktopHost::Options o;
    o.visible = false;
    o.vsync = false;
    if (!host->Open(Width, Height, "bench_render", o) || !host->GetRenderer()) host.reset();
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
    DesktopHost* host = Host(static_cast<int>(state.range(1)));
    if (!host) {
        state.SkipWithError("no display for a GL window (run under xvfb-run)");
        return;
    }
    BenchScene::Level level = BenchScene::LevelWithStack(static_cast<int>(state.range(0)), 0);
    if (!level.error.empty()) {
        state.SkipWithError(level.error.c_str());
        return;
    }
    QualitySettings::SetQualityLevel(static_cast<int>(state.range(1))); // the scene applied its own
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
    // The shot comes after the same frames every run, so two builds' shots compare pixel for pixel.
    if (const char* dir = std::getenv("TUMBLER_BENCH_SHOTS")) {
        for (int settle = 0; settle < 50; ++settle) // the interface's labels have faded in
            frame();
        level.Frame();
        UI::DrawFrame(*level.scene, *renderer, int(fb.x), int(fb.y));
        std::string name =
            std::string(dir) + "/q" + std::to_string(state.range(1)) + "-c" + std::to_string(state.range(0));
        host->SaveScreenshot(name + ".png");
        host->Present();
        // A second shot a few frames on, with the stack swung a little further: a part that
        // changes its mesh in between shows as a pop when the two are flipped.
        for (int moved = 0; moved < 3; ++moved)
            frame();
        level.Frame();
        UI::DrawFrame(*level.scene, *renderer, int(fb.x), int(fb.y));
        host->SaveScreenshot(name + "-later.png");
        host->Present();
    }
    for (auto _ : state)
        frame();
    Count(state, renderer->Stats());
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
