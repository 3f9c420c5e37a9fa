// RuntimeLevelCreator: stage table loading and the end-to-end placement of stages and finish.
#include "game/levels/RuntimeLevelCreator.h"

#include "game/levels/LevelData.h"
#include "game/levels/LevelItems.h"
#include "game/levels/LevelText.h"
#include "game/levels/Scenery.h"
#include "game/levels/TrackMap.h"
#include "game/runner/CreateCubes.h"
#include "platform/core/Log.h"
#include "platform/core/Resources.h"
#include "platform/core/Scene.h"
#include "platform/render/MeshRenderer.h"
#include "platform/render/RoadMesh.h"

#include <cmath>

namespace Game {

using Engine::Log;
using Engine::SceneObject;
using Engine::SplinePath;
using Engine::Vec3;

void RuntimeLevelCreator::Reflect(Engine::TypeBuilder<RuntimeLevelCreator>& t) {
    t.Field("emptyLevelTemplate", &RuntimeLevelCreator::emptyLevelTemplate)
        .Field("finishTemplate", &RuntimeLevelCreator::finishTemplate)
        .Field("levelController", &RuntimeLevelCreator::levelController, Engine::NotSaved);
}

void RuntimeLevelCreator::OnCreate() {
    InitializeStages();
}

void RuntimeLevelCreator::InitializeStages() {
    // Set before anything can fail, so an unreadable table is reported once and not read again by
    // each FindPart; the table then stays empty and each id looked up is reported as unknown.
    _stagesInitialized = true;
    _stageIdTable.clear();
    const std::string file = std::string("content/") + StagesInfoPath;
    auto text = Engine::Resources::LoadText(StagesInfoPath);
    if (!text) {
        Log::Error(file + ": the stage table cannot be read; no stage can be placed");
        return;
    }
    auto json = Engine::Resources::ParseJson(text->text, file);
    if (!json) return; // the parser has reported it
    if (!json->is_object() || !json->contains("stageInfos") || !(*json)["stageInfos"].is_array()) {
        Log::Error(file + ": stageInfos: expected an array of {\"id\", \"name\"}");
        return;
    }
    const Engine::Json& infos = (*json)["stageInfos"];
    for (size_t i = 0; i < infos.size(); ++i) {
        const Engine::Json& info = infos[i];
        std::string where = file + ": stageInfos[" + std::to_string(i) + "]";
        // Each key is tested for presence before it is read, and the type before get, so a
        // malformed entry costs only itself.
        if (!info.is_object() || !info.contains("id") || !info["id"].is_string() || !info.contains("name") ||
            !info["name"].is_string()) {
            Log::Error(where + ": expected string fields \"id\" and \"name\", got " +
                       Engine::JsonText::Excerpt(info));
            continue;
        }
        std::string id = info["id"].get<std::string>();
        // The first entry with an id wins; a later one is reported and dropped, so it cannot
        // redirect a stage already listed.
        if (_stageIdTable.count(id)) {
            Log::Error("Duplicated stage id: " + id);
            continue;
        }
        _stageIdTable.emplace(std::move(id), info["name"].get<std::string>());
    }
    // Unloading unused assets is left to the resource cache, which keeps what it loaded.
}

std::shared_ptr<Engine::Template> RuntimeLevelCreator::FindPart(const std::string& stageID,
                                                                const std::string& levelName) {
    // Covers a call that comes before OnCreate has loaded the table.
    if (!_stagesInitialized) InitializeStages();
    auto it = _stageIdTable.find(stageID);
    if (it == _stageIdTable.end()) {
        Log::Error(levelName + ": stage id \"" + stageID +
                   "\" is not in the stage table; the stage is skipped");
        return nullptr;
    }
    std::string path = StagesFolder + it->second;
    // Looked up before loading so that a wrong name in the table and a file that exists but fails
    // to load give different messages.
    if (!Engine::Resources::FindFile(path)) {
        Log::Error(levelName + ": stage id \"" + stageID + "\": template \"" + path +
                   "\" cannot be loaded (no such file); the stage is skipped");
        return nullptr;
    }
    auto stage = Engine::Resources::LoadTemplate(path);
    if (!stage || !stage->Root()) {
        Log::Error(levelName + ": stage id \"" + stageID + "\": template \"" + path +
                   "\" cannot be loaded; the stage is skipped");
        return nullptr;
    }
    return stage;
}

// A path on the object itself wins over one further down. Placement, dressing and CollectSplines
// all choose through here, so they agree on which path is an object's road.
SplinePath* RuntimeLevelCreator::PathOf(SceneObject& object) {
    if (auto* own = object.GetComponent<SplinePath>()) return own;
    return object.GetComponentInChildren<SplinePath>(true);
}

float RuntimeLevelCreator::SignedAngle(Vec3 from, Vec3 to) {
    double lengths = static_cast<double>(glm::length(from)) * glm::length(to);
    // A zero vector has no direction; returning 0 means no turn and avoids a division by zero.
    if (lengths < 1e-15) return 0.0f;
    // Rounding can push the cosine of two parallel vectors just past 1, where acos gives NaN.
    double cosine = std::clamp(static_cast<double>(glm::dot(from, to)) / lengths, -1.0, 1.0);
    float angle = static_cast<float>(std::acos(cosine) * Engine::Rad2Deg);
    // The sign follows the y of the cross product: from (0, 0, 1) to (1, 0, 0) it is +1, giving 90
    // degrees, and the other way round -90. Opposite vectors give a zero cross product and so
    // +180.
    return glm::cross(from, to).y < 0.0f ? -angle : angle;
}

void RuntimeLevelCreator::TurnAboutOwnUp(SceneObject& object, float degrees) {
    // The turn is multiplied on the right, so it is about the object's own up axis and keeps a
    // tilt the template has; on the left it would be about the world's.
    object.SetRotation(object.Rotation() * glm::angleAxis(degrees * Engine::Deg2Rad, Engine::Up));
}

Vec3 RuntimeLevelCreator::GetStartPoint() const {
    // With no road placed yet the track starts at the origin.
    return _lastSpline ? _lastSpline->EvaluatePosition(1.0) : Vec3(0.0f);
}

SceneObject* RuntimeLevelCreator::InstantiateRoad(const Engine::Template& stage, SceneObject& parent) {
    Engine::Ref<SceneObject> road = GetScene().Instantiate(stage);
    if (!road) return nullptr;
    // The start is fixed before the turn below. Turning is about the object's origin, so the joint
    // stays closed as long as the path's first point lies there.
    road->SetPosition(GetStartPoint());
    road->SetParent(&parent, true);
    SplinePath* path = PathOf(*road);
    if (!path) {
        Log::Error(parent.Name() + ": stage \"" + stage.Path() +
                   "\" has no SplinePath; the next stage continues from the road before it");
        // _lastSpline is left alone here, so the next stage starts from the same end point as this
        // one.
        return road.Get();
    }
    if (_lastSpline) {
        Vec3 previousEnd = _lastSpline->EvaluateDirection(1.0);
        Vec3 newStart = path->EvaluateDirection(0.0);
        // Turns the new road until its start runs on from the last road's end. If that ends
        // towards +X and the new one starts towards +Z, the turn is 90 degrees.
        TurnAboutOwnUp(*road, SignedAngle(newStart, previousEnd));
        path->Rebuild();
    }
    // Becomes the last road only after the turn and the rebuild, because the next stage and the
    // finish read their position and direction from its end.
    _lastSpline = path;
    return road.Get();
}

SceneObject& RuntimeLevelCreator::CreateEmptyRoad(const LevelData& levelData) {
    std::string name = "Level " + std::to_string(levelData.levelID);
    SceneObject* root = nullptr;
    if (emptyLevelTemplate) root = GetScene().Instantiate(*emptyLevelTemplate).Get();
    if (!root) {
        Log::Error(GetObject().Path() + ": RuntimeLevelCreator.emptyLevelTemplate is missing; \"" + name +
                   "\" is built on a bare root");
        root = &GetScene().CreateObject(name);
    }
    root->SetName(name);
    LevelManager* manager = root->GetComponent<LevelManager>();
    if (!manager) {
        if (emptyLevelTemplate)
            Log::Error("content/" + emptyLevelTemplate.path +
                       ": the empty level has no LevelManager; one is added");
        manager = &root->AddComponent<LevelManager>();
    }
    manager->splineList.clear();
    manager->finishController.Reset();
    // PlaceFinish and CollectSplines reach the manager through this field without a null test, so
    // this method must run before both.
    levelController = manager;
    return *root;
}

void RuntimeLevelCreator::PlaceFinish(SceneObject& root, const std::string& levelName) {
    if (!finishTemplate) {
        Log::Error(GetObject().Path() + ": RuntimeLevelCreator.finishTemplate is missing; " + levelName +
                   " has no finish");
        return;
    }
    // The end of the last road placed (the last child, unless that stage had no path); with no
    // road the finish stands at the origin as its template is turned.
    SplinePath* last = _lastSpline.Get();
    Vec3 position(0.0f);
    Vec3 direction = Engine::Forward;
    if (last && last->PointCount() > 0) {
        // Takes the last control point, so the finish stands on the road's end as written in its
        // points.
        position = last->GetPoint(last->PointCount() - 1);
        direction = last->EvaluateDirection(1.0);
    }
    Engine::Ref<SceneObject> finish = GetScene().Instantiate(*finishTemplate, &root);
    if (!finish) return;
    levelController->finishController = finish;
    finish->SetPosition(position);
    // Measured from the finish's own forward, so a template stored already turned still ends up
    // facing along the road.
    if (last) TurnAboutOwnUp(*finish, SignedAngle(finish->Forward(), direction));
    if (SplinePath* path = PathOf(*finish)) path->Rebuild();
}

LevelManager& RuntimeLevelCreator::CollectSplines(SceneObject& root, const std::string& levelName) {
    LevelManager& manager = *levelController;
    // Children stand in the order they were added, stages first and the finish last, so walking
    // them gives track order. This must run after PlaceFinish, or the finish path would be left
    // out of the list.
    manager.splineList.clear();
    for (int i = 0; i < root.ChildCount(); ++i) {
        SceneObject& child = root.Child(i);
        if (SplinePath* path = PathOf(child))
            manager.splineList.emplace_back(path);
        else
            Log::Error(levelName + ": child \"" + child.Name() +
                       "\" has no SplinePath and is not part of the road");
    }
    return manager;
}

LevelManager* RuntimeLevelCreator::CreateLevel(const LevelData& levelData) {
    // Without this the first stage would be joined to the end of the level built before.
    _lastSpline.Reset();
    SceneObject& root = CreateEmptyRoad(levelData);
    const std::string levelName =
        levelData.assetPath.empty() ? root.Name() : root.Name() + " (content/" + levelData.assetPath + ")";
    // Tested apart because splitting empty text still gives one empty piece, which would be
    // reported as a nameless stage.
    if (LevelText::Trim(levelData.stageIDs).empty()) {
        Log::Error(levelName + ": stageIDs is empty; the level has only its finish");
    } else {
        auto pieces = LevelText::ParseStageList(levelData.stageIDs);
        if (pieces.size() > MaxStages) {
            Log::Error(levelName + ": stageIDs names " + std::to_string(pieces.size()) +
                       " stages; only the first " + std::to_string(MaxStages) + " are built");
            pieces.resize(MaxStages);
        }
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Positions are counted from 1 in the message: "a,,b" reports piece 2 and builds a and
            // b, joined to each other.
            if (pieces[i].id.empty()) {
                Log::Error(levelName + ": stageIDs piece " + std::to_string(i + 1) + " (\"" +
                           pieces[i].written + "\") names no stage; it is skipped");
                continue;
            }
            if (auto stage = FindPart(pieces[i].id, levelName)) InstantiateRoad(*stage, root);
        }
    }
    // Runs before the finish is added, so the TrackMap covers only the stage roads and an item
    // placed beyond them is reported instead of landing on the finish.
    DressRoad(root, levelData, levelName);
    PlaceFinish(root, levelName);
    if (levelData.boardSteps > 0) SetBoardHeight(levelData.boardSteps, levelName);
    // After PlaceFinish, so road meshes inside the finish take the theme's material as well.
    if (levelData.theme && levelData.theme->road) TintRoads(root, levelData.theme->road);
    if (Scenery* scenery = GetScene().FindComponent<Scenery>(true)) scenery->Apply(levelData.theme.Get());
    // Comes last, so all placement above works on a root not yet under the creator, and the
    // creator's own pose plays no part in it.
    root.SetParent(&GetObject(), true);
    return &CollectSplines(root, levelName);
}

void RuntimeLevelCreator::DressRoad(SceneObject& root, const LevelData& levelData,
                                    const std::string& levelName) {
    std::vector<SplinePath*> roads;
    // Stages without a path add no length, so item distances run on from the road before them.
    for (int i = 0; i < root.ChildCount(); ++i)
        if (SplinePath* path = PathOf(root.Child(i))) roads.push_back(path);
    TrackMap track(std::move(roads));
    LevelItems::Place(GetScene(), track, levelData.items, levelName);
    if (levelData.theme) levelData.theme->Decorate(GetScene(), track);
}

void RuntimeLevelCreator::SetBoardHeight(int steps, const std::string& levelName) {
    SceneObject* finish = levelController ? levelController->finishController.Get() : nullptr;
    CreateCubes* column = finish ? finish->GetComponentInChildren<CreateCubes>(true) : nullptr;
    if (!column) {
        // Reported only when there is a finish; a missing finish template has already been logged
        // by PlaceFinish.
        if (finish)
            Log::Error(levelName + ": boardSteps " + std::to_string(steps) +
                       ": the finish has no CreateCubes column to build; its board stays as it is");
        return;
    }
    // This only reports. The number is passed on uncut below, so the limit itself rests with
    // SetStepCount.
    if (steps > CreateCubes::MaxSteps)
        Log::Error(levelName + ": boardSteps " + std::to_string(steps) + " is more than a board holds; " +
                   std::to_string(CreateCubes::MaxSteps) + " steps are built");
    column->SetStepCount(steps);
}

void RuntimeLevelCreator::TintRoads(SceneObject& root, const Engine::AssetRef<Engine::Material>& road) {
    std::vector<Engine::RoadMesh*> meshes;
    root.GetComponentsInChildren(meshes, true);
    for (Engine::RoadMesh* mesh : meshes) {
        // The material goes to two places: the mesh's own field and the renderer's list, which is
        // replaced by this single entry. A mesh without a renderer gets just the field.
        mesh->material = road;
        if (auto* renderer = mesh->GetObject().GetComponent<Engine::MeshRenderer>())
            renderer->SetSharedMaterials({road});
    }
}

} // namespace Game

TR_COMPONENT(Game::RuntimeLevelCreator, "RuntimeLevelCreator")
