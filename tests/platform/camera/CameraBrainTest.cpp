// Virtual cameras and the blender: priorities, blends, follow and aim, noise.
#include "platform/camera/CameraBrain.h"
#include "platform/camera/Camera.h"
#include "platform/camera/CameraNoise.h"
#include "platform/camera/VirtualCamera.h"
#include "platform/core/Log.h"
#include "platform/core/Template.h"
#include "support/TestScene.h"

#include <cmath>
#include <vector>

using namespace Engine;

namespace {

// Compares axis by axis, so a failure names the axis that is off. The tolerance is absolute: the
// default lets 5.0009 pass for 5.
void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// Puts a real camera and the brain on one object, the pair under test. The virtual cameras are
// left to the tests, so a test can also run with none at all.
class CameraBrainTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        SceneObject& o = scene->CreateObject("Main Camera");
        camera = &o.AddComponent<Camera>();
        brain = &o.AddComponent<CameraBrain>();
    }
    // The priority is set after the component has been added. Where two cameras share a priority
    // the order of these calls matters, because the later change wins the tie.
    VirtualCamera& MakeVirtual(const char* name, Vec3 position, int priority, float fov = 60) {
        SceneObject& o = scene->CreateObject(name);
        o.SetPosition(position);
        auto& v = o.AddComponent<VirtualCamera>();
        v.SetPriority(priority);
        v.lens.fieldOfView = fov;
        return v;
    }
    Vec3 CameraPosition() const { return camera->GetObject().Position(); }

    // Plain pointers to components created in the scene; the fixture does not delete them.
    Camera* camera = nullptr;
    CameraBrain* brain = nullptr;
};

// The winner is created second of three, so neither "first made" nor "last made" would pass by
// luck. Its field of view of 45 differs from the helper's default of 60, which shows that the lens
// reaches the real camera along with the position.
TEST_F(CameraBrainTest, FirstFrameCutsToTheHighestPriority) {
    MakeVirtual("Low", {0, 0, 0}, 5);
    auto& high = MakeVirtual("High", {3, 4, 5}, 10, 45);
    MakeVirtual("Mid", {9, 9, 9}, 7);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &high);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(CameraPosition(), {3, 4, 5});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 45);
}

// Checks one blend of 60 frames at several moments. The switch frame counts as time 0, then 15
// frames give 0.25 s, 30 give 0.5 s and 60 give the full second, so the counts below rest on a
// default step of 1/60 s.
TEST_F(CameraBrainTest, BlendEasesInOutOverTheDefaultTime) {
    brain->defaultBlendTime = 1;
    auto& start = MakeVirtual("Start", {0, 0, 0}, 10, 40);
    auto& game = MakeVirtual("Game", {10, 0, 20}, 9, 80);
    Frames(1);
    // Going from 9 to 11 passes the 10 of the start camera, and that alone starts the blend.
    game.SetPriority(11);
    Frames(1); // the switch frame still shows the old pose
    EXPECT_TRUE(brain->IsBlending());
    ExpectNear(CameraPosition(), {0, 0, 0});
    Frames(15); // a quarter: eased, so behind a linear quarter
    float quarter = CameraBrain::Ease(CameraBrain::BlendStyle::EaseInOut, 0.25f);
    EXPECT_LT(quarter, 0.25f);
    // The blend starts at the origin, so the expected position is simply the end position times
    // the eased weight.
    ExpectNear(CameraPosition(), Vec3(10, 0, 20) * quarter);
    Frames(15); // half the blend: exactly halfway
    ExpectNear(CameraPosition(), {5, 0, 10});
    // The lens blends with the same weight as the position: halfway from 40 to 80 is 60.
    EXPECT_NEAR(camera->fieldOfView, 60, 1e-3f);
    Frames(30);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(CameraPosition(), {10, 0, 20});
    EXPECT_EQ(brain->ActiveVirtualCamera(), &game);
    (void)start;
}

// With no blend time the new camera is shown in the switch frame itself, unlike a timed blend,
// whose switch frame still shows the old pose.
TEST_F(CameraBrainTest, ZeroBlendTimeCuts) {
    brain->defaultBlendTime = 0;
    MakeVirtual("A", {0, 0, 0}, 10);
    auto& b = MakeVirtual("B", {7, 0, 0}, 9);
    Frames(1);
    b.SetPriority(20);
    Frames(1);
    EXPECT_FALSE(brain->IsBlending());
    ExpectNear(CameraPosition(), {7, 0, 0});
}

// Walks through the tie rule in steps, each starting from the state the previous one left.
// Blending is off so that one frame is enough to settle every switch.
TEST_F(CameraBrainTest, EqualPrioritiesGoToTheMostRecentChange) {
    brain->defaultBlendTime = 0;
    auto& a = MakeVirtual("A", {1, 0, 0}, 10);
    auto& b = MakeVirtual("B", {2, 0, 0}, 10); // enabled later
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
    a.SetPriority(10); // the same value is no change
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
    // The switch of the game: lower the front camera, raise the other one.
    b.SetPriority(9);
    // This camera already has priority 10, so the call changes nothing. It wins because the other
    // one has just dropped to 9.
    a.SetPriority(10);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &a);
    // Going from 9 back to 10 is a real change, so this camera ties with the other and comes out
    // as the more recent one.
    b.SetPriority(10);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
    // Re-enabling counts as the most recent change.
    a.SetEnabled(false);
    // No frame runs between switching off and on, so the component calls themselves must record
    // the change; a brain that compared states once a frame would miss it.
    a.SetEnabled(true);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &a);
    // Deactivating the object takes its camera out of the choice just as disabling the component
    // would, and the other camera with priority 10 takes over.
    a.GetObject().SetActive(false);
    Frames(1);
    EXPECT_EQ(brain->ActiveVirtualCamera(), &b);
}

// A third camera takes over in the middle of a blend. The new blend has to start from the mixed
// pose on screen; starting from B's own position would jump from (5,0,0) to (10,0,0).
TEST_F(CameraBrainTest, InterruptedBlendStartsFromTheCurrentPose) {
    brain->defaultBlendTime = 1;
    brain->blendStyle = CameraBrain::BlendStyle::Linear;
    MakeVirtual("A", {0, 0, 0}, 10);
    auto& b = MakeVirtual("B", {10, 0, 0}, 9);
    auto& c = MakeVirtual("C", {10, 10, 0}, 8);
    Frames(1);
    b.SetPriority(11);
    // One switch frame at weight 0 and then 30 frames of 1/60 s, which is half of the one-second
    // linear blend.
    Frames(31); // halfway to B
    ExpectNear(CameraPosition(), {5, 0, 0});
    c.SetPriority(12);
    Frames(1); // no jump at the interruption
    ExpectNear(CameraPosition(), {5, 0, 0});
    Frames(30);
    ExpectNear(CameraPosition(), {7.5f, 5, 0}); // half of (5,0,0) -> (10,10,0)
    Frames(30);
    ExpectNear(CameraPosition(), {10, 10, 0});
}

// The outgoing camera is read again during the blend. With A moved to (0,4,0), half of the way to
// (10,0,0) is (5,2,0); a start pose frozen at the switch would give a y of 0.
TEST_F(CameraBrainTest, BlendFollowsAMovingOutgoingCamera) {
    brain->defaultBlendTime = 1;
    brain->blendStyle = CameraBrain::BlendStyle::Linear;
    auto& a = MakeVirtual("A", {0, 0, 0}, 10);
    auto& b = MakeVirtual("B", {10, 0, 0}, 9);
    Frames(1);
    b.SetPriority(11);
    Frames(1);
    a.GetObject().SetPosition({0, 4, 0});
    Frames(30);
    ExpectNear(CameraPosition(), {5, 2, 0});
}

// Two frames run, so a brain that wrote a default pose would move the camera away from (1,2,3).
// The brain still names its own camera as the output.
TEST_F(CameraBrainTest, NoVirtualCameraLeavesTheRealCameraAlone) {
    camera->GetObject().SetPosition({1, 2, 3});
    Frames(2);
    ExpectNear(CameraPosition(), {1, 2, 3});
    EXPECT_EQ(brain->OutputCamera(), camera);
}

// ---------------------------------------------------------------- follow and aim

class FollowTest : public CameraBrainTest {
protected:
    // Both damping values are zero, so a single frame brings the camera to its exact place. Tests
    // that need lag set the damping themselves.
    void SetUp() override {
        CameraBrainTest::SetUp();
        runner = &scene->CreateObject("Runner");
        cam = &MakeVirtual("Game", {0, 0, 0}, 10);
        cam->follow = *runner;
        cam->lookAt = *runner;
        cam->followOffset = {0, 5, -8};
        cam->positionDamping = Vec3(0.0f);
        cam->aimDamping = 0;
    }
    SceneObject* runner = nullptr;
    VirtualCamera* cam = nullptr;
};

// A yaw of 90 degrees turns local +z into world +x, so the 8 units behind the runner lie along -x
// and the camera stands at (-5,5,40). From there to the runner at (3,0,40) the direction is
// (8,-5,0). In world space the offset is added unturned, and z becomes 40 - 8 = 32.
TEST_F(FollowTest, TargetSpaceOffsetStaysBehindATurnedRunner) {
    runner->SetPose({3, 0, 40}, EulerToQuat({0, 90, 0})); // heading +x
    Frames(1);
    ExpectNear(CameraPosition(), {3 - 8, 5, 40});
    ExpectNear(camera->GetObject().Forward(), glm::normalize(Vec3(8, -5, 0)));
    cam->followSpace = VirtualCamera::FollowSpace::World;
    Frames(1);
    ExpectNear(CameraPosition(), {3, 5, 32});
}

// Heading space turns the offset with the target's heading only: a hand rolled onto its side at
// the money board keeps its camera beside the board instead of swinging it under the floor.
TEST_F(FollowTest, HeadingSpaceTurnsWithTheHeadingButNotWithRollOrPitch) {
    cam->followSpace = VirtualCamera::FollowSpace::TargetHeading;
    cam->followOffset = {-10, 2, -11};
    struct Case {
        Vec3 euler;
        Vec3 expect; // camera position for a target at the origin
    };
    // Roll and pitch alone must leave the offset as written. A heading of 90 degrees maps (x, y,
    // z) to (z, y, -x), so (-10,2,-11) becomes (-11,2,10), with or without a roll on top.
    for (Case c :
         {Case{{0, 0, 0}, {-10, 2, -11}}, Case{{0, 0, 90}, {-10, 2, -11}}, Case{{-30, 0, 0}, {-10, 2, -11}},
          Case{{0, 90, 0}, {-11, 2, 10}}, Case{{0, 90, 90}, {-11, 2, 10}}}) {
        SCOPED_TRACE(testing::Message() << c.euler.x << " " << c.euler.y << " " << c.euler.z);
        runner->SetPose({0, 0, 0}, EulerToQuat(c.euler));
        cam->SnapToTargets();
        Frames(1);
        ExpectNear(CameraPosition(), c.expect);
    }
    // Straight down (no heading to speak of): the sideways axis gives it.
    runner->SetPose({0, 0, 0}, EulerToQuat({90, 0, 0}));
    // With a pitch of 90 degrees the forward axis has no horizontal part to take a heading from.
    // The sideways axis still points along +x, which means a heading of zero and an unturned
    // offset.
    cam->SnapToTargets();
    Frames(1);
    ExpectNear(CameraPosition(), {-10, 2, -11});
}

// The camera stands at (0,0,-10) and aims at (0,10,0), which gives the direction (0,10,10). The
// runner itself stays at the origin, so the upward tilt comes from the tracked offset alone.
TEST_F(FollowTest, TrackedObjectOffsetRaisesTheAimInWorldAxes) {
    runner->SetPose({0, 0, 0}, EulerToQuat({0, 0, 90})); // rolled: a local height would point sideways
    cam->followSpace = VirtualCamera::FollowSpace::World;
    cam->followOffset = {0, 0, -10};
    cam->trackedObjectOffset = {0, 10, 0};
    Frames(1);
    ExpectNear(camera->GetObject().Forward(), glm::normalize(Vec3(0, 10, 10)));
}

// A damping of 1 leaves 1% of the gap after one second, so a step of t seconds leaves 0.01 to the
// power t. After the first 1/60 s about 7.4% of the 10 units is closed, which puts z near 0.74,
// between the two limits below.
TEST_F(FollowTest, DampingLagsFrameRateIndependentlyAndSnapsOnANewTarget) {
    cam->followSpace = VirtualCamera::FollowSpace::World;
    cam->followOffset = {0, 0, 0};
    cam->lookAt = nullptr;
    cam->positionDamping = {0, 0, 1}; // 99% of a gap in one second, along z only
    // Settles the camera on the runner at the origin first, so the move that follows opens a gap
    // of known size.
    Frames(1);
    runner->SetPosition({2, 0, 10});
    Frames(1);
    // x follows rigidly, z lags.
    EXPECT_NEAR(CameraPosition().x, 2, 1e-4f);
    EXPECT_GT(CameraPosition().z, 0.5f);
    EXPECT_LT(CameraPosition().z, 1.0f);
    Frames(59);
    EXPECT_NEAR(CameraPosition().z, 9.9f, 0.01f); // after one second 99% of the gap is closed

    // The same second at 30 frames per second closes the same share.
    runner->SetPosition({2, 0, 20});
    Frames(30, 1.0f / 30.0f);
    // The gap was 20 - 9.9 = 10.1, and 1% of it, about 0.1, is left after 30 longer steps. A fixed
    // share per frame would close far less in 30 frames than in 60.
    EXPECT_NEAR(CameraPosition().z, 19.9f, 0.01f);

    SceneObject& other = scene->CreateObject("NextRunner");
    other.SetPosition({0, 0, 100});
    cam->follow = other;
    // The z damping is still 1, yet one frame covers the whole way, because a change of target
    // drops the lag instead of gliding across the level.
    Frames(1);
    ExpectNear(CameraPosition(), {0, 0, 100});
}

// ---------------------------------------------------------------- noise

std::vector<Vec3> Shake(int seed, float gain) {
    // The noise tests are plain TESTs without the scene fixture, so gtest does not run this suite
    // setup for them.
    Testing::SceneTest::SetUpTestSuite();
    Scene scene;
    SceneObject& o = scene.CreateObject("Cam");
    auto& vcam = o.AddComponent<VirtualCamera>();
    auto& noise = o.AddComponent<CameraNoise>();
    noise.positionAmplitude = {0.5f, 0.25f, 0};
    noise.rotationAmplitude = {2, 0, 0};
    noise.frequency = 3;
    noise.seed = seed;
    noise.amplitudeGain = gain;
    std::vector<Vec3> offsets;
    for (int i = 0; i < 120; ++i) {
        scene.RunFrame(1.0f / 60.0f);
        // There is no brain in this scene to update the virtual camera, so it is done by hand
        // after the frame has run.
        vcam.UpdateCamera(1.0f / 60.0f);
        offsets.push_back(vcam.State().position - o.Position());
    }
    return offsets;
}

// The same seed must repeat exactly, hence the plain equality of the lists. The offsets stay
// within the amplitude on x and y, an amplitude of zero gives exactly zero on z, and the gain
// scales the result: 0 stills it and 2 doubles it.
TEST(CameraNoiseTest, IsDeterministicBoundedAndScaledByTheGain) {
    auto a = Shake(7, 1), b = Shake(7, 1), other = Shake(8, 1), still = Shake(7, 0), doubled = Shake(7, 2);
    EXPECT_EQ(a, b);
    EXPECT_NE(a, other);
    float largest = 0;
    for (size_t i = 0; i < a.size(); ++i) {
        EXPECT_LE(std::fabs(a[i].x), 0.5f + 1e-5f);
        EXPECT_LE(std::fabs(a[i].y), 0.25f + 1e-5f);
        EXPECT_EQ(a[i].z, 0);
        EXPECT_EQ(still[i], Vec3(0.0f));
        ExpectNear(doubled[i], a[i] * 2.0f, 1e-5f);
        // Noise that returned nothing but zeros would pass the limits above, so the largest swing
        // is kept and checked at the end.
        largest = std::max(largest, std::fabs(a[i].x));
    }
    EXPECT_GT(largest, 0.05f); // it does shake
}

// Samples from 0 to 10 in steps of 0.01. A change below 0.1 per step rules out jumps such as those
// of a fresh random number per sample.
TEST(CameraNoiseTest, NoiseIsSmooth) {
    float previous = CameraNoise::Noise1D(0, 3);
    EXPECT_EQ(previous, 0);
    for (int i = 1; i <= 1000; ++i) {
        float v = CameraNoise::Noise1D(i * 0.01, 3);
        EXPECT_LE(std::fabs(v), 1.0f);
        EXPECT_LT(std::fabs(v - previous), 0.1f);
        previous = v;
    }
}

} // namespace

namespace {

// Takes cameras through the whole path: JSON to template, template to a clone in the scene, and
// the clone through the brain to the real camera.
TEST_F(CameraBrainTest, CamerasLoadFromContent) {
    LogCapture log;
    LoadContext ctx("Scenes/Cameras");
    auto tpl = Template::FromJson(Json::parse(R"({"objects": [{"name": "Rig", "children": [
        {"name": "Tracker", "position": [0, 0, 30]},
        {"name": "GameCamera", "components": [
            {"type": "VirtualCamera", "fields": {"priority": 12, "follow": "Rig/Tracker", "lookAt": "Rig/Tracker",
             "followOffset": [0, 6, -9], "followSpace": "World", "positionDamping": [0, 0, 0], "aimDamping": 0,
             "lens": {"fieldOfView": 50, "farClipPlane": 150}}},
            {"type": "CameraNoise", "fields": {"amplitudeGain": 0, "frequency": 2, "seed": 4}}]}]}]})"),
                                  "Scenes/Cameras", ctx);
    ASSERT_TRUE(tpl);
    EXPECT_EQ(ctx.errors, 0) << (log.Lines().empty() ? "" : log.Lines()[0].text);
    // The template's objects are separate from the clone's, so the references to the tracker have
    // to be moved over to the clone.
    Ref<SceneObject> rig = scene->Instantiate(*tpl);
    auto* vcam = rig->Find("GameCamera")->GetComponent<VirtualCamera>();
    ASSERT_TRUE(vcam);
    EXPECT_EQ(vcam->Priority(), 12);
    EXPECT_EQ(vcam->follow.Get(), rig->Find("Tracker")); // the clone's own tracker
    EXPECT_EQ(vcam->followSpace, VirtualCamera::FollowSpace::World);
    Frames(1);
    // The tracker is at z 30 and the world offset is (0,6,-9), which gives (0,6,21). The noise
    // component has a gain of 0 and so leaves the position exact.
    ExpectNear(CameraPosition(), {0, 6, 21});
    EXPECT_FLOAT_EQ(camera->fieldOfView, 50);
    EXPECT_FLOAT_EQ(camera->farClipPlane, 150);
    // The file does not mention the near plane, so a partly written lens keeps its default for the
    // rest.
    EXPECT_FLOAT_EQ(camera->nearClipPlane, 0.3f);
}

} // namespace
