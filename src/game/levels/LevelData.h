// LevelData: one level definition, a designer asset ({"type": "LevelData", "fields": {...}})
// under "Levels/". The level controller plays definitions by the play order; the assembler
// builds one from its stage list.
#pragma once

#include "platform/core/Ref.h"
#include "platform/core/Resources.h"
#include "platform/core/SceneObject.h"

#include <cstdint>
#include <string>

namespace Game {

class LevelData : public Engine::DataAsset {
public:
    int32_t levelID = 0;
    // Comma-separated stage ids in track order; "id_suffix" names the stage "id".
    std::string stageIDs;
    // A tutorial level is never drawn at random.
    bool isTutorial = false;
    // The preview built by CreateTempLevel (authoring only).
    Engine::Ref<Engine::SceneObject> tempLevel;

    // Authoring aids: build this definition with the current scene's assembler into tempLevel,
    // and destroy that preview at once.
    void CreateTempLevel();
    void DeleteTempLevel();

    static void Reflect(Engine::TypeBuilder<LevelData>& t);
};

} // namespace Game
