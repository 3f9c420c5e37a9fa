// The road built along a spline path component, and the desktop host's screen dpi fallback.
#include "platform/app/desktop/DesktopHost.h"
#include "platform/core/Log.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RoadMesh.h"
#include "platform/spline/SplinePath.h"
#include "support/TestScene.h"

#include <gtest/gtest.h>

using namespace Engine;

namespace {

// Builds roads from a scene object's spline points and compares the meshes by bounds and by
// address, then runs a table of screen sizes through the desktop host's dpi calculation. Each road
// case adds a SplinePath and then a RoadMesh to one object and reads the mesh back from that
// object's MeshRenderer. The dpi cases are plain calls that need no scene.
class RoadTest : public Testing::SceneTest {};

TEST_F(RoadTest, FollowsItsPathInTheRoadsFrameAndRebuildsWhenThePathChanges) {
    SceneObject& stage = scene->CreateObject("Stage");
    stage.SetPosition(Vec3(10, 0, 0));
    auto& path = stage.AddComponent<SplinePath>();
    path.SetPoints({Vec3(0, 0, 0), Vec3(0, 0, 20)});
    auto& road = stage.AddComponent<RoadMesh>();
    road.style.width = 4;
    road.Rebuild();
    auto* renderer = stage.GetComponent<MeshRenderer>();
    ASSERT_TRUE(renderer && renderer->GetMesh());
    Bounds local = renderer->GetMesh()->GetBounds();
    // The road runs past both ends of the path by EndOverlap, so points at z 0 and 20 give a mesh
    // that is longer than 20.
    EXPECT_NEAR(local.min.z, -RoadStyle::EndOverlap, 0.05f);
    EXPECT_NEAR(local.max.z, 20 + RoadStyle::EndOverlap, 0.05f);
    EXPECT_NEAR(local.Center().x, 0, 1e-3f);                  // the mesh is in the stage's frame...
    EXPECT_NEAR(renderer->GetBounds().Center().x, 10, 1e-3f); // ...so it moves with the stage

    // Only the address matters here: it tells a kept mesh from a rebuilt one.
    const Mesh* before = renderer->GetMesh();
    stage.SetPosition(Vec3(-5, 0, 3)); // moving the whole stage keeps the mesh
    Frames(1);
    EXPECT_EQ(renderer->GetMesh(), before);
    // There is no Rebuild call after this, so the next frame has to notice the new points itself.
    path.SetPoints({Vec3(0, 0, 0), Vec3(0, 0, 10), Vec3(8, 0, 18)});
    Frames(1);
    ASSERT_NE(renderer->GetMesh(), before);
    EXPECT_GT(renderer->GetMesh()->GetBounds().max.x, 8);
}

TEST_F(RoadTest, StagesOfOneShapeShareTheirMeshSoTheyDrawAsOneBatch) {
    auto stage = [&](Vec3 at, float yaw, std::vector<Vec3> points) -> const Mesh* {
        SceneObject& o = scene->CreateObject("Stage");
        o.SetPosition(at);
        o.SetEulerAngles(Vec3(0, yaw, 0));
        o.AddComponent<SplinePath>().SetPoints(std::move(points));
        o.AddComponent<RoadMesh>().Rebuild();
        return o.GetComponent<MeshRenderer>()->GetMesh();
    };
    const Mesh* a = stage(Vec3(0), 0, {Vec3(0), Vec3(0, 0, 20)});
    // Position and yaw differ from the first stage but the local points do not, so both get the
    // same mesh.
    const Mesh* b = stage(Vec3(30, 0, 40), 90, {Vec3(0), Vec3(0, 0, 20)});
    const Mesh* c = stage(Vec3(0), 0, {Vec3(0), Vec3(0, 0, 20), Vec3(5, 0, 30)});
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
}

TEST_F(RoadTest, WithoutAPathItSaysSoAndDrawsNothing) {
    // The capture must exist before the component is added, because the error is expected without
    // a Rebuild or a frame.
    LogCapture log;
    SceneObject& o = scene->CreateObject("Lonely");
    o.AddComponent<RoadMesh>();
    EXPECT_EQ(log.Count(Log::Level::Error, "no SplinePath"), 1);
    EXPECT_EQ(o.GetComponent<MeshRenderer>(), nullptr);
}

// Dpi is pixels * 25.4 / millimetres: 1920 * 25.4 / 508 = 96. One millimetre would give 27432, so
// that size is refused and the fallback of 96 * scale applies.
TEST(DesktopDpi, UsesTheMonitorsSizeOrFallsBackTo96TimesTheScale) {
    struct Case {
        int pixels, millimetres;
        float scale, dpi;
    } cases[] = {
        {1920, 508, 1, 96.0f},  // a real 20" screen
        {2560, 302, 2, 215.3f}, // a laptop panel
        {1080, 0, 1, 96.0f},    // no size reported
        {1080, 1, 1, 96.0f},    // nonsense size
        {1080, 0, 2, 192.0f},   // fallback follows the content scale
        {0, 300, 1.5f, 144.0f}, // no video mode
        {1080, 0, -3, 96.0f},   // a broken scale reads as 1
    };
    for (const Case& c : cases)
        EXPECT_NEAR(DesktopHost::DpiFor(c.pixels, c.millimetres, c.scale), c.dpi, 0.2f)
            << c.pixels << " px over " << c.millimetres << " mm";
}

} // namespace
