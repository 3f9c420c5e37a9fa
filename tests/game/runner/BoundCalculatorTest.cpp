// Bounds helpers: boxes around the renderers below objects, and the scale for a wanted size.
#include "game/runner/BoundCalculator.h"
#include "platform/render/MeshGenerators.h"
#include "platform/render/MeshRenderer.h"
#include "support/GameTest.h"

using namespace Game;
using Engine::SceneObject;
using Engine::Vec3;

namespace {

void ExpectVecNear(Vec3 a, Vec3 b, float tolerance = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

class BoundCalculatorTest : public Testing::GameTest {
protected:
    // An object drawing a box of `size` centred on it.
    SceneObject& BoxObject(const char* name, Vec3 size, Vec3 position, SceneObject* parent = nullptr) {
        SceneObject& o = scene->CreateObject(name, parent);
        o.SetPosition(position);
        Engine::MeshBuilder b;
        Engine::Shapes::Box(b, size);
        o.AddComponent<Engine::MeshRenderer>().SetMesh(b.Build("box"));
        return o;
    }
};

TEST_F(BoundCalculatorTest, BoxesCoverActiveRenderersBelowAndTheOwnOneOnlyForASingleObject) {
    SceneObject& root = BoxObject("Root", Vec3(100), Vec3(0)); // huge, and left out of the list form
    BoxObject("A", Vec3(2), Vec3(5, 0, 0), &root);
    SceneObject& b = BoxObject("B", Vec3(2), Vec3(-5, 1, 0), &root);
    BoxObject("Deep", Vec3(1), Vec3(0, 0, 9), &b);
    BoxObject("Hidden", Vec3(1), Vec3(0, 40, 0), &root).SetActive(false);

    Engine::Bounds list = BoundCalculator::GetBounds(std::vector<const SceneObject*>{&root});
    ASSERT_FALSE(list.IsEmpty());
    ExpectVecNear(list.min, Vec3(-6, -1, -1));
    ExpectVecNear(list.max, Vec3(6, 2, 9.5f));

    Engine::Bounds single = BoundCalculator::GetBounds(root);
    ExpectVecNear(single.Size(), Vec3(100));

    SceneObject& bare = scene->CreateObject("Bare");
    Engine::Bounds none = BoundCalculator::GetBounds(bare);
    EXPECT_TRUE(none.IsEmpty());
    ExpectVecNear(none.Center(), Vec3(0));
    ExpectVecNear(none.Size(), Vec3(0));
}

TEST_F(BoundCalculatorTest, UnitScaleGivesTheWantedSizeOrKeepsProportions) {
    SceneObject& o = BoxObject("Crate", Vec3(2, 4, 8), Vec3(1, 2, 3));
    o.SetLocalScale(Vec3(1, 1, 2)); // drawn 2 x 4 x 16
    ExpectVecNear(BoundCalculator::SetUnitScale(o, 1, 3, 4), Vec3(0.5f, 3, 0.5f));
    // y of -1: the smaller of the x and z factors (1 / 2 and 4 / 16).
    ExpectVecNear(BoundCalculator::SetUnitScale(o, 1, -1, 4), Vec3(0.5f, 0.25f, 0.5f));
    // Nothing drawn: no factor exists, the scale stays.
    SceneObject& bare = scene->CreateObject("Bare");
    bare.SetLocalScale(Vec3(2));
    ExpectVecNear(BoundCalculator::SetUnitScale(bare, 1, -1, 1), Vec3(2));
}

} // namespace
