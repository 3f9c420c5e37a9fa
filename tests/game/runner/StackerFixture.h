// Test scene for the cup stack, gates and obstacles: the game's managers (so the stack registers
// itself and cups find the level), a level root, a runner with a stack and its collecting
// collider, and cups built like the shipped cup template (three looks, four dressings each, a
// glass and a liquid mesh with three blend shapes).
#pragma once

#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/levels/LevelManager.h"
#include "game/runner/Glass.h"
#include "game/runner/IStackable.h"
#include "game/runner/Preview.h"
#include "game/runner/StackableItem.h"
#include "game/runner/Stacker.h"
#include "game/runner/UpgradeComponent.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameTest.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace Testing {

// A cup that writes down what is asked of it ("C2 stacked", "C2 unstacked"...).
class RecordingCup : public Engine::Component, public Game::IStackable {
public:
    std::vector<std::string>* log = nullptr;
    std::vector<double>* times = nullptr; // game time of each OnStacked
    int32_t money = 0;

    Engine::SceneObject& Transform() const override { return GetObject(); }
    Engine::Component& AsComponent() override { return *this; }
    void OnStacked() override {
        Write("stacked");
        if (times) times->push_back(GetScene().GetTime().time);
    }
    void OnUnstacked() override { Write("unstacked"); }
    void OnUnstackedWithGravity() override { Write("gravity"); }
    void OnUnstackedAndDestroy() override { Write("destroy"); }
    void OnUnstackedWithHand(Engine::SceneObject&) override { Write("hand"); }
    void OnUnstackedWithFinishHand(Engine::SceneObject&) override { Write("finishHand"); }
    void OnUnstackedWithFinishPlatform(Engine::SceneObject&) override { Write("platform"); }
    void OnUnstackedWithSellObstacle() override { Write("sell"); }
    int32_t OnGetMoney() const override { return money; }

private:
    void Write(const char* what) {
        if (log) log->push_back(GetObject().Name() + " " + what);
    }
};

// Values of one look of a test cup.
struct LookSpec {
    int32_t money = 10;
    int32_t dressingPrice = 5; // each of the four dressings
    int32_t liquidPrice = 3;
};

class StackerTest : public GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Layers::Set({"Default", "TransparentFX", "IgnoreRaycast", "Ground", "Water", "UI",
                             "CollectableItem", "Player", "Obstacle", "Gate", "Finish"});
        cupLayer = Engine::Layers::NameToLayer("CollectableItem");
        playerLayer = Engine::Layers::NameToLayer("Player");

        Engine::SceneObject& managers = scene->CreateObject("Managers");
        gameManager = &managers.AddComponent<Game::GameManager>();
        Engine::SceneObject& gameplay = scene->CreateObject("Gameplay");
        gameplayController = &gameplay.AddComponent<Game::GameplayController>();
        gameManager->gameplayController = gameplayController;
        // The catalogue is not used here; its object stays inactive so it never starts.
        Engine::SceneObject& catalogue = scene->CreateObject("Levels");
        catalogue.SetActive(false);
        levelController = &catalogue.AddComponent<Game::LevelController>();
        gameplayController->levelController = levelController;
        Engine::SceneObject& level = scene->CreateObject("Level");
        levelController->activeLevel = &level.AddComponent<Game::LevelManager>();
        levelRoot = &level;

        liquidMesh = std::make_shared<Engine::Mesh>();
        liquidMesh->positions = {{0, 0, 0}, {1, 0, 0}, {0, 1, 0}};
        liquidMesh->indices = {0, 1, 2};
        for (int i = 0; i < 3; ++i)
            liquidMesh->blendShapes.push_back(
                {"Layer" + std::to_string(i), {{0, -0.1f, 0}, {0, -0.1f, 0}, {0, -0.1f, 0}}, {}});
        liquidMesh->MarkChanged();
    }

    // --- cups

    // A cup tree outside the scene (for templates); looks after the first start hidden.
    std::unique_ptr<Engine::SceneObject> MakeCupTree(const std::string& name, std::vector<LookSpec> looks,
                                                     int previewIndex = 0) {
        auto cup = std::make_unique<Engine::SceneObject>(name);
        cup->SetLayer(cupLayer);
        cup->AddComponent<Engine::BoxCollider>().size = Engine::Vec3(0.6f);
        auto& item = cup->AddComponent<Game::StackableItem>();
        item.previewIndex = previewIndex;
        for (size_t k = 0; k < looks.size(); ++k) {
            auto look = std::make_unique<Engine::SceneObject>("Look" + std::to_string(k));
            look->SetActive(static_cast<int>(k) == previewIndex);
            auto& preview = look->AddComponent<Game::Preview>();
            preview.currentMoney = looks[k].money;
            std::array<Engine::Ref<Game::UpgradeComponent>*, 4> slots = {&preview.lemon, &preview.straw,
                                                                         &preview.umbrella, &preview.ice};
            const char* names[4] = {"Lemon", "Straw", "Umbrella", "Ice"};
            for (int d = 0; d < 4; ++d) {
                auto dressing = std::make_unique<Engine::SceneObject>(names[d]);
                dressing->SetActive(false);
                auto& upgrade = dressing->AddComponent<Game::UpgradeComponent>();
                upgrade.price = looks[k].dressingPrice;
                upgrade.SetPreview(&preview);
                *slots[d] = &upgrade;
                look->AdoptChild(std::move(dressing));
            }
            auto glassObject = std::make_unique<Engine::SceneObject>("Glass");
            auto& glass = glassObject->AddComponent<Game::Glass>();
            glass.materialIndexes = {1, 2, 3};
            glass.liquidPrice = looks[k].liquidPrice;
            preview.glass = &glass;
            auto liquidObject = std::make_unique<Engine::SceneObject>("Liquid");
            auto& renderer = liquidObject->AddComponent<Engine::SkinnedMeshRenderer>();
            renderer.SetMesh(liquidMesh);
            renderer.blendShapeWeights = {100, 100, 100};
            renderer.materials.resize(4);
            preview.liquidRenderer = &renderer;
            look->AdoptChild(std::move(glassObject));
            look->AdoptChild(std::move(liquidObject));
            item.cupPreviews.emplace_back(&preview);
            cup->AdoptChild(std::move(look));
        }
        return cup;
    }

    std::shared_ptr<Engine::Template> CupTemplate(std::vector<LookSpec> looks = {LookSpec{}},
                                                  int previewIndex = 0) {
        std::vector<std::unique_ptr<Engine::SceneObject>> roots;
        roots.push_back(MakeCupTree("Cup", std::move(looks), previewIndex));
        return Engine::Template::FromObjects("Cups/Test", std::move(roots));
    }

    // A loose cup on the track (under the level), started so that it holds its value.
    Game::StackableItem& LooseCup(Engine::Vec3 position, std::vector<LookSpec> looks = {LookSpec{}},
                                  const std::string& name = "Cup") {
        auto tmpl = CupTemplate(std::move(looks));
        Engine::Ref<Engine::SceneObject> cup =
            scene->Instantiate(*tmpl, position, Engine::IdentityQuat(), levelRoot);
        cup->SetName(name);
        templates.push_back(tmpl);
        return *cup->GetComponent<Game::StackableItem>();
    }

    RecordingCup& FakeCup(const std::string& name, int32_t money = 0) {
        Engine::SceneObject& o = scene->CreateObject(name, levelRoot);
        o.SetLayer(cupLayer);
        auto& cup = o.AddComponent<RecordingCup>();
        cup.log = &log;
        cup.times = &stackTimes;
        cup.money = money;
        return cup;
    }

    // --- the runner

    // A runner at `position` facing `yaw` degrees: body with the stack, a hand to follow, the
    // collecting collider. With a starting cup template, the stack makes its first cup itself.
    Game::Stacker& MakeRunner(std::shared_ptr<Engine::Template> startingCup = nullptr,
                              Engine::Vec3 position = Engine::Vec3(0.0f), float yaw = 0.0f) {
        Engine::SceneObject& root = scene->CreateObject("Runner");
        root.SetPose(position, Engine::EulerToQuat({0, yaw, 0}));
        root.SetLayer(playerLayer);
        Engine::SceneObject& holder = scene->CreateObject("StackHolder", &root);
        Engine::SceneObject& hand = scene->CreateObject("Hand", &root);
        hand.SetLocalPosition({0, 1, 0.5f});
        Engine::SceneObject& collector = scene->CreateObject("Collector", &root);
        collector.SetLayer(playerLayer);
        collector.SetLocalPosition({0, 1, 1});
        auto& collecting = collector.AddComponent<Engine::BoxCollider>();
        collecting.size = Engine::Vec3(1.0f);
        root.AddComponent<Engine::PhysicsBody>();
        auto& stack = root.AddComponent<Game::Stacker>();
        stack.stackHolder = &holder;
        stack.followTarget = &hand;
        stack.hand = &hand;
        stack.playerStackableCollider = &collecting;
        if (startingCup) {
            stack.startingTemplate.path = startingCup->Path();
            stack.startingTemplate.asset = startingCup;
        }
        runner = &root;
        return stack;
    }

    // Runners built without a starting cup report it; tests read the lines here.
    Engine::LogCapture logs;
    std::vector<std::string> log;
    std::vector<double> stackTimes;
    std::vector<std::shared_ptr<Engine::Template>> templates;
    int cupLayer = -1;
    int playerLayer = -1;
    Game::GameManager* gameManager = nullptr;
    Game::GameplayController* gameplayController = nullptr;
    Game::LevelController* levelController = nullptr;
    Engine::SceneObject* levelRoot = nullptr;
    Engine::SceneObject* runner = nullptr;
    std::shared_ptr<Engine::Mesh> liquidMesh;
};

} // namespace Testing
