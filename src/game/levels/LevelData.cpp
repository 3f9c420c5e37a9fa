// LevelData: reflection and the authoring preview.
#include "game/levels/LevelData.h"

#include "game/levels/RuntimeLevelCreator.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace Game {

void LevelData::Reflect(Engine::TypeBuilder<LevelData>& t) {
    t.Field("levelID", &LevelData::levelID)
        .Field("stageIDs", &LevelData::stageIDs)
        .Field("isTutorial", &LevelData::isTutorial)
        .Field("items", &LevelData::items)
        .Field("theme", &LevelData::theme)
        .Field("boardSteps", &LevelData::boardSteps);
    t.Action("CreateTempLevel", &LevelData::CreateTempLevel)
        .Action("DeleteTempLevel", &LevelData::DeleteTempLevel);
}

// The preview is built by the same CreateLevel that play uses, so it also points the creator's
// levelController at the preview and applies the theme to the scene's Scenery.
void LevelData::CreateTempLevel() {
    Engine::Scene* scene = Engine::Scene::Current();
    RuntimeLevelCreator* creator = scene ? scene->FindComponent<RuntimeLevelCreator>(true) : nullptr;
    if (!creator) {
        Engine::Log::Error("LevelData " + assetPath +
                           ": no RuntimeLevelCreator in the scene to build a preview");
        return;
    }
    // Comes after the creator check, so a failed call leaves the last preview standing, and before
    // the build, because CreateLevel's result overwrites tempLevel and the old level would then
    // have nothing here pointing to it.
    DeleteTempLevel();
    if (LevelManager* level = creator->CreateLevel(*this)) tempLevel = &level->GetObject();
}

void LevelData::DeleteTempLevel() {
    // With no preview this does nothing, so the action can be repeated.
    if (Engine::SceneObject* level = tempLevel.Get())
        if (Engine::Scene* scene = level->GetScene()) scene->DestroyImmediate(*level);
    tempLevel.Reset();
}

} // namespace Game

TR_DATA_ASSET(Game::LevelData, "LevelData")
