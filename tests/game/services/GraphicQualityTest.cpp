// Graphics quality: the stored level (Mid when absent) is shown in the drop-down and applied once
// at start without being stored; a choice stores it and applies its row at once (shadows, far
// plane, the engine level, the physics defaults for new bodies). A first launch measures its
// first play on the real frame clock and steps down to Low when it cannot hold 60 fps, once, and
// never over a choice the player made; fixed-step and fixed-level runs never step down.
#include "game/flow/GameManager.h"
#include "game/services/GraphicQualityController.h"
#include "game/services/PerformanceController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/QualitySettings.h"
#include "support/GameTest.h"

using namespace Game;
using Shadows = Engine::Light::Shadows;

namespace {

class GraphicQualityTest : public Testing::GameTest {
protected:
    // The settings' drop-down, the light, the game camera and the two controllers, created in the
    // scene's order: the performance controller first, so it hears the start-up level.
    void Start() {
        Engine::SceneObject& managers = scene->CreateObject("Managers");
        manager = &managers.AddComponent<GameManager>();
        light = &scene->CreateObject("Sun").AddComponent<Engine::Light>();
        camera = &scene->CreateObject("GameCamera").AddComponent<Engine::VirtualCamera>();
        Engine::SceneObject& row = scene->CreateObject("Row");
        row.SetActive(false);
        dropdown = &row.AddComponent<Engine::UI::Dropdown>();
        dropdown->AddOptions({"Low", "Mid", "High"});
        Engine::SceneObject& quality = scene->CreateObject("Quality");
        quality.SetActive(false);
        performance = &quality.AddComponent<PerformanceController>();
        controller = &quality.AddComponent<GraphicQualityController>();
        performance->light = Engine::Ref<Engine::Light>(light);
        performance->mainCamera = Engine::Ref<Engine::VirtualCamera>(camera);
        performance->qualityController = Engine::Ref<GraphicQualityController>(controller);
        controller->dropdown = Engine::Ref<Engine::UI::Dropdown>(dropdown);
        GraphicQualityController::OnGraphicQualitySet().Add(
            this, [this](GraphicQuality q) { announced.push_back(q); });
        quality.SetActive(true);
        Frames(1);
    }
    void Play() {
        manager->ShowLoading();
        manager->OpenMenu();
        manager->StartGameplay();
    }
    // Frames on the wall clock, as a window runs them.
    void RealFrames(int n, float seconds) {
        scene->GetTime().realClock = true;
        Frames(n, seconds);
    }
    void ExpectRow(Shadows shadows, float far, int engine, int iterations, float offset) {
        EXPECT_EQ(light->shadows, shadows);
        EXPECT_FLOAT_EQ(camera->lens.farClipPlane, far);
        EXPECT_EQ(Engine::QualitySettings::GetQualityLevel(), engine);
        EXPECT_EQ(Engine::Physics::DefaultSolverIterations(), iterations);
        EXPECT_FLOAT_EQ(Engine::Physics::DefaultContactOffset(), offset);
    }
    bool Stored() const { return prefs->HasKey("Quality"); }
    int StoredQuality() const { return prefs->GetInt("Quality", -1); }

    GameManager* manager = nullptr;
    Engine::Light* light = nullptr;
    Engine::VirtualCamera* camera = nullptr;
    Engine::UI::Dropdown* dropdown = nullptr;
    PerformanceController* performance = nullptr;
    GraphicQualityController* controller = nullptr;
    std::vector<GraphicQuality> announced;
};

constexpr int kMeasure = PerformanceController::kWarmUpFrames + PerformanceController::kMeasuredFrames;

} // namespace

TEST_F(GraphicQualityTest, WithNothingStoredMidIsShownAndAppliedOnceAndNotStored) {
    Start();
    EXPECT_EQ(dropdown->Value(), 1);
    EXPECT_EQ(GraphicQualityController::graphicQuality, GraphicQuality::Mid);
    ExpectRow(Shadows::Hard, 150, 2, 6, 0.01f);
    EXPECT_EQ(announced, std::vector<GraphicQuality>{GraphicQuality::Mid}) << "announced once";
    EXPECT_FALSE(Stored()) << "the start-up level is not stored";
}

TEST_F(GraphicQualityTest, AStoredLevelIsShownAndAppliedWithoutStoringAgain) {
    prefs->SetInt("Quality", 2);
    Start();
    EXPECT_EQ(dropdown->Value(), 2);
    ExpectRow(Shadows::Soft, 200, 3, 6, 0.01f);
    EXPECT_EQ(announced.size(), 1u);
    EXPECT_FALSE(controller->MayStepDown());
}

TEST_F(GraphicQualityTest, ChoosingLowStoresZeroAndAppliesItsRowAtOnce) {
    Start();
    dropdown->SetValue(0);
    EXPECT_EQ(StoredQuality(), 0);
    ExpectRow(Shadows::None, 100, 1, 3, 0.05f);
    EXPECT_EQ(announced.back(), GraphicQuality::Low);
    // The physics values are the defaults of bodies made from now on.
    auto& body = scene->CreateObject("Body").AddComponent<Engine::PhysicsBody>();
    EXPECT_EQ(body.solverIterations, 3);
    controller->UpdateQuality(GraphicQuality::High);
    EXPECT_EQ(StoredQuality(), 2);
    ExpectRow(Shadows::Soft, 200, 3, 6, 0.01f);
}

TEST_F(GraphicQualityTest, AFirstLaunchThatCannotHoldSixtyStepsDownToLowOnce) {
    Start();
    EXPECT_TRUE(controller->MayStepDown());
    RealFrames(kMeasure, 1.0f / 60.0f); // the menu does not count
    EXPECT_FALSE(Stored());
    Play();
    RealFrames(kMeasure - 1, 1.0f / 40.0f);
    EXPECT_FALSE(Stored());
    RealFrames(1, 1.0f / 40.0f);
    EXPECT_EQ(StoredQuality(), 0);
    EXPECT_EQ(dropdown->Value(), 0) << "shown as the player's level";
    EXPECT_EQ(GraphicQualityController::graphicQuality, GraphicQuality::Low);
    ExpectRow(Shadows::None, 100, 1, 3, 0.05f);
    EXPECT_FALSE(controller->MayStepDown()) << "decided once";
}

TEST_F(GraphicQualityTest, AFirstLaunchThatHoldsSixtyKeepsMidAndStoresIt) {
    Start();
    Play();
    RealFrames(kMeasure, 1.0f / 60.0f);
    EXPECT_EQ(StoredQuality(), 1);
    ExpectRow(Shadows::Hard, 150, 2, 6, 0.01f);
    EXPECT_EQ(announced.size(), 1u);
}

TEST_F(GraphicQualityTest, NoStepDownOverAStoredOrAChosenLevelOrOnAFixedStep) {
    struct Case {
        const char* name;
        std::function<void()> before, during;
        bool realClock;
        int expected;
    };
    const Case cases[] = {
        {"stored High", [this] { prefs->SetInt("Quality", 2); }, nullptr, true, 2},
        {"chosen while measured", nullptr, [this] { dropdown->SetValue(2); }, true, 2},
        {"fixed steps", nullptr, nullptr, false, -1},
        {"level fixed for the run", [] { GraphicQualityController::FixForRun(GraphicQuality::High); },
         nullptr, true, -1},
        {"step-down off", [] { GraphicQualityController::DisableStepDown(); }, nullptr, true, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        if (c.before) c.before();
        Start();
        Play();
        scene->GetTime().realClock = c.realClock;
        Frames(kMeasure / 2, 1.0f / 30.0f);
        if (c.during) c.during();
        Frames(kMeasure, 1.0f / 30.0f);
        EXPECT_EQ(StoredQuality(), c.expected);
        EXPECT_NE(GraphicQualityController::graphicQuality, GraphicQuality::Low);
    }
}

TEST_F(GraphicQualityTest, ALevelFixedForTheRunIsAppliedAndNeverStored) {
    GraphicQualityController::FixForRun(GraphicQuality::Low);
    prefs->SetInt("Quality", 2);
    Start();
    EXPECT_EQ(dropdown->Value(), 0);
    ExpectRow(Shadows::None, 100, 1, 3, 0.05f);
    EXPECT_EQ(StoredQuality(), 2) << "the player's level stays as it was";
}
