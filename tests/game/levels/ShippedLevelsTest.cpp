// The shipped level content: every level builds without an error line, has the intended track
// length, and its road never runs into itself; the validation catches broken content.
#include "LevelFixture.h"

#include "game/levels/LevelController.h"
#include "game/levels/LevelValidation.h"

using namespace Engine;
using Game::LevelController;
using Game::RuntimeLevelCreator;

namespace {

class ShippedLevelsTest : public Testing::SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Resources::SetContentRoot(TUMBLER_CONTENT_DIR);
        // The runner and cup templates name their layers; the table must be known to read them.
        Layers::Load();
    }
    void TearDown() override {
        Resources::ClearCache();
        SceneTest::TearDown();
    }
    static std::string Lines(const LogCapture& log) {
        std::string all;
        for (auto& line : log.Lines())
            all += line.text + "\n";
        return all;
    }
};

TEST_F(ShippedLevelsTest, ValidationBuildsEveryLevelWithoutAnError) {
    Scene* before = Scene::Current();
    LogCapture log;
    EXPECT_TRUE(Game::ValidateLevels()) << Lines(log);
    EXPECT_EQ(log.Count(Log::Level::Error), 0) << Lines(log);
    EXPECT_EQ(log.Count(Log::Level::Warning), 0) << Lines(log);
    EXPECT_EQ(Scene::Current(), before);
}

TEST_F(ShippedLevelsTest, EveryLevelHasItsLengthOfRoadAndNeverCrossesItself) {
    auto system = Resources::LoadTemplate(Game::LevelSystemTemplate);
    ASSERT_TRUE(system && system->Root());
    scene->AddTemplateRoots(*system);
    auto* controller = scene->FindComponent<LevelController>();
    auto* creator = scene->FindComponent<RuntimeLevelCreator>();
    ASSERT_TRUE(controller && creator);
    EXPECT_GE(creator->StageTable().size(), 8u);
    EXPECT_GE(controller->levelData.size(), 10u);
    controller->PrepareLists();
    EXPECT_EQ(controller->orderedLevelData.size(), controller->levelData.size());

    for (const auto& ref : controller->levelData) {
        ASSERT_TRUE(ref.asset) << ref.path;
        Game::LevelManager* level = creator->CreateLevel(*ref.asset);
        ASSERT_GE(level->splineList.size(), 2u) << ref.path;
        double track = 0;
        for (size_t i = 0; i + 1 < level->splineList.size(); ++i)
            track += level->splineList[i]->Length();
        // At 4 units a second, plus the finish's ten seconds, a level takes 25 to 40 seconds.
        EXPECT_GE(track, 85.0) << ref.path;
        EXPECT_LE(track, 120.0) << ref.path;

        // Samples one unit apart along the whole road, finish included; two that are far apart
        // along the road must be further apart than a road's width plus a margin.
        std::vector<Vec3> samples;
        for (auto& path : level->splineList) {
            int steps = std::max(1, static_cast<int>(path->Length()));
            for (int s = 0; s < steps; ++s)
                samples.push_back(path->EvaluatePosition(static_cast<double>(s) / steps));
        }
        float closest = 1e9f;
        for (size_t i = 0; i < samples.size(); ++i)
            for (size_t j = i + 30; j < samples.size(); ++j)
                closest = std::min(closest, glm::length(samples[i] - samples[j]));
        EXPECT_GT(closest, 9.0f) << ref.path;
        scene->DestroyImmediate(level->GetObject());
    }
}

class BrokenLevelsTest : public Testing::LevelFixture {};

TEST_F(BrokenLevelsTest, ValidationFailsOnBadContentAndNamesIt) {
    WriteRoad("Stages/North", "North", {{0, 0, 0}, {0, 0, 10}});
    WriteRoad("Stages/Offset", "Offset", {{0, 0, 2}, {0, 0, 10}});
    WriteStagesInfo(R"({"id": "a", "name": "North"}, {"id": "o", "name": "Offset"})");
    dir.Write("Levels/L1.json", R"({"type": "LevelData", "fields": {"levelID": 1, "stageIDs": "a, nope"}})");
    dir.Write("Levels/L2.json", R"({"type": "LevelData", "fields": {"levelID": 2, "stageIDs": "a"}})");
    dir.Write("Levels/System.json", R"({"objects": [{"name": "System", "components": [
        {"type": "RuntimeLevelCreator", "fields": {"emptyLevelTemplate": "Levels/Empty", "finishTemplate": "Levels/Finish"}},
        {"type": "LevelController", "fields": {"levelOrder": "1", "runtimeLevelCreator": "System",
                                               "levelData": ["Levels/L1"]}}]}]})");
    Scene* before = Scene::Current();
    LogCapture log;
    EXPECT_FALSE(Game::ValidateLevels("Levels/System"));
    EXPECT_EQ(Scene::Current(), before);
    EXPECT_EQ(log.Count(Log::Level::Error, "\"nope\" is not in the stage table"), 1);
    EXPECT_EQ(log.Count(Log::Level::Error, "content/Stages/Offset: SplinePath.points[0] is not at"), 1);
    EXPECT_EQ(
        log.Count(Log::Level::Error, "content/Levels/L2: a level definition that levelData does not list"),
        1);

    LogCapture missing;
    EXPECT_FALSE(Game::ValidateLevels("Levels/NoSuchSystem"));
    EXPECT_GE(missing.Count(Log::Level::Error), 1);
}

} // namespace
