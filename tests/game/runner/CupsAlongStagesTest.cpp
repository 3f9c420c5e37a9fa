// The cups, gates and obstacles placed along the shipped stages: every level is built with them
// on its road, the first level teaches with cups and one gate only, every later level has a
// choice to dress and a risk, and each side-bound obstacle knows its side of the track.
#include "game/levels/LevelController.h"
#include "game/levels/RuntimeLevelCreator.h"
#include "game/runner/Gate.h"
#include "game/runner/Obstacle.h"
#include "game/runner/StackerFixture.h"
#include "platform/spline/SplinePath.h"

#include <limits>

using namespace Game;
using Engine::Vec3;

namespace {

class CupsAlongStagesTest : public Testing::StackerTest {
protected:
    void SetUp() override {
        StackerTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        StackerTest::TearDown();
    }

    struct RoadPoint {
        float distance = std::numeric_limits<float>::max();
        float side = 0; // + right of the road's direction
    };
    // The nearest point of the level's road (sampled every ~0.25 units).
    static RoadPoint Nearest(const LevelManager& level, Vec3 p) {
        RoadPoint best;
        for (auto& path : level.splineList) {
            int n = std::max(8, static_cast<int>(path->Length() * 4));
            for (int i = 0; i <= n; ++i) {
                Engine::SplineSample s = path->Evaluate(static_cast<double>(i) / n);
                Vec3 d = p - s.position;
                d.y = 0;
                float distance = glm::length(d);
                if (distance < best.distance) {
                    best.distance = distance;
                    best.side = glm::dot(d, glm::normalize(glm::cross(Engine::Up, s.direction)));
                }
            }
        }
        return best;
    }
};

TEST_F(CupsAlongStagesTest, EveryLevelHasItsItemsOnTheRoadAndItsRhythm) {
    auto system = Engine::Resources::LoadTemplate("Levels/LevelSystem");
    ASSERT_TRUE(system && system->Root());
    scene->AddTemplateRoots(*system);
    auto* controller = scene->FindComponent<LevelController>();
    auto* creator = scene->FindComponent<RuntimeLevelCreator>();
    ASSERT_TRUE(controller && creator);
    ASSERT_GE(controller->levelData.size(), 10u);

    for (const auto& ref : controller->levelData) {
        SCOPED_TRACE(ref.path);
        ASSERT_TRUE(ref.asset);
        LevelManager* level = creator->CreateLevel(*ref.asset);
        ASSERT_TRUE(level);
        Engine::SceneObject& root = level->GetObject();
        std::vector<StackableItem*> cups;
        std::vector<Gate*> gates;
        std::vector<Obstacle*> obstacles;
        root.GetComponentsInChildren(cups);
        root.GetComponentsInChildren(gates);
        root.GetComponentsInChildren(obstacles);

        // The finish's own pieces are not placed items.
        auto placed = [&](Engine::Component* c) {
            return !c->GetObject().IsChildOf(*level->finishController);
        };
        std::erase_if(cups, [&](auto* c) { return !placed(c); });
        EXPECT_GE(cups.size(), 12u);
        for (Engine::Component* c : cups)
            EXPECT_LT(Nearest(*level, c->GetObject().Position()).distance, 2.5f) << c->GetObject().Path();
        for (Engine::Component* c : gates)
            EXPECT_LT(Nearest(*level, c->GetObject().Position()).distance, 2.5f) << c->GetObject().Path();
        for (Obstacle* o : obstacles) {
            RoadPoint at = Nearest(*level, o->GetObject().Position());
            EXPECT_LT(at.distance, 2.8f) << o->GetObject().Path();
            // The side an obstacle reads (and leaves toward) is its side of the track.
            if (o->obstacleType == Obstacle::ObstacleType::Hand ||
                o->obstacleType == Obstacle::ObstacleType::Sell) {
                EXPECT_EQ(o->SideX() > 0, at.side > 0) << o->GetObject().Path();
            }
        }
        if (ref.asset->levelID == 1) {
            EXPECT_EQ(gates.size(), 1u) << "the first level teaches with one gate";
            EXPECT_TRUE(obstacles.empty()) << "and no obstacle";
        } else {
            EXPECT_GE(gates.size(), 2u);
            EXPECT_GE(obstacles.size(), 1u);
        }
        scene->DestroyImmediate(root);
    }
    EXPECT_EQ(logs.Count(Engine::Log::Level::Error), 0);
}

} // namespace
