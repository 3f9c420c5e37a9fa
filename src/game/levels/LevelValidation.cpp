// ValidateLevels: loads the level system and builds every level once, counting error lines.
#include "game/levels/LevelValidation.h"

#include "game/levels/LevelController.h"
#include "game/levels/RuntimeLevelCreator.h"
#include "game/levels/Stage.h"
#include "game/runner/Finish.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/core/Template.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace Game {

using Engine::Log;

namespace {

// A road the assembler can place: a path of at least two points starting at the origin.
void CheckRoad(const Engine::Template& road, bool isStage) {
    const std::string file = "content/" + road.Path();
    // The template must have a root, as it is dereferenced at once; FindPart hands out only
    // templates that have one.
    Engine::SceneObject& root = *road.Root();
    if (isStage && !root.GetComponent<Stage>()) Log::Error(file + ": the stage root has no Stage component");
    // Stricter than the assembler, whose PathOf also accepts a path on a child object.
    Engine::SplinePath* path = root.GetComponent<Engine::SplinePath>();
    if (!path) {
        Log::Error(file + ": the root has no SplinePath");
        return;
    }
    if (path->PointCount() < 2) {
        Log::Error(file + ": SplinePath.points: " + std::to_string(path->PointCount()) +
                   " point(s); a road needs at least 2");
        return;
    }
    // Sums the straight lines between neighbouring points, which is enough to tell a road from a
    // single spot without evaluating the curve.
    float length = 0;
    for (size_t i = 1; i < path->points.size(); ++i)
        length += glm::length(path->points[i] - path->points[i - 1]);
    // Written as a negated "greater than" so that a NaN coordinate, which makes the whole sum NaN,
    // is reported as well.
    if (!(length > 0.01f))
        Log::Error(file +
                   ": SplinePath.points all lie at one spot; the runner would never reach the road's end");
    // InstantiateRoad puts the template's origin on the end of the road before it, so a first
    // point 0.5 units away from the origin would leave a gap of 0.5 in the track.
    if (glm::length(path->points.front()) > 1e-3f)
        Log::Error(
            file +
            ": SplinePath.points[0] is not at the template's origin; stages are placed by their origin");
    if (isStage && !root.Find("Items"))
        Log::Warning(file + ": the stage has no \"Items\" child for its content");
}

// The finish's vertical board as built for a level: the hand climbs its steps, so a board
// without one could never pay the level out.
void CheckBoard(Engine::SceneObject& finish, const std::string& file) {
    std::vector<Finish*> parts;
    finish.GetComponentsInChildren(parts, true);
    for (Finish* part : parts)
        if (part->finishObjectType == Finish::FinishObjectType::VerticalBoard && part->boards.empty())
            Log::Error(file + ": the finish board '" + part->GetObject().Path() +
                       "' has no steps; the hand could never climb it");
}

// Level definitions under "Levels/" that the catalogue does not list.
void CheckEveryDefinitionIsListed(const LevelController& controller) {
    // Definitions are matched by path and not by levelID, so a copied file that still carries a
    // listed id is found too.
    std::set<std::string> listed;
    for (const auto& ref : controller.levelData)
        listed.insert(ref.path);
    for (const std::string& path : Engine::Resources::List("Levels")) {
        auto json = Engine::Resources::ReadJson(path);
        // The folder also holds other content, such as the level system template, so whatever is
        // not a LevelData object is passed over without a message.
        if (!json || !json->is_object()) continue;
        auto type = json->find("type");
        if (type == json->end() || *type != "LevelData") continue;
        if (!listed.count(path))
            Log::Error("content/" + path + ": a level definition that levelData does not list");
    }
}

void CheckCatalogue(Engine::Scene& scene, LevelController& controller, RuntimeLevelCreator& creator) {
    // Run for the errors it reports about the play order; the checks below go through levelData
    // itself, so definitions outside the order are built too.
    controller.PrepareLists();
    if (!controller.runtimeLevelCreator)
        Log::Error("LevelController '" + controller.GetObject().Path() + "': runtimeLevelCreator is not set");
    for (const auto& [id, name] : creator.StageTable()) {
        // FindPart reports a missing or broken template itself, with "StagesInfo" in the place of
        // the level name, so a null here needs no second message.
        auto stage = creator.FindPart(id, "StagesInfo");
        if (stage) CheckRoad(*stage, true);
    }
    if (creator.finishTemplate) CheckRoad(*creator.finishTemplate, false);

    std::set<int32_t> ids;
    for (size_t i = 0; i < controller.levelData.size(); ++i) {
        const auto& ref = controller.levelData[i];
        if (!ref.asset) {
            Log::Error("LevelController.levelData[" + std::to_string(i) + "]: no definition");
            continue;
        }
        // The insert fails when the id is already in the set, so the first definition passes and
        // each later one with that id is reported. It is still built below, so its other errors
        // show in the same run.
        if (!ids.insert(ref.asset->levelID).second)
            Log::Error("content/" + ref.path + ": levelID " + std::to_string(ref.asset->levelID) +
                       " is used by another definition");
        // CreateLevel returns the address of a manager it has made sure of, so the result is used
        // without a null test.
        LevelManager* level = creator.CreateLevel(*ref.asset);
        if (level->splineList.empty()) Log::Error("content/" + ref.path + ": the level has no road");
        if (!level->finishController)
            Log::Error("content/" + ref.path + ": the level has no finish");
        else
            CheckBoard(*level->finishController, "content/" + ref.path);
        // CreateLevel leaves each level under the creator, so without this they would pile up in
        // the scratch scene. The manager goes with its root object; level must not be used after
        // this line.
        scene.DestroyImmediate(level->GetObject());
    }
    CheckEveryDefinitionIsListed(controller);
}

} // namespace

bool ValidateLevels(std::string_view levelSystemTemplate) {
    int errors = 0;
    // Counts errors from whoever logs them, so those of the loader, the controller and the creator
    // fail the check as well. The sink holds a reference to the local counter and must be removed
    // before this function returns.
    int sink = Log::AddSink([&errors](Log::Level level, std::string_view) {
        if (level == Log::Level::Error) ++errors;
    });
    Engine::Scene* previous = Engine::Scene::Current();
    {
        Engine::Scene scratch;
        auto system = Engine::Resources::LoadTemplate(levelSystemTemplate);
        if (system && system->Root()) {
            scratch.AddTemplateRoots(*system);
            LevelController* controller = scratch.FindComponent<LevelController>(true);
            RuntimeLevelCreator* creator = scratch.FindComponent<RuntimeLevelCreator>(true);
            if (!controller || !creator)
                Log::Error("content/" + std::string(levelSystemTemplate) +
                           ": needs a LevelController and a RuntimeLevelCreator");
            else
                CheckCatalogue(scratch, *controller, *creator);
        } else if (system) {
            Log::Error("content/" + std::string(levelSystemTemplate) + ": has no object");
        }
    }
    // Done after the block has destroyed the scratch scene, so neither its creation nor its end
    // can change which scene is current for the caller.
    Engine::Scene::SetCurrent(previous);
    Log::RemoveSink(sink);
    if (errors == 0) Log::Info("Levels: every level builds");
    return errors == 0;
}

} // namespace Game
