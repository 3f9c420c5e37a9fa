// Camera controller: priorities of the three cameras, blend times handed to the blender (cut,
// default, given), the game camera's blend when play starts with the finish camera reset, the
// finish camera's offset tweens, and the shake that ignores a second request.
#include "game/runner/CameraController.h"
#include "game/flow/EventManager.h"
#include "game/flow/GameManager.h"
#include "game/flow/GameplayController.h"
#include "game/runner/StackerFixture.h"
#include "platform/camera/Camera.h"
#include "support/GameTest.h"

using namespace Game;
using Engine::SceneObject;
using Engine::Vec3;
using Engine::VirtualCamera;
using Type = CameraController::CameraType;

namespace {

// Drives a CameraController against three virtual cameras and a brain built in the scene, and
// reads back what it writes into them: priorities, blend times, follow and aim offsets, targets
// and noise gain. SetUp wires the controller while its object is inactive, then activates it and
// runs one frame, so the tests begin with the start camera in front. They act through direct calls
// or through EventManager::OnGameplayStarted and step frames where a blend, tween or shake needs
// time. The last test adds a second controller, with a stacker and a gameplay controller, to
// follow the stack framing.
class CameraControllerTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        SceneObject& main = scene->CreateObject("Main Camera");
        main.AddComponent<Engine::Camera>();
        brain = &main.AddComponent<Engine::CameraBrain>();
        // Priority 10 against 9 for the other two is what puts this camera in front before the
        // controller is asked for anything.
        start = &MakeCamera("StartCamera", Vec3(0, 5, -10), 10);
        game = &MakeCamera("GameCamera", Vec3(0, 10, -20), 9);
        noise = &game->GetObject().AddComponent<Engine::CameraNoise>();
        // Zero is the resting gain, so a non-zero reading in the shake test can only come from a
        // shake.
        noise->amplitudeGain = 0;
        finish = &MakeCamera("FinishCamera", Vec3(20, 5, 0), 9);
        finish->trackedObjectOffset = Vec3(0, 1.5f, 0);

        SceneObject& o = scene->CreateObject("Cameras");
        // Kept inactive while the fields are filled in, so that code run on activation already
        // finds the cameras, the brain and the finish offset.
        o.SetActive(false);
        controller = &o.AddComponent<CameraController>();
        controller->startCamera = start;
        controller->gameCamera = game;
        controller->finishCamera = finish;
        controller->brain = brain;
        controller->finishOffset = Vec3(0, 4, -8);
        o.SetActive(true);
        Frames(1);
    }
    VirtualCamera& MakeCamera(const char* name, Vec3 position, int priority) {
        SceneObject& o = scene->CreateObject(name);
        o.SetPosition(position);
        auto& c = o.AddComponent<VirtualCamera>();
        c.SetPriority(priority);
        // Without damping a camera stands exactly at its pose, which lets the tests compare
        // positions within a thousandth.
        c.positionDamping = Vec3(0);
        c.aimDamping = 0;
        return c;
    }
    // The order is start, game, finish, and the expected lists in the tests rely on it.
    std::vector<int> Priorities() const { return {start->Priority(), game->Priority(), finish->Priority()}; }

    Engine::CameraBrain* brain = nullptr;
    VirtualCamera* start = nullptr;
    VirtualCamera* game = nullptr;
    VirtualCamera* finish = nullptr;
    Engine::CameraNoise* noise = nullptr;
    CameraController* controller = nullptr;
};

TEST_F(CameraControllerTest, GetCameraMapsTypesAndUnknownValuesToTheStartCamera) {
    EXPECT_EQ(controller->GetCamera(Type::StartCamera), start);
    EXPECT_EQ(controller->GetCamera(Type::GameCamera), game);
    EXPECT_EQ(controller->GetCamera(Type::FinishCamera), finish);
    // 7 names none of the three cameras, so this takes the fallback.
    EXPECT_EQ(controller->GetCamera(static_cast<Type>(7)), start);
}

TEST_F(CameraControllerTest, ActivateCameraPutsOneInFrontAndHandsTheBlendTimeToTheBrain) {
    struct Case {
        Type type;
        float blend;
        float brainBlend;
        std::vector<int> priorities;
    };
    // Differs from the other blend times in the table, so a brain value of 1.5 can only be the
    // default.
    controller->defaultBlendTime = 1.5f;
    // The cases run in a row on one controller, so each also shows the previous front camera going
    // back to 9. A blend of -1 asks for the default, while 0 (a cut) and even -0.5 reach the brain
    // unchanged: a negative value as such does not select the default.
    for (const Case& c :
         {Case{Type::GameCamera, -1, 1.5f, {9, 10, 9}}, Case{Type::FinishCamera, 0, 0, {9, 9, 10}},
          Case{Type::FinishCamera, 2.5f, 2.5f, {9, 9, 10}}, // same camera twice stays in front
          Case{Type::StartCamera, -0.5f, -0.5f, {10, 9, 9}}}) {
        controller->ActivateCamera(c.type, c.blend);
        EXPECT_EQ(controller->activeCameraType, c.type);
        EXPECT_FLOAT_EQ(brain->defaultBlendTime, c.brainBlend);
        EXPECT_EQ(Priorities(), c.priorities);
    }
}

TEST_F(CameraControllerTest, PlayStartBlendsToTheGameCameraOverOneSecond) {
    Frames(2);
    EXPECT_NEAR(brain->CurrentState().position.z, -10.0f, 1e-3f);
    EventManager::OnGameplayStarted();
    EXPECT_EQ(controller->activeCameraType, Type::GameCamera);
    EXPECT_EQ(Priorities(), (std::vector<int>{9, 10, 9}));
    // Half of the one-second blend: the position must lie strictly between the two cameras, at z
    // -10 and -20.
    Frames(30);
    EXPECT_TRUE(brain->IsBlending());
    float z = brain->CurrentState().position.z;
    EXPECT_GT(z, -20.0f);
    EXPECT_LT(z, -10.0f);
    // 65 frames in total, just past the second, so the blend is over and the brain rests on the
    // game camera.
    Frames(35);
    EXPECT_FALSE(brain->IsBlending());
    EXPECT_NEAR(brain->CurrentState().position.z, -20.0f, 1e-3f);
    // The start camera cuts back in when the next level is prepared.
    controller->ActivateStartCamera();
    // One frame is enough because this change is a cut; a blend would still be near z -20.
    Frames(1);
    EXPECT_NEAR(brain->CurrentState().position.z, -10.0f, 1e-3f);
}

TEST_F(CameraControllerTest, FinishOffsetsAreTweenedAndRestoredWhenPlayStartsAgain) {
    EXPECT_EQ(finish->followOffset, Vec3(0, 4, -8));
    EXPECT_FLOAT_EQ(controller->FinishTempY(), 1.5f);
    // Two tweens of different length run side by side: the follow offset goes from (0, 4, -8) to
    // (0, 0, -5) in 2 s, the aim height from 1.5 to 0 in 1 s.
    controller->SetTransporter(Vec3(0, 0, -5), 2.0f);
    controller->SetTrackedObjectOffset(0.0f, 1.0f);
    Frames(31);
    EXPECT_GT(finish->trackedObjectOffset.y, 0.0f);
    // Out-quad at half time has covered 1 - 0.5 * 0.5 = 0.75 of the way, leaving about 0.375 of
    // the 1.5, well under the linear 0.75.
    EXPECT_LT(finish->trackedObjectOffset.y, 1.5f * 0.5f); // out-quad: past half way at half time
    Frames(100);
    EXPECT_NEAR(finish->followOffset.z, -5.0f, 1e-4f);
    EXPECT_NEAR(finish->followOffset.y, 0.0f, 1e-4f);
    EXPECT_NEAR(finish->trackedObjectOffset.y, 0.0f, 1e-4f);
    // No frame runs between the event and the checks, so the authored offsets must be back at once
    // and not through another tween.
    EventManager::OnGameplayStarted();
    EXPECT_EQ(finish->followOffset, Vec3(0, 4, -8));
    EXPECT_FLOAT_EQ(finish->trackedObjectOffset.y, 1.5f);
    EXPECT_EQ(finish->Priority(), 9); // the reset does not bring it forward
}

TEST_F(CameraControllerTest, TargetsGoToAllThreeOrToTheFinishCameraOnly) {
    SceneObject& tracker = scene->CreateObject("Tracker");
    SceneObject& hand = scene->CreateObject("Hand");
    controller->SetCameraTargets(&tracker);
    for (VirtualCamera* c : {start, game, finish}) {
        EXPECT_EQ(c->follow.Get(), &tracker);
        EXPECT_EQ(c->lookAt.Get(), &tracker);
    }
    controller->SetFinishCameraTargets(&hand);
    EXPECT_EQ(finish->follow.Get(), &hand);
    EXPECT_EQ(finish->lookAt.Get(), &hand);
    // The game camera still has the tracker, so the finish-only call did not touch it.
    EXPECT_EQ(game->follow.Get(), &tracker);
}

TEST_F(CameraControllerTest, ASecondShakeDuringAShakeIsIgnored) {
    controller->ShakeGameCamera(2.0f, 0.5f);
    EXPECT_TRUE(controller->IsShaking());
    EXPECT_FLOAT_EQ(noise->amplitudeGain, 2.0f);
    // Were this accepted, the gain would be 5 and the shake would last 3 s; the check after 32
    // frames therefore also proves that the first length of 0.5 s was kept.
    controller->ShakeGameCamera(5.0f, 3.0f);
    EXPECT_FLOAT_EQ(noise->amplitudeGain, 2.0f);
    Frames(32);
    EXPECT_FALSE(controller->IsShaking());
    EXPECT_FLOAT_EQ(noise->amplitudeGain, 0.0f);
    // Once the first shake has ended a new one is taken again, so the block lasts only as long as
    // the shake.
    controller->ShakeGameCamera(3.0f, 0.1f);
    EXPECT_FLOAT_EQ(noise->amplitudeGain, 3.0f);
}

// ---------------------------------------------------------------- stack framing

TEST_F(CameraControllerTest, StackFramingGrowsWithTheStackUpToItsFullLength) {
    controller->stackFramingCups = 11;
    struct Case {
        int cups;
        float framing;
    };
    // The first cup does not count: framing is (cups - 1) / (11 - 1), held between 0 and 1. So 6
    // cups give 5 / 10 = 0.5, and 40 cups give no more than 11 do.
    for (Case c : {Case{0, 0}, Case{1, 0}, Case{6, 0.5f}, Case{11, 1}, Case{40, 1}})
        EXPECT_FLOAT_EQ(controller->FramingFor(c.cups), c.framing) << c.cups << " cups";
    controller->stackFramingCups = 0;
    EXPECT_FLOAT_EQ(controller->FramingFor(40), 0) << "off";
}

// The game camera rises and backs off towards the full-stack offset and aims ahead along the
// runner's heading (here turned to +x), settling within the framing time; a new level's play
// starts from its own stack.
TEST_F(CameraControllerTest, ABigStackMovesTheGameCameraUpAndAimsAlongTheRunnersHeading) {
    SceneObject& managers = scene->CreateObject("Managers");
    managers.SetActive(false);
    auto& gm = managers.AddComponent<GameManager>();
    auto& gameplay = managers.AddComponent<GameplayController>();
    gm.gameplayController = &gameplay;
    managers.SetActive(true);
    SceneObject& runner = scene->CreateObject("Runner");
    // A yaw of 90 degrees turns the heading from +z to +x, so an aim offset laid along the world's
    // z would fail the checks below.
    runner.SetRotation(Engine::EulerToQuat(Vec3(0, 90, 0)));
    Engine::LogCapture quiet;
    auto& stack = runner.AddComponent<Stacker>();
    std::vector<Testing::RecordingCup*> cups;
    for (int i = 0; i < 11; ++i)
        cups.push_back(&scene->CreateObject("C" + std::to_string(i)).AddComponent<Testing::RecordingCup>());
    game->follow = &runner;
    game->lookAt = &runner;
    game->followOffset = Vec3(0, 7.5f, -8);
    game->trackedObjectOffset = Vec3(0, 3, 0);
    // A controller of its own: the authored offsets are read before its first frame.
    SceneObject& fresh = scene->CreateObject("Cameras2");
    fresh.SetActive(false);
    auto& framing = fresh.AddComponent<CameraController>();
    framing.gameCamera = game;
    framing.stackFramingCups = 11;
    framing.stackFollowOffset = Vec3(0, 15, -11);
    framing.stackAimAhead = 10;
    framing.stackFramingSeconds = 0.5f;
    gameplay.cameraController = &framing;
    fresh.SetActive(true);
    Frames(1);
    // Nothing here assigns the stacker, so the gameplay controller must have found it during that
    // first frame.
    ASSERT_EQ(gameplay.stacker.Get(), &stack);

    // Cups are put straight into the list, past Stack(), because only their count matters to the
    // framing.
    stack.stacks.emplace_back(*cups[0]);
    Frames(40);
    EXPECT_NEAR(game->followOffset.y, 7.5f, 1e-3f) << "one cup: as authored";
    for (int i = 1; i < 11; ++i)
        stack.stacks.emplace_back(*cups[i]);
    // 10 frames are a third of the 0.5 s framing time, so the height must have left 7.5 without
    // having reached 15.
    Frames(10);
    EXPECT_GT(game->followOffset.y, 7.6f);
    EXPECT_LT(game->followOffset.y, 14.9f) << "it moves smoothly";
    Frames(40);
    EXPECT_NEAR(game->followOffset.y, 15, 0.05f);
    EXPECT_NEAR(game->followOffset.z, -11, 0.05f);
    // The authored aim (0, 3, 0) plus 10 along +x gives (10, 3, 0); the height is not part of the
    // aim-ahead.
    EXPECT_NEAR(game->trackedObjectOffset.x, 10, 0.05f) << "ahead along the runner's heading";
    EXPECT_NEAR(game->trackedObjectOffset.y, 3, 1e-3f);
    EXPECT_NEAR(game->trackedObjectOffset.z, 0, 0.05f);

    // A new level: one cup again, and play starts from that framing at once.
    stack.stacks.resize(1);
    EventManager::OnGameplayStarted();
    // A single frame is far less than the framing time, so reaching 7.5 here means that play start
    // sets the framing directly instead of easing to it.
    Frames(1);
    EXPECT_NEAR(framing.StackFraming(), 0, 1e-3f);
    EXPECT_NEAR(game->followOffset.y, 7.5f, 1e-3f);
}

} // namespace
