// Level cost on the real content, headless.
//   BM_WholeLevelWithBot: one whole level played by the autoplay bot, from the start request to
//     the success screen and back to the menu; reports simulated frames per second of wall time.
//   BM_FrameWith300CupStack: one frame of a level whose runner carries a 300-cup stack with 200
//     triggers laid beside it along the track, the finger swinging the stack sideways so every
//     cup moves every frame. Aim: under 200 µs.
#include "game/app/GameApp.h"
#include "game/bot/Autoplay.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/runner/PlayerController.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "platform/app/GameLoop.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Statics.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "platform/services/Analytics.h"
#include "platform/services/AppInfo.h"
#include "platform/services/Haptics.h"
#include "platform/services/MemoryPreferenceStore.h"
#include "platform/services/SaveFileStore.h"
#include "platform/services/SocialService.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <memory>

using namespace Game;

namespace {

// A fresh game scene in the menu, with in-memory stores and recording services.
std::unique_ptr<Engine::Scene> GameInMenu() {
    Engine::Statics::ResetAll();
    Engine::Log::SetPrintLevel(Engine::Log::Level::Error);
    Engine::PreferenceStore::Install(std::make_shared<Engine::MemoryPreferenceStore>());
    Engine::SaveFileStore::Install(std::make_shared<Engine::MemorySaveFileStore>());
    Engine::AnalyticsClient::Install(std::make_shared<Engine::RecordingAnalyticsClient>());
    Engine::Haptics::Install(std::make_shared<Engine::RecordingHaptics>());
    Engine::SocialService::Install(std::make_shared<Engine::RecordingSocialService>());
    Engine::AppInfo::Install(std::make_shared<Engine::RecordingAppInfo>());
    Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
    Engine::Layers::Load();
    auto scene = std::make_unique<Engine::Scene>();
    if (auto main = Engine::Resources::LoadTemplate("Scenes/Main")) scene->AddTemplateRoots(*main);
    // Through the launch screens until the menu's level and its runner are built (behind the
    // fade when there is one), then the runner's first frame.
    for (int i = 0; i < 60 * 60; ++i) {
        Engine::Input::BeginFrame();
        scene->RunFrame(Engine::FixedStep);
        DriveLaunchWithoutPanels(*scene);
        GameManager* m = GameManager::Instance();
        LevelController* levels =
            m && m->gameplayController ? m->gameplayController->levelController.Get() : nullptr;
        if (m && m->CurrentGameState() == GameState::Menu && levels && levels->playerController) break;
    }
    Engine::Input::BeginFrame();
    scene->RunFrame(Engine::FixedStep);
    return scene;
}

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
}
BENCHMARK(BM_WholeLevelWithBot)->Unit(benchmark::kMillisecond)->Iterations(1);

void BM_FrameWith300CupStack(benchmark::State& state) {
    auto scene = GameInMenu();
    GameManager* manager = GameManager::Instance();
    LevelController* levels = manager ? manager->gameplayController->levelController.Get() : nullptr;
    PlayerController* runner = levels && levels->playerController
                                   ? levels->playerController->GetComponent<PlayerController>()
                                   : nullptr;
    Stacker* stack = runner ? runner->GetObject().GetComponent<Stacker>() : nullptr;
    auto cup = Engine::Resources::LoadTemplate("Cups/Cup");
    auto gate = Engine::Resources::LoadTemplate("Gates/Lemon");
    if (!runner || !stack || !cup || !gate) {
        state.SkipWithError("the game scene has no runner, stack, cup or gate");
        return;
    }
    manager->CheckConnectionAndStartGameplay();
    Engine::Input::BeginFrame();
    scene->RunFrame(Engine::FixedStep);
    // The runner stands; the finger swings it, so the stack moves every frame.
    runner->ChangeSpeed(0, 0);
    Engine::SceneObject& root = runner->GetObject();
    while (stack->stacks.size() < 300) {
        Engine::Vec3 at = root.TransformPoint(Engine::Vec3(0, 0.5f, 2.0f + 1.25f * stack->stacks.size()));
        Engine::Ref<Engine::SceneObject> c = scene->Instantiate(*cup, at, root.Rotation());
        if (auto* item = c ? c->GetComponent<StackableItem>() : nullptr) stack->Stack(*item);
    }
    for (int i = 0; i < 200; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        Engine::Vec3 at = root.TransformPoint(Engine::Vec3(side * 5.5f, 0, 4.0f + 1.5f * i));
        scene->Instantiate(*gate, at, root.Rotation());
    }
    Engine::Vec2 finger = Engine::Input::ScreenSize() * 0.5f;
    Engine::Input::FeedPointer(true, finger);
    for (int i = 0; i < 120; ++i) { // settle: the scale waves end, every cup has started
        Engine::Input::BeginFrame();
        scene->RunFrame(Engine::FixedStep);
    }
    int64_t frame = 0;
    for (auto _ : state) {
        finger.x =
            Engine::Input::ScreenSize().x * (0.5f + 0.3f * std::sin(static_cast<float>(frame++) * 0.1f));
        Engine::Input::FeedPointer(true, finger);
        Engine::Input::BeginFrame();
        scene->RunFrame(Engine::FixedStep);
    }
    state.counters["cups"] = static_cast<double>(stack->stacks.size());
    state.counters["components"] = static_cast<double>(scene->ComponentCount());
    scene.reset();
}
BENCHMARK(BM_FrameWith300CupStack)->Unit(benchmark::kMicrosecond);

} // namespace

BENCHMARK_MAIN();
