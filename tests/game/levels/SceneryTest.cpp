// Scenery themes: a level's theme colours the sky and the ground and a level without one gets the
// scene's own look back; its decorations line both sides of the road, off the road itself, the
// same on every build.
#include "game/levels/Scenery.h"
#include "game/levels/SceneryTheme.h"
#include "game/levels/TrackMap.h"
#include "platform/core/Template.h"
#include "platform/render/Lighting.h"
#include "platform/render/MeshRenderer.h"
#include "platform/spline/SplinePath.h"
#include "support/TestScene.h"

using namespace Engine;
using Game::Decoration;
using Game::Scenery;
using Game::SceneryTheme;

namespace {

class SceneryTest : public Testing::SceneTest {
protected:
    AssetRef<Template> Tree() {
        std::vector<std::unique_ptr<SceneObject>> roots;
        roots.push_back(std::make_unique<SceneObject>("Tree"));
        return {"Scenery/Tree", Template::FromObjects("Scenery/Tree", std::move(roots))};
    }
    static std::vector<Vec3> Decorations(SceneObject& stage) {
        std::vector<Vec3> out;
        if (SceneObject* scenery = stage.Find("Scenery"))
            for (auto& d : scenery->Children())
                out.push_back(d->Position());
        return out;
    }
};

TEST_F(SceneryTest, AThemeColoursTheSkyAndGroundAndNoThemeRestoresTheScenes) {
    SceneObject& environment = scene->CreateObject("Environment");
    environment.SetActive(false);
    auto& settings = environment.AddComponent<RenderSettings>();
    settings.skyTop = Rgb(0x112233);
    settings.fogEnd = 90;
    auto& ground = environment.AddComponent<MeshRenderer>();
    auto own = std::make_shared<Material>();
    ground.materials.push_back({"Materials/Ground", own});
    auto& scenery = environment.AddComponent<Scenery>();
    scenery.renderSettings = &settings;
    scenery.ground = &ground;
    environment.SetActive(true);

    SceneryTheme theme;
    theme.skyTop = Rgb(0xFF8FB8);
    theme.fogColor = Rgb(0xFFE1D6);
    theme.ground = {"Materials/Scenery/GroundCandy", std::make_shared<Material>()};
    scenery.Apply(&theme);
    EXPECT_EQ(settings.skyTop, Rgb(0xFF8FB8));
    EXPECT_EQ(settings.fogColor, Rgb(0xFFE1D6));
    EXPECT_EQ(settings.fogEnd, 90.0f) << "what a theme does not name stays the scene's";
    ASSERT_EQ(ground.materials.size(), 1u);
    EXPECT_EQ(ground.materials[0].Get(), theme.ground.Get());
    EXPECT_EQ(scenery.Current(), &theme);

    scenery.Apply(nullptr);
    EXPECT_EQ(settings.skyTop, Rgb(0x112233));
    EXPECT_EQ(ground.materials[0].Get(), own.get());
}

TEST_F(SceneryTest, DecorationsLineBothSidesOffTheRoadTheSameEveryTime) {
    // A road that turns back on itself: decorations on the inside of the turn would stand on it.
    SceneObject& stage = scene->CreateObject("Stage");
    auto& road = stage.AddComponent<SplinePath>();
    road.SetPoints({{0, 0, 0}, {0, 0, 30}, {6, 0, 36}, {12, 0, 30}, {12, 0, 0}});
    Game::TrackMap track({&road});

    SceneryTheme theme;
    Decoration tree;
    tree.item = Tree();
    tree.every = 6;
    tree.first = 2;
    tree.side = 6;
    tree.jitter = 1;
    theme.decorations.push_back(tree);
    theme.Decorate(*scene, track);
    std::vector<Vec3> first = Decorations(stage);

    int left = 0, right = 0;
    for (Vec3 p : first) {
        EXPECT_GE(track.DistanceFromRoad(p), 4.9f) << p.x << " " << p.z;
        double at = 0;
        float side = 0;
        ASSERT_TRUE(track.Locate(p, 0, track.Length(), at, side));
        (side < 0 ? left : right) += 1;
    }
    EXPECT_GT(left, 3);
    EXPECT_GT(right, 3);
    // Fewer than two a step: the inside of the turn (6 units between the roads) keeps none.
    int steps = static_cast<int>((track.Length() - 2) / 6) + 1;
    EXPECT_LT(static_cast<int>(first.size()), 2 * steps);

    scene->DestroyImmediate(*stage.Find("Scenery"));
    theme.Decorate(*scene, track);
    std::vector<Vec3> second = Decorations(stage);
    ASSERT_EQ(second.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_LT(glm::length(first[i] - second[i]), 1e-4f);
}

} // namespace
