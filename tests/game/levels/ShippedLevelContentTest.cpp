// The shipped levels' own content: every level has its items on its road and something to steer
// for at least every 3 seconds of running; the first level teaches with cups and a gate and no
// obstacle; every later level has a choice to dress and a risk; every gate and obstacle kind is
// used; scenery themes change every few levels; finish boards grow; the random pool leaves the
// tutorial out.
#include "game/levels/LevelController.h"
#include "game/levels/RuntimeLevelCreator.h"
#include "game/levels/SceneryTheme.h"
#include "game/runner/Finish.h"
#include "game/runner/Gate.h"
#include "game/runner/Obstacle.h"
#include "game/runner/PlayerController.h"
#include "game/runner/StackerFixture.h"
#include "platform/spline/SplinePath.h"

#include <limits>
#include <set>

using namespace Game;
using Engine::Vec3;

namespace {

class ShippedLevelContentTest : public Testing::StackerTest {
protected:
    void SetUp() override {
        StackerTest::SetUp();
        Engine::Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        Engine::Layers::Load();
        auto system = Engine::Resources::LoadTemplate("Levels/LevelSystem");
        ASSERT_TRUE(system && system->Root());
        scene->AddTemplateRoots(*system);
        controller = scene->FindComponent<LevelController>();
        creator = scene->FindComponent<RuntimeLevelCreator>();
        ASSERT_TRUE(controller && creator);
        controller->PrepareLists();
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

    LevelController* controller = nullptr;
    RuntimeLevelCreator* creator = nullptr;
};

TEST_F(ShippedLevelContentTest, EveryLevelHasItsItemsOnTheRoadAndItsRhythm) {
    ASSERT_EQ(controller->orderedLevelData.size(), 20u);
    float speed = 4, start = 3;
    if (auto runner = Engine::Resources::LoadTemplate("Runner/Runner"))
        if (auto* p = runner->Root()->GetComponent<PlayerController>())
            speed = p->moveSpeed, start = p->startDistance;
    std::set<Gate::GateType> gateKinds;
    std::set<Obstacle::ObstacleType> obstacleKinds;

    for (const auto& data : controller->orderedLevelData) {
        SCOPED_TRACE(data->assetPath);
        LevelManager* level = creator->CreateLevel(*data);
        ASSERT_TRUE(level);
        Engine::SceneObject& root = level->GetObject();
        std::vector<StackableItem*> cups;
        std::vector<Gate*> gates;
        std::vector<Obstacle*> obstacles;
        root.GetComponentsInChildren(cups);
        root.GetComponentsInChildren(gates);
        root.GetComponentsInChildren(obstacles);
        // The finish's own pieces are not placed items.
        std::erase_if(cups, [&](auto* c) { return c->GetObject().IsChildOf(*level->finishController); });
        EXPECT_GE(cups.size(), 12u);
        for (Engine::Component* c : cups)
            EXPECT_LT(Nearest(*level, c->GetObject().Position()).distance, 2.5f) << c->GetObject().Path();
        for (Gate* g : gates) {
            EXPECT_LT(Nearest(*level, g->GetObject().Position()).distance, 2.5f) << g->GetObject().Path();
            gateKinds.insert(g->gateType);
        }
        for (Obstacle* o : obstacles) {
            RoadPoint at = Nearest(*level, o->GetObject().Position());
            EXPECT_LT(at.distance, 3.0f) << o->GetObject().Path();
            // The side an obstacle reads (and leaves toward) is its side of the track.
            if (std::fabs(at.side) > 0.5f) {
                EXPECT_EQ(o->SideX() > 0, at.side > 0) << o->GetObject().Path();
            }
            obstacleKinds.insert(o->obstacleType);
        }
        if (data->levelID == 1) {
            EXPECT_GE(gates.size(), 1u) << "the first level teaches with cups and a gate";
            EXPECT_TRUE(obstacles.empty()) << "and no obstacle";
        } else {
            EXPECT_GE(gates.size(), 2u);
            EXPECT_GE(obstacles.size(), 1u);
        }

        // Something to steer for at least every 3 seconds, from the runner's start to the end of
        // the stage roads.
        double road = 0;
        for (size_t i = 0; i + 1 < level->splineList.size(); ++i)
            road += level->splineList[i]->Length();
        std::vector<double> at{start, road};
        for (const LevelItem& item : data->items)
            for (int k = 0; k < item.count; ++k)
                at.push_back(item.at + k * item.spacing);
        std::sort(at.begin(), at.end());
        for (size_t i = 1; i < at.size(); ++i)
            if (at[i] > start) {
                EXPECT_LE((at[i] - std::max<double>(at[i - 1], start)) / speed, 3.0) << at[i];
            }
        scene->DestroyImmediate(root);
    }
    EXPECT_EQ(gateKinds.size(), 6u) << "every kind of gate";
    EXPECT_EQ(obstacleKinds.size(), 5u) << "every kind of obstacle";
    EXPECT_EQ(logs.Count(Engine::Log::Level::Error), 0);
}

TEST_F(ShippedLevelContentTest, ThemesChangeEveryFewLevelsBoardsGrowAndTheTutorialIsNeverDrawn) {
    std::set<const SceneryTheme*> themes;
    const SceneryTheme* previous = nullptr;
    int run = 0, longestRun = 0, previousSteps = 0;
    for (const auto& data : controller->orderedLevelData) {
        SCOPED_TRACE(data->assetPath);
        ASSERT_TRUE(data->theme) << "every level has its scenery";
        EXPECT_FALSE(data->theme->decorations.empty());
        themes.insert(data->theme.Get());
        run = data->theme.Get() == previous ? run + 1 : 1;
        longestRun = std::max(longestRun, run);
        previous = data->theme.Get();
        EXPECT_GE(data->boardSteps, previousSteps) << "finish boards never shrink";
        previousSteps = data->boardSteps;
        EXPECT_EQ(data->isTutorial, data->levelID == 1);
    }
    EXPECT_GE(themes.size(), 3u);
    EXPECT_LE(longestRun, 6);
    EXPECT_GT(controller->orderedLevelData.back()->boardSteps,
              controller->orderedLevelData.front()->boardSteps);
    EXPECT_EQ(controller->levelDataRandom.size(), controller->orderedLevelData.size() - 1);
    for (const auto& data : controller->levelDataRandom)
        EXPECT_FALSE(data->isTutorial);

    // The board a level asks for is the one its finish is built with.
    LevelManager* level = creator->CreateLevel(*controller->orderedLevelData.back());
    Finish* board = nullptr;
    for (Finish* f : scene->FindComponents<Finish>())
        if (f->finishObjectType == Finish::FinishObjectType::VerticalBoard) board = f;
    ASSERT_TRUE(board);
    EXPECT_EQ(static_cast<int>(board->boards.size()), controller->orderedLevelData.back()->boardSteps);
    scene->DestroyImmediate(level->GetObject());
}

} // namespace
