// Engine core: cloning a 200-object template, and one frame of 10,000 components.
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

#include <benchmark/benchmark.h>

using namespace Engine;

namespace {

// The per-object workload for both benchmarks: a plain float, an object reference and a
// heap-backed vector to clone, and an update that writes the transform each frame.
class Spinner : public Component {
public:
    float speed = 1;
    Ref<SceneObject> target;
    std::vector<int> steps{0, 5, 10};
    float angle = 0;
    static void Reflect(TypeBuilder<Spinner>& t) {
        // `angle` is running state and is not registered here; `target` and `steps` are registered
        // but OnUpdate never reads them.
        t.Field("speed", &Spinner::speed).Field("target", &Spinner::target).Field("steps", &Spinner::steps);
    }
    void OnUpdate() override {
        angle += speed * GetScene().GetTime().deltaTime;
        GetObject().SetLocalEulerAngles(Vec3(0, angle, 0));
    }
};
TR_COMPONENT(Spinner, "BenchSpinner")

// A tree of `count` objects, each with a component that references the root.
std::shared_ptr<Template> MakeTemplate(int count) {
    auto root = std::make_unique<SceneObject>("Root");
    SceneObject* rootRaw = root.get();
    std::vector<SceneObject*> parents{rootRaw};
    // Starts at 1 because the root counts towards `count` but carries no Spinner: 201 objects give
    // 200 components.
    for (int i = 1; i < count; ++i) {
        auto child = std::make_unique<SceneObject>("Child" + std::to_string(i));
        child->SetLocalPosition(Vec3(i, 0, 0));
        auto& s = child->AddComponent<Spinner>();
        s.target = Ref<SceneObject>(rootRaw);
        // Taken before the move below, which leaves `child` null.
        SceneObject* raw = child.get();
        // Children 1 to 4 go under the root; once Child4 is a parent too, 5 % 2 = 1 puts Child5
        // under it and Child6 returns to the root.
        parents[i % parents.size()]->AdoptChild(std::move(child));
        if (i % 4 == 0) parents.push_back(raw);
    }
    // Filled by push_back, since an initializer list would have to copy the unique_ptr.
    std::vector<std::unique_ptr<SceneObject>> roots;
    roots.push_back(std::move(root));
    return Template::FromObjects("bench", std::move(roots));
}

void BM_Clone200ObjectTemplate1000Times(benchmark::State& state) {
    auto tpl = MakeTemplate(200);
    for (auto _ : state) {
        // Built inside the loop, so each iteration starts empty and its time includes tearing down
        // the 200,000 cloned objects.
        Scene scene;
        for (int i = 0; i < 1000; ++i)
            scene.Instantiate(*tpl);
        benchmark::DoNotOptimize(scene.ComponentCount());
    }
}
BENCHMARK(BM_Clone200ObjectTemplate1000Times)->Unit(benchmark::kMillisecond);

void BM_FrameWith10000Components(benchmark::State& state) {
    Scene scene;
    auto tpl = MakeTemplate(201); // 200 components per clone
    // 50 clones of 200 Spinners make the 10,000.
    for (int i = 0; i < 50; ++i)
        scene.Instantiate(*tpl);
    scene.RunFrame(1.0f / 60); // first-frame steps
    for (auto _ : state)
        scene.RunFrame(1.0f / 60);
    state.counters["components"] = static_cast<double>(scene.ComponentCount());
}
BENCHMARK(BM_FrameWith10000Components)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
