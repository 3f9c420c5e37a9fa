// Path follower: placement before play, travel across paths with the overshoot carried over,
// the end of the road, sideways steering within the clamp, the lean and its spring back, speed
// changes, and a clean teardown.
#include "game/runner/PlayerController.h"
#include "game/flow/EventManager.h"
#include "game/runner/InputHandler.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "platform/spline/SplinePath.h"
#include "support/GameTest.h"

#include <cmath>

using namespace Game;
using Engine::Input;
using Engine::SceneObject;
using Engine::Vec2;
using Engine::Vec3;

namespace {

void ExpectVecNear(Vec3 a, Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

float Yaw(const SceneObject& o) {
    return Engine::WrapAngle(Engine::QuatToEuler(o.LocalRotation()).y);
}

class PlayerControllerTest : public Testing::GameTest {
protected:
    void SetUp() override {
        GameTest::SetUp();
        // Created first, so it reads the finger before the runner steers by it.
        scene->CreateObject("Input").AddComponent<InputHandler>();
        // Road A: 10 units along +z; road B: 10 units along +x from A's end.
        roadA = &MakeRoad("A", {{0, 0, 0}, {0, 0, 10}});
        roadB = &MakeRoad("B", {{0, 0, 10}, {10, 0, 10}});
    }

    Engine::SplinePath& MakeRoad(const char* name, std::vector<Vec3> points) {
        auto& path = scene->CreateObject(name).AddComponent<Engine::SplinePath>();
        path.SetPoints(std::move(points));
        return path;
    }

    PlayerController& MakeRunner(std::vector<Engine::SplinePath*> roads) {
        SceneObject& root = scene->CreateObject("Runner");
        body = &scene->CreateObject("Body", &root);
        body->SetLocalPosition(Vec3(0, 0.5f, 0.25f));
        tracker = &scene->CreateObject("Tracker", &root);
        tracker2 = &scene->CreateObject("Tracker2", &root);
        auto& runner = root.AddComponent<PlayerController>();
        runner.player = body;
        runner.tracker = tracker;
        runner.tracker2 = tracker2;
        std::vector<Engine::Ref<Engine::SplinePath>> list;
        for (auto* r : roads)
            list.emplace_back(r);
        runner.SetSplineList(list);
        return runner;
    }

    // One frame; the finger (if any) is fed before it.
    void Frame() {
        Input::BeginFrame();
        scene->RunFrame(1.0f / 60.0f);
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i)
            Frame();
    }
    // Puts a finger down (one frame), then moves it by `inches` in one frame.
    void Drag(float inches) {
        Input::FeedPointer(true, _finger);
        Frame();
        _finger.x += inches * Input::HeadlessDpi;
        Input::FeedPointer(true, _finger);
        Frame();
    }
    void Lift() {
        Input::FeedPointer(false, _finger);
        Frame();
    }

    Engine::SplinePath* roadA = nullptr;
    Engine::SplinePath* roadB = nullptr;
    SceneObject* body = nullptr;
    SceneObject* tracker = nullptr;
    SceneObject* tracker2 = nullptr;
    Vec2 _finger{540, 900};
};

TEST_F(PlayerControllerTest, StandsAtStartDistanceFacingAlongTheRoadAndIgnoresDragsBeforePlay) {
    auto& runner = MakeRunner({roadA, roadB});
    Frame();
    SceneObject& root = runner.GetObject();
    ExpectVecNear(root.Position(), Vec3(0, 0, 3));
    ExpectVecNear(root.Forward(), Vec3(0, 0, 1));
    ExpectVecNear(tracker->Position(), Vec3(0, 0, 3));
    Drag(1.0f);
    Frames(30);
    ExpectVecNear(root.Position(), Vec3(0, 0, 3));
    EXPECT_FLOAT_EQ(runner.Offset(), 0.0f);
    EXPECT_FLOAT_EQ(body->LocalPosition().x, 0.0f);
    EXPECT_FALSE(runner.isActive);
}

TEST_F(PlayerControllerTest, OvershootCarriesOntoTheNextRoadAndTheRunnerStopsForGoodAtTheEnd) {
    auto& runner = MakeRunner({roadA, roadB});
    runner.moveSpeed = 90; // 1.5 units a frame
    Frame();
    EventManager::OnGameplayStarted();
    SceneObject& root = runner.GetObject();
    // 3 -> 4.5 -> 6 -> 7.5 -> 9; the next step passes A's end by 0.5.
    Frames(4);
    ExpectVecNear(root.Position(), Vec3(0, 0, 9), 1e-2f);
    EXPECT_EQ(runner.SplineIndex(), 0);
    Frame();
    EXPECT_EQ(runner.SplineIndex(), 1);
    ExpectVecNear(root.Position(), Vec3(0.5f, 0, 10), 1e-2f);
    ExpectVecNear(root.Forward(), Vec3(1, 0, 0), 1e-2f);
    // B: 0.5 -> 2 -> ... -> 9.5, then the road runs out.
    Frames(6);
    ExpectVecNear(root.Position(), Vec3(9.5f, 0, 10), 1e-2f);
    EXPECT_FALSE(runner.IsRoadFinished());
    Frame();
    EXPECT_TRUE(runner.IsRoadFinished());
    ExpectVecNear(root.Position(), Vec3(9.5f, 0, 10), 1e-2f);
    Frames(20);
    ExpectVecNear(root.Position(), Vec3(9.5f, 0, 10), 1e-2f);
}

TEST_F(PlayerControllerTest, DragsAskForThreeUnitsPerInchWithinTheClamp) {
    struct Case {
        float inches;
        float offset;
    };
    for (Case c : {Case{1.0f, 3.0f}, Case{0.5f, 1.5f}, Case{2.0f, 3.0f}, Case{-5.0f, -3.0f}}) {
        SCOPED_TRACE(c.inches);
        SetUp();
        auto& runner = MakeRunner({roadA, roadB});
        Frame();
        EventManager::OnGameplayStarted();
        Drag(c.inches);
        EXPECT_NEAR(runner.Offset(), c.offset, 1e-4f);
        // The body eases toward the target at rate 8 per second; the tracker moves half as far.
        float expected = c.offset * (8.0f / 60.0f);
        EXPECT_NEAR(runner.CurrentOffset(), expected, 1e-4f);
        EXPECT_NEAR(body->LocalPosition().x, expected, 1e-4f);
        EXPECT_NEAR(tracker2->LocalPosition().x, expected, 1e-4f);
        EXPECT_NEAR(tracker->LocalPosition().x, expected * 0.5f, 1e-4f);
        // y and z of all three come from the body.
        EXPECT_NEAR(tracker->LocalPosition().y, 0.5f, 1e-5f);
        EXPECT_NEAR(tracker->LocalPosition().z, 0.25f, 1e-5f);
        Lift();
        Frames(120);
        EXPECT_NEAR(body->LocalPosition().x, c.offset, 1e-3f);
        EXPECT_NEAR(tracker->LocalPosition().x, c.offset * 0.5f, 1e-3f);
        TearDown();
    }
}

TEST_F(PlayerControllerTest, PinnedClampLimitsGlideTheBodyToTheCentreAndIgnoreDrags) {
    auto& runner = MakeRunner({roadA, roadB});
    runner.moveSpeed = 1;
    Frame();
    EventManager::OnGameplayStarted();
    Drag(0.5f);
    Lift();
    Frames(60);
    EXPECT_NEAR(body->LocalPosition().x, 1.5f, 1e-3f);
    runner.ChangeClampLimits(0);
    Drag(1.0f);
    EXPECT_FLOAT_EQ(runner.Offset(), 0.0f);
    Lift();
    Frames(90);
    EXPECT_NEAR(body->LocalPosition().x, 0.0f, 1e-3f);
}

TEST_F(PlayerControllerTest, LeanGrowsWithTheFrameChangeIsHeldAndSpringsBack) {
    auto& runner = MakeRunner({roadA, roadB});
    runner.moveSpeed = 1;
    Frame();
    EventManager::OnGameplayStarted();
    // A quarter inch in one frame asks for 0.75 units: 12 degrees.
    Drag(0.25f);
    EXPECT_NEAR(Yaw(*body), 12.0f, 1e-3f);
    // The finger rests: the lean decays at rate 4 per second, shown one frame later.
    Frame();
    EXPECT_NEAR(Yaw(*body), 12.0f * (1.0f - 4.0f / 60.0f), 1e-3f);
    Frames(120);
    EXPECT_NEAR(Yaw(*body), 0.0f, 0.01f);
    // A big drag to the left is held at -30.
    Lift();
    Drag(-2.0f);
    EXPECT_NEAR(Yaw(*body), -30.0f, 1e-3f);
    EXPECT_LT(runner.Rotation(), 0.0f);
}

TEST_F(PlayerControllerTest, SpeedChangesAtOnceOrThroughATween) {
    auto& runner = MakeRunner({roadA, roadB});
    Frame();
    EventManager::OnGameplayStarted();
    EXPECT_FLOAT_EQ(runner.CurrentSpeed(), 4.0f);
    runner.ChangeSpeed(8, 0);
    EXPECT_FLOAT_EQ(runner.CurrentSpeed(), 8.0f);
    runner.StopPlayer(1.0f);
    Frames(31);
    EXPECT_GT(runner.CurrentSpeed(), 0.5f);
    EXPECT_LT(runner.CurrentSpeed(), 7.5f);
    Frames(40);
    EXPECT_FLOAT_EQ(runner.CurrentSpeed(), 0.0f);
    Vec3 stopped = runner.GetObject().Position();
    Frames(10);
    ExpectVecNear(runner.GetObject().Position(), stopped);
    runner.ContinuePlayer(0);
    EXPECT_FLOAT_EQ(runner.CurrentSpeed(), 4.0f);
}

TEST_F(PlayerControllerTest, GameplayFinishedStopsTheRunnerWhereItIs) {
    auto& runner = MakeRunner({roadA, roadB});
    Frame();
    EventManager::OnGameplayStarted();
    Frames(10);
    EventManager::OnGameplayFinished(true);
    Vec3 stopped = runner.GetObject().Position();
    Frames(10);
    ExpectVecNear(runner.GetObject().Position(), stopped);
    EXPECT_FALSE(runner.isActive);
    EXPECT_FLOAT_EQ(runner.CurrentSpeed(), 4.0f); // speeds keep their values
}

TEST_F(PlayerControllerTest, DestroyedRunnerLeavesNoListenersAndItsTweensEndWithIt) {
    auto& runner = MakeRunner({roadA, roadB});
    Frame();
    int before = EventManager::GameplayStarted().Count();
    EventManager::OnGameplayStarted();
    runner.StopPlayer(2.0f);
    scene->Destroy(runner.GetObject());
    Frame();
    EXPECT_EQ(EventManager::GameplayStarted().Count(), before - 1);
    EventManager::OnGameplayStarted();
    EventManager::OnGameplayFinished(true);
    Frames(150);
}

TEST_F(PlayerControllerTest, NoRoadGivesOneErrorAndARunnerThatStandsStill) {
    Engine::LogCapture log;
    auto& runner = MakeRunner({});
    Frame();
    EventManager::OnGameplayStarted();
    Frames(10);
    EXPECT_EQ(log.Count(Engine::Log::Level::Error, "splineList"), 1);
    EXPECT_TRUE(runner.IsRoadFinished());
    ExpectVecNear(runner.GetObject().Position(), Vec3(0));
}

} // namespace
