// The runner template and the camera rig of the game scene, on the real content: the level
// controller clones the runner for a level, the runner stands on the first road, the cameras
// follow its tracker, and play moves it along the road.
#include "game/app/GameApp.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/levels/LevelController.h"
#include "game/runner/CameraController.h"
#include "game/runner/PlayerController.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "platform/input/Input.h"
#include "support/GameTest.h"

using namespace Game;

namespace {

class RunnerTemplateTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
    }
    void LoadGame() {
        auto main = Engine::Resources::LoadTemplate("Scenes/Main");
        ASSERT_TRUE(main);
        scene->AddTemplateRoots(*main);
    }
    void Run(int frames) {
        for (int i = 0; i < frames; ++i) {
            Engine::Input::BeginFrame();
            scene->RunFrame(1.0f / 60.0f);
            DriveLaunchWithoutPanels(*scene);
        }
    }
};

TEST_F(RunnerTemplateTest, LoadsWithoutProblemsAndEveryReferenceResolves) {
    Engine::LogCapture log;
    auto runner = Engine::Resources::LoadTemplate("Runner/Runner");
    ASSERT_TRUE(runner);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error), 0);
    for (const auto& line : log.Lines())
        ADD_FAILURE() << line.text;
    auto* follower = runner->Root()->GetComponent<PlayerController>();
    ASSERT_NE(follower, nullptr);
    EXPECT_TRUE(follower->player);
    EXPECT_TRUE(follower->tracker);
    EXPECT_TRUE(follower->tracker2);
}

TEST_F(RunnerTemplateTest, TheMenuLevelHasARunnerOnItsFirstRoadWatchedByTheStartCamera) {
    LoadGame();
    GameManager* manager = GameManager::Instance();
    ASSERT_NE(manager, nullptr);
    GameplayController* gameplay = manager->gameplayController.Get();
    ASSERT_NE(gameplay, nullptr);
    ASSERT_TRUE(gameplay->cameraController);
    LevelController* levels = gameplay->levelController.Get();
    ASSERT_NE(levels, nullptr);
    // Through the intro and loading screens (or straight on without them) until the menu's level
    // is built, behind the fade when there is one.
    for (int i = 0; i < 60 * 40 && !levels->playerController; ++i)
        Run(1);
    Run(1); // the runner's first frame
    ASSERT_EQ(manager->CurrentGameState(), GameState::Menu);
    ASSERT_TRUE(levels->playerController);
    auto* runner = levels->playerController->GetComponent<PlayerController>();
    ASSERT_NE(runner, nullptr);
    ASSERT_FALSE(runner->splineList.empty());
    EXPECT_EQ(runner->splinePath.Get(), runner->splineList[0].Get());

    Engine::Vec3 start = runner->GetObject().Position();
    Engine::Vec3 expected = runner->splineList[0]->EvaluatePosition(runner->splineList[0]->Travel(0, 3));
    EXPECT_NEAR(glm::length(start - expected), 0.0f, 1e-3f);

    CameraController& cameras = *gameplay->cameraController;
    EXPECT_EQ(cameras.activeCameraType, CameraController::CameraType::StartCamera);
    EXPECT_EQ(cameras.startCamera->follow.Get(), runner->tracker.Get());
    EXPECT_EQ(cameras.gameCamera->lookAt.Get(), runner->tracker.Get());

    manager->CheckConnectionAndStartGameplay();
    EXPECT_EQ(manager->CurrentGameState(), GameState::Gameplay);
    EXPECT_EQ(cameras.activeCameraType, CameraController::CameraType::GameCamera);
    Run(60);
    EXPECT_GT(runner->TotalTravel(), 3.0f + 3.5f);
}

} // namespace
