// Render benchmark: one frame of the GLES backend (collect, cull, batch, draw, present) with a
// stack of 10, 100 and 300 dressed cups trailing ahead of the runner on a road, under the game
// camera. Reports the time per frame and the draw calls, triangles and instances of a frame;
// the draw calls should stay flat as the stack grows. Needs a display (run under xvfb-run);
// without one it says so and measures nothing.
#include "platform/app/desktop/DesktopHost.h"
#include "platform/camera/Camera.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/QualitySettings.h"
#include "platform/render/RenderFrame.h"
#include "platform/render/Renderer.h"
#include "platform/render/RoadMesh.h"
#include "platform/render/UiDrawList.h"
#include "platform/spline/SplinePath.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

using namespace Engine;

namespace {

DesktopHost* Host() {
    static std::unique_ptr<DesktopHost> host = [] {
        auto h = std::make_unique<DesktopHost>();
        DesktopHost::Options o;
        o.visible = false;
        o.vsync = false;
        if (!h->Open(540, 960, "bench_render", o) || !h->GetRenderer()) h.reset();
        return h;
    }();
    return host.get();
}

AssetRef<Material> Mat(const std::string& path) {
    return {path, Resources::Load<Material>(path)};
}

void Add(Scene& scene, SceneObject* parent, const std::string& mesh, std::vector<std::string> materials,
         Vec3 pos, Vec3 euler = Vec3(0)) {
    SceneObject& o = scene.CreateObject(mesh, parent);
    o.SetLocalPosition(pos);
    o.SetLocalEulerAngles(euler);
    auto& r = o.AddComponent<MeshRenderer>();
    r.mesh = MeshRef{mesh, nullptr, Resources::Load<Mesh>(mesh)};
    for (auto& m : materials)
        r.materials.push_back(Mat(m));
}

void BuildScene(Scene& scene, int cups) {
    scene.CreateObject("Settings").AddComponent<RenderSettings>();
    SceneObject& sun = scene.CreateObject("Sun");
    sun.SetEulerAngles(Vec3(50, 35, 0));
    sun.AddComponent<Light>();
    SceneObject& cam = scene.CreateObject("Camera");
    cam.SetPosition(Vec3(0, 7, -8));
    cam.SetEulerAngles(Vec3(30, 0, 0));
    cam.AddComponent<Camera>().farClipPlane = 150;
    SceneObject& road = scene.CreateObject("Road");
    road.AddComponent<SplinePath>().SetPoints({Vec3(0, 0, -10), Vec3(0, 0, 200), Vec3(0, 0, 400)});
    road.AddComponent<RoadMesh>().material = Mat("Materials/Road");
    SceneObject& runner = scene.CreateObject("Runner");
    Add(scene, &runner, "Meshes/Runner/Body", {"Materials/Runner/Body"}, Vec3(0));
    const char* liquids[] = {"Orange", "Pink", "Lime", "Blue", "Purple"};
    for (int i = 0; i < cups; ++i) {
        // The stack's spacing: one cup every 1.25 units ahead of the runner.
        SceneObject& cup = scene.CreateObject("Cup");
        cup.SetPosition(Vec3(0, 0.5f, 1.25f * (i + 1)));
        SceneObject& liquid = scene.CreateObject("Liquid", &cup);
        auto& s = liquid.AddComponent<SkinnedMeshRenderer>();
        s.mesh =
            MeshRef{"Meshes/Cup/TumblerLiquid", nullptr, Resources::Load<Mesh>("Meshes/Cup/TumblerLiquid")};
        for (int k = 0; k < 3; ++k)
            s.materials.push_back(Mat(std::string("Materials/Liquid/") + liquids[(i + k) % 5]));
        s.blendShapeWeights = {100, i % 2 ? 0.0f : 100.0f, 0};
        Add(scene, &cup, "Meshes/Cup/Tumbler", {"Materials/Glass"}, Vec3(0));
        Add(scene, &cup, "Meshes/Dressing/Lemon", {"Materials/Dressing/Lemon"}, Vec3(-0.24f, 0.74f, 0),
            Vec3(0, 60, 0));
        Add(scene, &cup, "Meshes/Dressing/Straw", {"Materials/Dressing/Straw"}, Vec3(0.04f, 0.1f, 0),
            Vec3(0, 30, 12));
    }
}

void BM_RenderFrame(benchmark::State& state) {
    DesktopHost* host = Host();
    if (!host) {
        state.SkipWithError("no display for a GL window (run under xvfb-run)");
        return;
    }
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    QualitySettings::SetQualityLevel(2); // the default (Mid): hard shadows, full scale
    Scene scene;
    Scene::SetCurrent(&scene);
    BuildScene(scene, static_cast<int>(state.range(0)));
    scene.RunFrame(1.0f / 60.0f);
    Renderer* renderer = host->GetRenderer();
    UiDrawList ui;
    Vec2 fb = host->FramebufferSize();
    for (int warm = 0; warm < 3; ++warm) {
        renderer->Render(scene, int(fb.x), int(fb.y));
        host->Present();
    }
    for (auto _ : state) {
        renderer->Render(scene, int(fb.x), int(fb.y));
        renderer->RenderUi(ui, int(fb.x), int(fb.y));
        host->Present(); // waits for the frame, so each iteration is one whole frame
    }
    const RenderStats& s = renderer->Stats();
    state.counters["drawCalls"] = s.drawCalls;
    state.counters["triangles"] = s.triangles;
    state.counters["instances"] = s.instances;
    state.counters["visible"] = s.visibleRenderers;
    Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_RenderFrame)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMillisecond)->UseRealTime();

// The CPU side alone (collecting, culling and batching), without GL.
void BM_CollectFrame(benchmark::State& state) {
    Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    Scene scene;
    Scene::SetCurrent(&scene);
    BuildScene(scene, static_cast<int>(state.range(0)));
    scene.RunFrame(1.0f / 60.0f);
    FrameBuilder builder;
    FrameData frame;
    for (auto _ : state) {
        builder.Build(scene, 540, 960, frame);
        benchmark::DoNotOptimize(frame.opaque.data());
    }
    state.counters["batches"] = static_cast<double>(frame.opaque.size() + frame.transparent.size());
    Scene::SetCurrent(nullptr);
}
BENCHMARK(BM_CollectFrame)->Arg(10)->Arg(100)->Arg(300)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
