// LevelData: one level definition, a designer asset ({"type": "LevelData", "fields": {...}})
// under "Levels/". The level controller plays definitions by the play order; the assembler
// builds one from its stage list (the roads), its item list (what lies on them), its scenery
// theme and its finish board's height.
#pragma once

#include "game/levels/LevelItems.h"
#include "game/levels/SceneryTheme.h"
#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"

#include <cstdint>
#include <string>
#include <vector>

namespace Game {

class LevelData : public Engine::DataAsset {
public:
    int32_t levelID = 0;
    // Comma-separated stage ids in track order; "id_suffix" names the stage "id".
    std::string stageIDs;
    // A tutorial level is never drawn at random.
    bool isTutorial = false;
    // The cups, gates and obstacles along the road (LevelItems.h).
    std::vector<LevelItem> items;
    // Ground, sky and roadside decorations; none keeps the scene's own.
    Engine::AssetRef<SceneryTheme> theme;
    // Steps of the finish board (5 money each); 0 keeps the finish template's column.
    int boardSteps = 0;
    // The preview built by CreateTempLevel (authoring only).
    Engine::Ref<Engine::SceneObject> tempLevel;

    // Authoring aids: build this definition with the current scene's assembler into tempLevel,
    // and destroy that preview at once.
    void CreateTempLevel();
    void DeleteTempLevel();

    static void Reflect(Engine::TypeBuilder<LevelData>& t);
};

} // namespace Game
