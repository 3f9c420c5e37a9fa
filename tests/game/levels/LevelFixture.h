// A small content folder for level tests: stage templates made of straight roads in any
// heading, a stage table, the empty level and a finish, and a scene with the assembler.
#pragma once

#include "game/levels/LevelData.h"
#include "game/levels/RuntimeLevelCreator.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Template.h"
#include "support/TempDir.h"
#include "support/TestScene.h"

#include <memory>
#include <string>

namespace Testing {

class LevelFixture : public SceneTest {
protected:
    void SetUp() override {
        SceneTest::SetUp();
        Engine::Resources::SetContentRoot(dir.Path());
        dir.Write("Levels/Empty.json",
                  R"({"objects": [{"name": "Level", "components": [{"type": "LevelManager"}]}]})");
        WriteRoad("Levels/Finish", "Finish", {{0, 0, 0}, {0, 0, 8}}, false);
    }
    void TearDown() override {
        Engine::Resources::ClearCache();
        SceneTest::TearDown();
    }

    // A template whose path runs through `points` (object frame).
    void WriteRoad(const std::string& path, const std::string& name, const std::vector<Engine::Vec3>& points,
                   bool stage = true) {
        std::string list;
        for (auto& p : points)
            list += (list.empty() ? "[" : ", [") + std::to_string(p.x) + ", " + std::to_string(p.y) + ", " +
                    std::to_string(p.z) + "]";
        std::string components = R"({"type": "SplinePath", "fields": {"points": [)" + list + "]}}";
        if (stage) components = R"({"type": "Stage", "fields": {"ID": ")" + name + R"("}}, )" + components;
        dir.Write(path + ".json", R"({"objects": [{"name": ")" + name + R"(", "components": [)" + components +
                                      R"(], "children": [{"name": "Items"}]}]})");
    }
    void WriteStagesInfo(const std::string& entries) {
        dir.Write("StagesInfo.json", R"({"stageInfos": [)" + entries + "]}");
    }

    // The assembler on its own object, created in the scene (its stage table is read then).
    Game::RuntimeLevelCreator& MakeCreator() {
        Engine::SceneObject& o = scene->CreateObject("LevelCreator");
        o.SetActive(false);
        auto& creator = o.AddComponent<Game::RuntimeLevelCreator>();
        creator.emptyLevelTemplate = {"Levels/Empty", Engine::Resources::LoadTemplate("Levels/Empty")};
        creator.finishTemplate = {"Levels/Finish", Engine::Resources::LoadTemplate("Levels/Finish")};
        o.SetActive(true);
        return creator;
    }

    static std::shared_ptr<Game::LevelData> Definition(int32_t id, std::string stageIDs,
                                                       bool tutorial = false) {
        auto data = std::make_shared<Game::LevelData>();
        data->levelID = id;
        data->stageIDs = std::move(stageIDs);
        data->isTutorial = tutorial;
        return data;
    }

    TempDir dir;
};

inline void ExpectNear(Engine::Vec3 a, Engine::Vec3 b, float tolerance = 1e-3f) {
    EXPECT_NEAR(a.x, b.x, tolerance);
    EXPECT_NEAR(a.y, b.y, tolerance);
    EXPECT_NEAR(a.z, b.z, tolerance);
}

} // namespace Testing
