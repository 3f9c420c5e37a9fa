// RuntimeLevelCreator: assembles a level from its stage list. Stage templates ("Stages/<name>",
// named by the stage table "StagesInfo") are laid end to end: each starts where the previous
// road ends and is turned about its vertical axis to continue the previous road's heading. The
// finish template is appended at the end of the last road and turned the same way. The level's
// own items (LevelItems.h) are then laid along the roads by distance, its theme's decorations
// beside them, and the finish board gets the level's height.
//
// Stage table, the text resource "StagesInfo":
//   {"stageInfos": [{"id": "straight", "name": "Straight"}, ...]}
// Bad content never stops a build: an unknown stage id, a template that does not load or a stage
// without a path is reported with one error line naming the level and the id, and skipped.
#pragma once

#include "game/flow/SerializedDictionary.h"
#include "game/levels/LevelManager.h"
#include "platform/core/Component.h"
#include "platform/core/Reflection.h"
#include "platform/core/Template.h"
#include "platform/render/Material.h"
#include "platform/spline/SplinePath.h"

#include <memory>
#include <string>

namespace Game {

class LevelData;

// Stage id -> template name under "Stages/". Filled from the stage table at creation, never
// stored, so it is not reflected.
class StageDictionary : public SerializedDictionary<std::string, std::string> {};

class RuntimeLevelCreator : public Engine::Component {
public:
    static constexpr const char* StagesInfoPath = "StagesInfo";
    static constexpr const char* StagesFolder = "Stages/";
    // Far more stages than any level is built of; a longer list is cut (each stage is a clone).
    static constexpr size_t MaxStages = 200;

    // A level root with a LevelManager.
    Engine::AssetRef<Engine::Template> emptyLevelTemplate;
    // The finish, with its own path; its origin is the start of that path.
    Engine::AssetRef<Engine::Template> finishTemplate;

    // The level in construction, and after that the last one built.
    Engine::Ref<LevelManager> levelController;

    void OnCreate() override;

    // Builds the level under this object; the root is named "Level <levelID>". Never null while
    // this component lives.
    LevelManager* CreateLevel(const LevelData& levelData);

    // Steps of a build, public for tools and tests.
    void InitializeStages();
    bool HasStage(const std::string& stageID) const { return _stageIdTable.count(stageID) != 0; }
    const StageDictionary& StageTable() const { return _stageIdTable; }
    // The stage template for an id; null (with an error naming `levelName`) when the id is not in
    // the table or the template does not load.
    std::shared_ptr<Engine::Template> FindPart(const std::string& stageID, const std::string& levelName);
    // Clones a stage at the end of the last placed road, turned to continue it.
    Engine::SceneObject* InstantiateRoad(const Engine::Template& stage, Engine::SceneObject& parent);
    Engine::SceneObject* AddRoad(const Engine::Template& stage, Engine::SceneObject& parent) {
        return InstantiateRoad(stage, parent);
    }
    // The end of the last placed road, or the world origin before the first.
    Engine::Vec3 GetStartPoint() const;

    // The road of a stage or finish object: its own SplinePath, else the first one below it.
    static Engine::SplinePath* PathOf(Engine::SceneObject& object);
    // Angle in degrees about the world up axis that turns `from` onto `to` (sign from the up
    // component of from x to; 0 for degenerate directions).
    static float SignedAngle(Engine::Vec3 from, Engine::Vec3 to);

    static void Reflect(Engine::TypeBuilder<RuntimeLevelCreator>& t);

private:
    Engine::SceneObject& CreateEmptyRoad(const LevelData& levelData);
    void PlaceFinish(Engine::SceneObject& root, const std::string& levelName);
    // The level's items and its theme's decorations along the stage roads.
    void DressRoad(Engine::SceneObject& root, const LevelData& levelData, const std::string& levelName);
    void SetBoardHeight(int steps, const std::string& levelName);
    static void TintRoads(Engine::SceneObject& root, const Engine::AssetRef<Engine::Material>& road);
    LevelManager& CollectSplines(Engine::SceneObject& root, const std::string& levelName);
    static void TurnAboutOwnUp(Engine::SceneObject& object, float degrees);

    StageDictionary _stageIdTable;
    bool _stagesInitialized = false;
    Engine::Ref<Engine::SplinePath> _lastSpline;
};

} // namespace Game
