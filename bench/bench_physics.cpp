// Physics step cost: a runner's stack of 300 cup triggers (children of one body, moving together)
// running through 200 static triggers (gates and obstacles laid along the track ahead). One
// iteration is one contact step on freshly moved poses, contacts included. Aim: well under 100 µs.
#include "platform/core/Scene.h"
#include "platform/core/Statics.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"

#include <benchmark/benchmark.h>

#include <cmath>

#include <string>

using namespace Engine;

namespace {

class Counter : public Component {
public:
    int enters = 0;
    void OnTriggerEnter(Collider&) override { ++enters; }
};

struct Track {
    Scene scene;
    SceneObject* runner = nullptr;
    Counter* counter = nullptr;

    Track(int cups, int triggers) {
        Statics::ResetAll();
        runner = &scene.CreateObject("Runner");
        runner->AddComponent<PhysicsBody>();
        counter = &runner->AddComponent<Counter>();
        SceneObject& holder = scene.CreateObject("StackHolder", runner);
        for (int i = 0; i < cups; ++i) {
            SceneObject& cup = scene.CreateObject("Cup" + std::to_string(i), &holder);
            cup.SetLocalPosition({0, 0.5f, 1.5f + i * 1.25f});
            cup.AddComponent<CapsuleCollider>().radius = 0.3f;
        }
        // Gates across the track and small obstacles beside the lane, every 2 units ahead.
        for (int i = 0; i < triggers; ++i) {
            SceneObject& t = scene.CreateObject("Trigger" + std::to_string(i));
            float z = 400.0f + i * 2.0f;
            if (i % 4 == 0) {
                t.SetPosition({0, 1, z});
                t.AddComponent<BoxCollider>().size = {6, 2, 0.2f};
            } else {
                t.SetPosition({-2.5f + (i % 3) * 2.5f, 0.5f, z});
                t.SetEulerAngles({0, 30.0f * (i % 5), 0});
                t.AddComponent<BoxCollider>().size = {0.6f, 1, 0.6f};
            }
            t.AddComponent<Counter>();
        }
        scene.RunFrame(1.0f / 60.0f); // creation steps and the first contact step
    }
};

void BM_PhysicsFrame(benchmark::State& state) {
    Track track(300, 200);
    PhysicsWorld& world = track.scene.GetModule<PhysicsWorld>();
    // The stack's head starts just short of the first trigger and runs through all of them and
    // back, so a measured frame has contacts starting and ending as in play.
    float z = 0, step = 0.1f;
    for (auto _ : state) {
        z += step;
        if (z > 450 || z < 0) step = -step;
        track.runner->SetPosition({0.8f * std::sin(z * 0.1f), 0, z});
        world.OnContacts();
    }
    state.counters["colliders"] = static_cast<double>(world.ColliderCount());
    state.counters["contacts"] = static_cast<double>(world.ContactCount());
    benchmark::DoNotOptimize(track.counter->enters);
}
BENCHMARK(BM_PhysicsFrame)->Unit(benchmark::kMicrosecond);

// The same scene standing still: the cost of the cached shapes and the sweep alone.
void BM_PhysicsFrameStill(benchmark::State& state) {
    Track track(300, 200);
    PhysicsWorld& world = track.scene.GetModule<PhysicsWorld>();
    track.runner->SetPosition({0, 0, 200});
    world.OnContacts();
    for (auto _ : state)
        world.OnContacts();
    state.counters["contacts"] = static_cast<double>(world.ContactCount());
}
BENCHMARK(BM_PhysicsFrameStill)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
