// Real camera: matrices, point conversions, the main camera.
#include "platform/camera/Camera.h"
#include "platform/core/Log.h"
#include "platform/input/Input.h"
#include "support/TestScene.h"

#include <cmath>
#include <limits>

using namespace Engine;

namespace {

class CameraTest : public Testing::SceneTest {
protected:
    // The pose is set before the camera is added, and the angles are in degrees.
    Camera& MakeCamera(Vec3 position, Vec3 euler, const char* name = "Camera") {
        SceneObject& o = scene->CreateObject(name);
        o.SetPose(position, EulerToQuat(euler));
        return o.AddComponent<Camera>();
    }
};

void ExpectNear(Vec3 a, Vec3 b, float eps = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}

// The camera keeps its default lens, so the test also pins the default vertical field of view at
// 60 degrees. At distance 10 half the view is 10 * tan(30°), about 5.77 high, and the width
// follows from the aspect.
TEST_F(CameraTest, ProjectsLeftHandedWorldOntoTheScreen) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    Vec2 screen = Input::ScreenSize();
    float d = 10;
    float halfHeight = d * std::tan(30 * Deg2Rad); // 60° vertical field of view
    float halfWidth = halfHeight * cam.Aspect();
    // Ahead lands in the centre, +x on the right, +y at the top; z is the distance along the view.
    ExpectNear(cam.WorldToScreenPoint({0, 0, d}), {screen.x / 2, screen.y / 2, d});
    // Viewport coordinates run from 0 to 1 from the bottom left, so a point on the right edge at
    // mid height comes out as (1, 0.5).
    ExpectNear(cam.WorldToViewportPoint({halfWidth, 0, d}), {1, 0.5f, d});
    ExpectNear(cam.WorldToViewportPoint({0, -halfHeight, d}), {0.5f, 0, d});
    ExpectNear(cam.WorldToViewportPoint({-halfWidth, halfHeight, d}), {0, 1, d});
}

// The test points lie straight ahead at x = 1 + distance. After the division by w the near plane
// must land on -1 and the far plane on +1, the depth range of OpenGL, and x must stay in the
// centre.
TEST_F(CameraTest, MatricesMapNearAndFarToGlDepth) {
    Camera& cam = MakeCamera({1, 2, 3}, {0, 90, 0}); // looking along +x
    cam.nearClipPlane = 0.5f;
    cam.farClipPlane = 50;
    Mat4 vp = cam.ProjectionMatrix(cam.Aspect()) * cam.ViewMatrix();
    for (auto [distance, depth] : {std::pair{0.5f, -1.0f}, std::pair{50.0f, 1.0f}}) {
        Vec4 clip = vp * Vec4(Vec3(1 + distance, 2, 3), 1);
        EXPECT_NEAR(clip.z / clip.w, depth, 1e-4f) << distance;
        EXPECT_NEAR(clip.x / clip.w, 0, 1e-5f);
    }
}

struct Pose {
    Vec3 position;
    Vec3 euler;
};

class CameraRoundTrip : public CameraTest, public ::testing::WithParamInterface<Pose> {};

// Sends points to the screen and the viewport and back again, for poses with pitch, yaw and roll.
// The points are given in camera space so that they lie in front of the camera whatever its pose.
TEST_P(CameraRoundTrip, ScreenAndViewportPointsComeBackToTheWorld) {
    Camera& cam = MakeCamera(GetParam().position, GetParam().euler);
    cam.fieldOfView = 40;
    for (Vec3 local : {Vec3(0, 0, 5), Vec3(2, -1, 7), Vec3(-3, 4, 20), Vec3(0.1f, 0.2f, 0.5f)}) {
        Vec3 world = cam.GetObject().TransformPoint(local);
        Vec3 screen = cam.WorldToScreenPoint(world);
        // Depth is measured along the view, not as the distance to the camera: (2,-1,7) must give
        // 7, although the point is about 7.35 away.
        EXPECT_NEAR(screen.z, local.z, 1e-3f);
        ExpectNear(cam.ScreenToWorldPoint(screen), world, 2e-3f);
        ExpectNear(cam.ViewportToWorldPoint(cam.WorldToViewportPoint(world)), world, 2e-3f);
    }
}

// The last pose combines three angles, which would expose a wrong rotation order that a single
// angle hides.
INSTANTIATE_TEST_SUITE_P(Poses, CameraRoundTrip,
                         ::testing::Values(Pose{{0, 0, 0}, {0, 0, 0}}, Pose{{5, 3, -10}, {20, 0, 0}},
                                           Pose{{-2, 8, 4}, {35, 120, 0}}, Pose{{0, 1, 0}, {10, -45, 15}}));

TEST_F(CameraTest, AspectFollowsTheScreen) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    // The screen size is set on Input and not on the camera, so the aspect has to be read afresh
    // when it is asked for.
    Input::SetScreen({1920, 1080}, 96);
    EXPECT_FLOAT_EQ(cam.Aspect(), 1920.0f / 1080.0f);
    // A height of 0 would make the aspect 0/0 and spread NaN into the matrices. The fallback of 1
    // keeps the projection finite, which the last check confirms.
    Input::SetScreen({0, 0}, 96); // a minimised window
    EXPECT_FLOAT_EQ(cam.Aspect(), 1.0f);
    EXPECT_TRUE(std::isfinite(cam.WorldToScreenPoint({0, 0, 4}).x));
}

// A phone taller than the minimum aspect sees as far sideways as a 9:16 one and more upward and
// downward; wider screens keep the authored lens.
TEST_F(CameraTest, TallScreensKeepTheSidewaysViewOfTheMinimumAspect) {
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam.fieldOfView = 55;
    cam.minimumAspect = 9.0f / 16.0f;
    float d = 10;
    // Half the width a 9:16 screen sees at distance 10 with a vertical view of 55 degrees, about
    // 2.93. That point must sit on the right edge of the taller screens too.
    float halfWidth916 = d * std::tan(27.5f * Deg2Rad) * 9.0f / 16.0f;
    // The aspects are 0.5625, about 0.450 and about 0.429. At 0.450 the vertical view has to open
    // to about 66 degrees to keep the same width.
    for (Vec2 screen : {Vec2(1080, 1920), Vec2(824, 1830), Vec2(1080, 2520)}) {
        SCOPED_TRACE(testing::Message() << screen.x << "x" << screen.y);
        Input::SetScreen(screen, 96);
        EXPECT_NEAR(cam.WorldToViewportPoint({halfWidth916, 0, d}).x, 1.0f, 1e-3f);
        EXPECT_GE(cam.FieldOfViewAt(cam.Aspect()), 55.0f - 1e-3f);
    }
    // An aspect of 0.75 is above the minimum, so the authored 55 degrees stay.
    Input::SetScreen({768, 1024}, 96);
    EXPECT_FLOAT_EQ(cam.FieldOfViewAt(cam.Aspect()), 55.0f);
    // A minimum of 0 turns the widening off: even the 0.450 screen gets the authored lens.
    cam.minimumAspect = 0;
    Input::SetScreen({824, 1830}, 96);
    EXPECT_FLOAT_EQ(cam.FieldOfViewAt(cam.Aspect()), 55.0f);
}

// A camera drops out when its component is disabled or its object is inactive. The first one made
// takes its place back once enabled, although the second is switched on after it, so recent
// changes do not decide here as they do for virtual cameras.
TEST_F(CameraTest, MainIsTheFirstEnabledCamera) {
    EXPECT_EQ(Camera::Main(), nullptr);
    Camera& first = MakeCamera({0, 0, 0}, {0, 0, 0}, "First");
    Camera& second = MakeCamera({0, 0, 0}, {0, 0, 0}, "Second");
    EXPECT_EQ(Camera::Main(), &first);
    first.SetEnabled(false);
    EXPECT_EQ(Camera::Main(), &second);
    second.GetObject().SetActive(false);
    EXPECT_EQ(Camera::Main(), nullptr);
    first.SetEnabled(true);
    second.GetObject().SetActive(true);
    EXPECT_EQ(Camera::Main(), &first);
}

// Near, far and field of view are all unusable, and the lens is used more than once, yet one error
// is logged. Without that limit a bad lens would fill the log frame after frame.
TEST_F(CameraTest, BadLensIsReportedOnceAndReplaced) {
    LogCapture log;
    Camera& cam = MakeCamera({0, 0, 0}, {0, 0, 0});
    cam.nearClipPlane = 0;
    cam.farClipPlane = -1;
    cam.fieldOfView = std::numeric_limits<float>::quiet_NaN();
    Mat4 p = cam.ProjectionMatrix(cam.Aspect());
    cam.WorldToScreenPoint({1, 1, 1});
    for (int i = 0; i < 16; ++i)
        EXPECT_TRUE(std::isfinite(p[i / 4][i % 4]));
    EXPECT_EQ(log.Count(Log::Level::Error), 1);
    EXPECT_TRUE(log.Contains("Camera Camera: lens")) << log.Lines().at(0).text;
    // The replacement lens must still project: a point straight ahead lands in the centre with its
    // distance intact.
    ExpectNear(cam.WorldToViewportPoint({0, 0, 3}), {0.5f, 0.5f, 3});
}

} // namespace
