// The game's real scene for benchmarks: Scenes/Main through the launch to the menu with in-memory
// stores, a level started, and a stack of N shipped cups dressed by the shipped gates (liquids of
// every colour, dressings, the finer looks) on the runner, which stands while the finger swings
// it sideways, so every cup moves every frame.
#pragma once

#include "game/app/GameApp.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/retention/RateUsPanel.h"
#include "game/runner/Gate.h"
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

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace BenchScene {

// A fresh game scene in the menu, with in-memory stores and recording services.
inline std::unique_ptr<Engine::Scene> GameInMenu() {
    using namespace Game;
    Engine::Statics::ResetAll();
    Engine::Log::SetPrintLevel(Engine::Log::Level::Error);
    Engine::PreferenceStore::Install(std::make_shared<Engine::MemoryPreferenceStore>());
    // As a player who already answered the rating prompt: no popup over the measured level.
    Engine::PreferenceStore::Current().SetInt(RateUsPanel::IsReviewCheckedKey, 1);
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

struct Level {
    std::unique_ptr<Engine::Scene> scene;
    Game::PlayerController* runner = nullptr;
    Game::Stacker* stack = nullptr;
    Engine::Vec2 finger{0.0f};
    int64_t frame = 0;
    std::string error; // set when the scene lacks what the benchmark needs

    // One frame with the finger swinging the stack sideways.
    void Frame() {
        finger.x =
            Engine::Input::ScreenSize().x * (0.5f + 0.3f * std::sin(static_cast<float>(frame++) * 0.1f));
        Engine::Input::FeedPointer(true, finger);
        Engine::Input::BeginFrame();
        scene->RunFrame(Engine::FixedStep);
    }
};

// Dresses cup `i` with a mix that repeats every few cups: one to three liquid layers in turning
// colours, some dressings, and every third cup a finer look (every ninth the finest).
inline void Dress(Game::StackableItem& cup, int i, const std::vector<Game::Gate*>& gates) {
    using Type = Game::Gate::GateType;
    auto pass = [&](Type type, int colour = 0) {
        int seen = 0;
        for (Game::Gate* g : gates)
            if (g->gateType == type && (type != Type::Liquid || seen++ == colour)) {
                g->HandleGate(cup);
                return;
            }
    };
    if (i % 3 == 1) pass(Type::ChangeCup);
    if (i % 9 == 2) pass(Type::ChangeCup), pass(Type::ChangeCup);
    for (int layer = 0; layer <= i % 3; ++layer)
        pass(Type::Liquid, (i + layer) % 5);
    if (i % 2 == 0) pass(Type::Lemon);
    if (i % 3 == 0) pass(Type::Straw);
    if (i % 4 == 1) pass(Type::Umbrella);
    if (i % 5 == 2) pass(Type::Ice);
}

// A started level whose runner carries `cups` dressed cups, with `triggers` lemon gates laid
// beside the stack along the track (off to the sides, so they meet no cup).
inline Level LevelWithStack(int cups, int triggers) {
    using namespace Game;
    Level level;
    level.scene = GameInMenu();
    GameManager* manager = GameManager::Instance();
    LevelController* levels = manager ? manager->gameplayController->levelController.Get() : nullptr;
    level.runner = levels && levels->playerController
                       ? levels->playerController->GetComponent<PlayerController>()
                       : nullptr;
    level.stack = level.runner ? level.runner->GetObject().GetComponent<Stacker>() : nullptr;
    std::vector<std::shared_ptr<Engine::Template>> looks;
    for (const char* path : {"Cups/Cup", "Cups/Goblet", "Cups/Cocktail"})
        if (auto t = Engine::Resources::LoadTemplate(path)) looks.push_back(t);
    auto lemon = Engine::Resources::LoadTemplate("Gates/Lemon");
    if (!level.runner || !level.stack || looks.empty() || !lemon) {
        level.error = "the game scene has no runner, stack, cup or gate";
        return level;
    }
    Engine::Scene& scene = *level.scene;
    manager->CheckConnectionAndStartGameplay();
    Engine::Input::BeginFrame();
    scene.RunFrame(Engine::FixedStep);
    level.runner->ChangeSpeed(0, 0);
    Engine::SceneObject& root = level.runner->GetObject();

    // Every shipped gate once, far away, to dress the cups by hand.
    std::vector<Game::Gate*> gates;
    std::vector<Engine::Ref<Engine::SceneObject>> gateObjects;
    for (const std::string& path : Engine::Resources::List("Gates"))
        if (auto t = Engine::Resources::LoadTemplate(path)) {
            auto o = scene.Instantiate(*t, Engine::Vec3(0, -500, 0), Engine::IdentityQuat());
            if (auto* g = o ? o->GetComponent<Game::Gate>() : nullptr) gates.push_back(g);
            gateObjects.push_back(o);
        }
    int added = 0;
    while (static_cast<int>(level.stack->stacks.size()) < cups) {
        Engine::Vec3 at = root.TransformPoint(
            Engine::Vec3(0, 0.5f, 2.0f + 1.25f * static_cast<float>(level.stack->stacks.size())));
        const Engine::Template& look = *looks[static_cast<size_t>(added) % looks.size()];
        Engine::Ref<Engine::SceneObject> c = scene.Instantiate(look, at, root.Rotation());
        auto* item = c ? c->GetComponent<StackableItem>() : nullptr;
        if (!item) break;
        Dress(*item, added++, gates);
        level.stack->Stack(*item);
    }
    for (auto& o : gateObjects)
        if (o) scene.Destroy(*o);
    for (int i = 0; i < triggers; ++i) {
        float side = i % 2 ? 1.0f : -1.0f;
        Engine::Vec3 at =
            root.TransformPoint(Engine::Vec3(side * 5.5f, 0, 4.0f + 1.5f * static_cast<float>(i)));
        scene.Instantiate(*lemon, at, root.Rotation());
    }
    level.finger = Engine::Input::ScreenSize() * 0.5f;
    Engine::Input::FeedPointer(true, level.finger);
    // Settle: every cup has started, the liquid pours have ended, and so has the scale wave each
    // joining cup sent down the whole stack (the last one to end is the longest, one step per cup).
    float waves = static_cast<float>(level.stack->stacks.size()) * Stacker::kWaveStep;
    int settle = 120 + static_cast<int>(std::ceil(waves / Engine::FixedStep));
    for (int i = 0; i < settle; ++i)
        level.Frame();
    return level;
}

} // namespace BenchScene
